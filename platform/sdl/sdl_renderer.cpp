#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"

namespace rillmark::sdl {
namespace {

SDL_Color sdlColor(Color c) {
  auto b = [](float v) { return Uint8(std::lround(clamp01(v) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

float edge(vec2 a, vec2 b) { return glm::length(b - a); }

// How long frames are held back for their pictures; after that they are drawn
// with the pictures that have come, the rest as they come: a screen whose
// pictures take long still moves, and no frame waits for every one of them.
constexpr std::chrono::milliseconds kMaxHeld{250};
constexpr double kReadsPerFrameMs = 4;

// SDL 2.26's software rasteriser overflows on large textured triangles in some
// orientations (it reads outside the texture), so big quads go in pieces.
constexpr float kMaxPiece = 256;

Mapper worldMapper(const GameObject& obj, const mat4& viewProjection) {
  const mat4 m = obj.localToWorld();
  return [m, viewProjection](vec2 local) -> std::optional<vec2> {
    auto p = Camera::toScreen(viewProjection, vec3(m * vec4(local, 0, 1)), kScreenSize);
    if (!p || p->z < 0) return std::nullopt;  // behind the near plane
    return vec2(*p);
  };
}

Mapper uiMapper(const GameObject& obj) {
  // The transform uiCorners applies, so pictures sit where clicks land.
  const mat4 m = Canvas::toScreen(kScreenSize) * obj.localToWorld();
  return [m](vec2 local) -> std::optional<vec2> { return vec2(m * vec4(local, 0, 1)); };
}


bool sameTriangles(const std::vector<MeshTriangle>& a, const std::vector<MeshTriangle>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshTriangle)) == 0);
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::string& contentDir, const std::string& rasterDir)
    : renderer_(renderer),
      painter_(renderer),
      sprites_(renderer, contentDir + "/sprites", rasterDir, [this](SDL_Texture* t) { painter_.forget(t); }),
      texts_(renderer, contentDir + "/fonts", [this](SDL_Texture* t) { painter_.forget(t); }, rasterDir) {}

bool SceneRenderer::draw(Engine& engine, const ScreenFit& fit, bool force,
                         std::optional<Clock::time_point> waitUntil) {
  fit_ = fit;
  scale_ = fit.scale;
  return drawFrame(engine, force, false, waitUntil.value_or(Clock::now() + kWaitInFrame));
}

void SceneRenderer::finish(Engine& engine, const ScreenFit& fit) {
  fit_ = fit;
  scale_ = fit.scale;
  if (held_) lastSizes_ = heldSizes_;
  drawFrame(engine, true, true);
  // Turned pictures come from their cache only in a second frame: the screen at
  // rest is that one.
  if (painter_.settling()) drawFrame(engine, true, true);
}

void SceneRenderer::gather(Engine& engine) {
  Camera* camera = Camera::main(engine);
  background_ = camera ? sdlColor(camera->background) : SDL_Color{0, 0, 0, 255};
  background_.a = 255;

  // Gathered first: textures are made here, nothing is drawn yet.
  ops_.clear();
  maps_.clear();
  triangles_.clear();
  sizes_.clear();
  labels_.clear();
  GameObject& root = engine.root();
  // A fixed orthographic camera draws its pictures at the same sizes every
  // time; a perspective one (the garden's) at whatever its zoom gives.
  keepWorld_ = camera && camera->orthographic;
  if (camera) {
    world_.clear();
    for (size_t i = 0; i < root.childCount(); ++i) collectWorld(*root.child(i), *camera);
    std::stable_sort(world_.begin(), world_.end(),
                     [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
    const mat4 viewProjection = camera->viewProjection(kScreenSize);
    for (const WorldItem& item : world_)
      gatherComponent(*item.component, worldMapper(*item.component->gameObject(), viewProjection), false);
  }
  std::vector<std::pair<int, GameObject*>> canvases;
  for (size_t i = 0; i < root.childCount(); ++i) {
    GameObject* top = root.child(i);
    if (auto* c = top->getComponent<Canvas>()) canvases.emplace_back(c->sortOrder, top);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [order, top] : canvases) gatherUi(*top);
}

bool SceneRenderer::drawFrame(Engine& engine, bool force, bool wait, Clock::time_point waitUntil) {
  const auto start = Clock::now();
  const bool late = !wait && held_ > 0 && start - heldSince_ > kMaxHeld;
  // A new screen's pictures, once a window shows the last one, are read over
  // as many frames as they take while that one stays up: no frame spends
  // longer than this reading them. The first frame is not held back for it.
  sprites_.limitReads(wait || !drawnOnce_ ? 0 : kReadsPerFrameMs);
  sprites_.beginFrame();
  texts_.beginFrame(wait);
  gather(engine);
  if (!wait && sprites_.waiting() && sprites_.finishWaiting(waitUntil)) {
    sprites_.beginFrame();
    gather(engine);
  }
  if (sprites_.waiting() || texts_.waiting()) {
    if (!wait && !late) {
      // A screen shown without some of its pictures would flicker in piece by
      // piece; the last whole frame stays up for the few frames this takes.
      if (held_++ == 0) heldSince_ = std::chrono::steady_clock::now();
      heldSizes_ = std::move(lastSizes_);
      lastSizes_ = std::move(sizes_);
      sizes_.clear();
      std::swap(labels_, lastLabels_);
      sprites_.endFrame();
      texts_.endFrame();
      return false;
    }
    if (wait) {
      // Gathering again can only ask for what it asked before, all made by now.
      sprites_.finishWaiting();
      gather(engine);
    }
  }
  held_ = 0;
  std::swap(sizes_, lastSizes_);
  std::swap(labels_, lastLabels_);
  sprites_.endFrame();
  texts_.endFrame();

  const bool same = drawnOnce_ && fit_ == lastFit_ && ops_ == lastOps_ &&
                    sameTriangles(triangles_, lastTriangles_) &&
                    std::memcmp(&background_, &lastBackground_, sizeof background_) == 0;
  if (same && !force && !painter_.settling()) return false;
  drawnOnce_ = true;
  lastFit_ = fit_;
  lastBackground_ = background_;
  lastOps_ = ops_;
  lastTriangles_ = triangles_;

  SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, 255);
  SDL_RenderClear(renderer_);
  // Meshes first: they are the 3D scenery, while sprites and labels in the
  // world are flat marks meant to be read on top of it.
  drawMeshTriangles(renderer_, triangles_, vertices_);
  // Buttons and panels never show outside the logical screen, as they never
  // could on a screen of its shape.
  const auto d = fit_.designPixels();
  const SDL_Rect design{d[0], d[1], d[2], d[3]};
  const bool wider = d[0] > 0 || d[1] > 0 || d[0] + d[2] < int(fit_.output.x) || d[1] + d[3] < int(fit_.output.y);
  bool clipping = false;
  for (size_t i = 0; i < ops_.size(); ++i) {
    if (wider && ops_[i].clip != clipping) {
      clipping = ops_[i].clip;
      SDL_RenderSetClipRect(renderer_, clipping ? &design : nullptr);
    }
    quad(ops_[i], maps_[i]);
  }
  if (clipping) SDL_RenderSetClipRect(renderer_, nullptr);
  painter_.endFrame();
  return true;
}

void SceneRenderer::collectWorld(GameObject& obj, const Camera& camera) {
  if (!obj.activeSelf() || obj.destroying() || obj.getComponent<Canvas>()) return;
  for (const auto& c : obj.components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get())) {
      world_.push_back({img, img->sortingOrder});
    } else if (auto* label = dynamic_cast<const Label*>(c.get())) {
      world_.push_back({label, label->sortingOrder});
    } else if (auto* mesh = dynamic_cast<const MeshRenderer*>(c.get())) {
      projectMesh(*mesh, camera, fit_, triangles_);
    }
  }
  for (size_t i = 0; i < obj.childCount(); ++i) collectWorld(*obj.child(i), camera);
}

void SceneRenderer::gatherUi(GameObject& obj) {
  if (!obj.activeSelf() || obj.destroying()) return;
  const Mapper map = uiMapper(obj);
  for (const auto& c : obj.components())
    if (c->enabled()) gatherComponent(*c, map, true);
  for (size_t i = 0; i < obj.childCount(); ++i) gatherUi(*obj.child(i));
}

void SceneRenderer::gatherComponent(const Component& c, const Mapper& map, bool ui) {
  if (auto* img = dynamic_cast<const Image*>(&c)) gatherImage(*img, map, ui);
  else if (auto* label = dynamic_cast<const Label*>(&c)) gatherLabel(*label, map, ui);
}

void SceneRenderer::gatherImage(const Image& image, const Mapper& map, bool ui) {
  const float fill = clamp01(image.fillAmount);
  if (fill <= 0 || image.color.a <= 0 || image.sprite.empty()) return;
  const vec2 half = image.size * 0.5f;
  std::array<vec2, 4> q;
  if (!mapCorners(map, -half, half, q)) return;
  const vec2 pixels = quadExtent(q) * scale_;
  const std::pair<int, int> size{int(std::lround(pixels.x)), int(std::lround(pixels.y))};
  sizes_[&image] = size;
  auto last = lastSizes_.find(&image);
  const bool moving = last != lastSizes_.end() && last->second != size;
  // UI units are logical pixels: unscaled, a picture is its own size.
  const vec2 resting = ui ? image.size * scale_ : vec2(0, 0);
  SDL_Texture* texture = sprites_.get(image.sprite, pixels, moving, resting, ui || keepWorld_);
  if (!texture) return;
  if (image.fillsScreen && fill >= 1) {
    for (const FillTile& t : fillTiles(map, -half, half, fit_))
      gatherQuad(texture, map, t.lo, t.hi, 1, image.color, false);
    return;
  }
  gatherQuad(texture, map, -half, vec2(-half.x + image.size.x * fill, half.y), fill, image.color, ui);
}

void SceneRenderer::gatherLabel(const Label& label, const Mapper& map, bool ui) {
  if (label.text.empty() || label.color.a <= 0 || label.size.x <= 0 || label.size.y <= 0) return;
  const vec2 half = label.size * 0.5f;
  std::array<vec2, 4> box;
  if (!mapCorners(map, -half, half, box)) return;
  // Target pixels per local unit, so text is rendered at the size it is seen.
  const float perUnit = edge(box[0], box[1]) / label.size.x * scale_;
  if (perUnit <= 0) return;
  labels_.insert(&label);
  const TextImage* text = texts_.get(label.text, int(std::lround(label.fontSize * perUnit)), label.color,
                                     label.outline, label.bold, int(std::lround(label.size.x * perUnit)),
                                     label.align, ui || keepWorld_, !lastLabels_.count(&label));
  if (!text) return;
  const auto [lo, hi] = labelTextRect(label, vec2(text->width, text->height) / perUnit);
  gatherQuad(text->texture, map, lo, hi, 1, Color{1, 1, 1, label.color.a}, ui);
}

void SceneRenderer::gatherQuad(SDL_Texture* texture, const Mapper& map, vec2 lo, vec2 hi, float u1, Color color,
                               bool clip) {
  std::array<vec2, 4> c;  // bottom left, bottom right, top right, top left
  if (!mapCorners(map, lo, hi, c)) return;
  ops_.push_back(Op{texture, lo, hi, c, u1, color, clip});
  maps_.push_back(map);
}

void SceneRenderer::quad(const Op& op, const Mapper& map) {
  SDL_Texture* texture = op.texture;
  const vec2 lo = op.lo, hi = op.hi;
  const float u1 = op.u1;
  const Color color = op.color;
  const std::array<vec2, 4>& c = op.corners;
  std::array<vec2, 4> px;
  for (size_t i = 0; i < 4; ++i) px[i] = fit_.toPixels(c[i]);
  // A one-colour picture (a dimmer) is a filled rectangle, not a texture to blend.
  SDL_Color solid;
  if (u1 >= 1 && sprites_.solid(texture, solid) && painter_.fillRect(px, solid, color)) return;
  if (painter_.drawRect(texture, px, u1, color, sprites_.opaque(texture))) return;

  int w = 1, h = 1;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  // Texel centres only: the software rasteriser also reads past the edge at exactly 0 or 1.
  const float du = 0.5f / float(std::max(w, 1)), dv = 0.5f / float(std::max(h, 1));
  const float ua = du, ub = du + u1 * (1 - 2 * du), vTop = dv, vBottom = 1 - dv;
  const int nx = std::clamp(int(std::ceil(std::max(edge(px[0], px[1]), edge(px[3], px[2])) / kMaxPiece)), 1, 16);
  const int ny = std::clamp(int(std::ceil(std::max(edge(px[0], px[3]), edge(px[1], px[2])) / kMaxPiece)), 1, 16);
  // Vertex colours carry the tint here; the painter's copies use the texture's.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const SDL_Color col = sdlColor(color);
  vertices_.clear();
  indices_.clear();
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const vec2 f(float(i) / float(nx), float(j) / float(ny));
      vec2 p;
      if ((i == 0 || i == nx) && (j == 0 || j == ny)) {
        p = c[j == 0 ? (i == 0 ? 0 : 1) : (i == 0 ? 3 : 2)];
      } else if (auto m = map(lo + (hi - lo) * f)) {
        p = *m;
      } else {
        return;
      }
      SDL_Vertex v;
      const vec2 at = fit_.toPixels(p);
      v.position = {at.x, at.y};
      v.color = col;
      // Local y runs up, texture v runs down.
      v.tex_coord = {ua + (ub - ua) * f.x, vBottom + (vTop - vBottom) * f.y};
      vertices_.push_back(v);
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, d = a + nx + 1, e = d + 1;
      indices_.insert(indices_.end(), {a, b, e, a, e, d});
    }
  }
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                     int(indices_.size()));
}

}  // namespace rillmark::sdl
