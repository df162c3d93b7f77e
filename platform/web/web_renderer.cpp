#include "platform/web/web_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/nearest_size.h"
#include "platform/web/web_js.h"

namespace rillmark::web {
namespace {

constexpr int kMaxSize = 2048;
constexpr long long kKeepFrames = 120;
// Pictures and texts made in one frame: a few milliseconds' worth, so that no
// frame keeps the page from answering (a new screen comes in a few frames).
constexpr double kMakeBudgetMs = 4;
// A frame is held for its pictures no longer than this; then it makes them all
// (and draws without those still being decoded). The first frame, under the
// page's loading screen, may wait longer.
constexpr double kMaxHeldMs = 250, kMaxFirstHeldMs = 3000;

vec2 toScreen(vec4 clip) {
  return vec2((clip.x / clip.w + 1) * 0.5f * kScreenSize.x, (1 - clip.y / clip.w) * 0.5f * kScreenSize.y);
}

float edge(vec2 a, vec2 b) { return glm::length(b - a); }

uint32_t pack(Color c, bool withAlpha) {
  auto b = [](float v) { return uint32_t(std::lround(clamp01(v) * 255)); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | (withAlpha ? b(c.a) : 255u);
}


}  // namespace

bool SceneRenderer::draw(Engine& engine, const ScreenFit& fit, bool force, bool all) {
  const double start = rm_now() * 1000;
  all_ = all || (held_ > 0 && start - heldSince_ > (drawnOnce_ ? kMaxHeldMs : kMaxFirstHeldMs));
  waiting_ = false;
  spentMs_ = 0;
  made_ = 0;
  fit_ = fit;
  scale_ = fit.scale;
  fitClip_ = fit.clipFit();
  clip_ = false;
  Camera* camera = Camera::main(engine);
  background_ = camera ? camera->background : Color{0, 0, 0, 1};
  vertices_.clear();
  runs_.clear();
  meshDraws_.clear();

  // Gathered first: textures are made here, nothing is drawn yet.
  GameObject& root = engine.root();
  if (camera) {
    world_.clear();
    meshes_.clear();
    for (size_t i = 0; i < root.childCount(); ++i) collectWorld(*root.child(i));
    gatherMeshes(*camera);
    std::stable_sort(world_.begin(), world_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const mat4 worldToClip = camera->viewProjection(kScreenSize);
    for (const auto& [c, order] : world_) {
      const mat4 m = worldToClip * c->gameObject()->localToWorld();
      drawComponent(*c, [m](vec2 local) -> std::optional<vec4> {
        const vec4 clip = m * vec4(local, 0, 1);
        if (clip.w <= 1e-6f || clip.z / clip.w < -1) return std::nullopt;  // behind the near plane
        return clip;
      }, false);
    }
  }

  std::vector<std::pair<int, GameObject*>> canvases;
  for (size_t i = 0; i < root.childCount(); ++i) {
    GameObject* top = root.child(i);
    if (auto* c = top->getComponent<Canvas>()) canvases.emplace_back(c->sortOrder, top);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [order, top] : canvases) drawUi(*top);

  std::swap(sizes_, lastSizes_);
  sizes_.clear();
  if (waiting_ && !all_) {
    // A screen shown without some of its pictures would come in piece by
    // piece: the last whole frame stays up for the few frames this takes.
    if (held_++ == 0) heldSince_ = start;
    endFrame();
    return false;
  }
  held_ = 0;
  const bool same = sameAsLast();
  if (same && !force) {
    endFrame();
    return false;
  }
  rm_frame_begin(background_.r, background_.g, background_.b, !meshDraws_.empty());
  // Where the clipped runs are kept: the logical screen, unless it is the whole target.
  const auto d = fit_.designPixels();
  const bool wider = d[0] > 0 || d[1] > 0 || d[0] + d[2] < int(fit_.output.x) || d[1] + d[3] < int(fit_.output.y);
  // The GL's rectangles count from the bottom.
  if (wider) rm_frame_clip(d[0], int(fit_.output.y) - d[1] - d[3], d[2], d[3]);
  else rm_frame_clip(0, 0, 0, 0);
  // Meshes first: they are the 3D scenery, while sprites and labels in the
  // world are flat marks meant to be read on top of it.
  for (const MeshDraw& d : meshDraws_) rm_mesh_draw(d.id, d.params, d.lit, d.smooth, d.ortho, d.blended);
  static_assert(sizeof(Vertex) == 10 * sizeof(float));
  static_assert(sizeof(Run) == 4 * sizeof(int));
  rm_draw_quads(reinterpret_cast<const float*>(vertices_.data()), int(vertices_.size()),
                reinterpret_cast<const int*>(runs_.data()), int(runs_.size()));
  rm_frame_end();
  if (!same) {
    drawnOnce_ = true;
    lastBackground_ = background_;
    std::swap(lastVertices_, vertices_);
    std::swap(lastRuns_, runs_);
    std::swap(lastMeshDraws_, meshDraws_);
  }
  endFrame();
  return true;
}

// The same textures at the same places in the same order, the same meshes
// under the same matrices, on the same background: the picture is the same.
bool SceneRenderer::sameAsLast() const {
  auto bytesEqual = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  return drawnOnce_ && std::memcmp(&background_, &lastBackground_, sizeof background_) == 0 &&
         bytesEqual(vertices_, lastVertices_) && bytesEqual(runs_, lastRuns_) && bytesEqual(meshDraws_, lastMeshDraws_);
}

void SceneRenderer::collectWorld(GameObject& obj) {
  if (!obj.activeSelf() || obj.destroying() || obj.getComponent<Canvas>()) return;
  for (const auto& c : obj.components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get())) world_.emplace_back(img, img->sortingOrder);
    else if (auto* label = dynamic_cast<const Label*>(c.get())) world_.emplace_back(label, label->sortingOrder);
    else if (auto* mesh = dynamic_cast<const MeshRenderer*>(c.get()); mesh && mesh->mesh) meshes_.push_back(mesh);
  }
  for (size_t i = 0; i < obj.childCount(); ++i) collectWorld(*obj.child(i));
}

void SceneRenderer::drawUi(GameObject& obj) {
  if (!obj.activeSelf() || obj.destroying()) return;
  // The transform uiCorners applies, so pictures sit where clicks land.
  const mat4 m = Canvas::toScreen(kScreenSize) * obj.localToWorld();
  const Mapper map = [m](vec2 local) -> std::optional<vec4> {
    const vec2 p(m * vec4(local, 0, 1));
    return vec4(p.x / kScreenSize.x * 2 - 1, 1 - p.y / kScreenSize.y * 2, 0, 1);
  };
  for (const auto& c : obj.components())
    if (c->enabled()) drawComponent(*c, map, true);
  for (size_t i = 0; i < obj.childCount(); ++i) drawUi(*obj.child(i));
}

void SceneRenderer::drawComponent(const Component& c, const Mapper& map, bool ui) {
  if (auto* img = dynamic_cast<const Image*>(&c)) drawImage(*img, map, ui);
  else if (auto* label = dynamic_cast<const Label*>(&c)) drawLabel(*label, map, ui);
}

void SceneRenderer::drawImage(const Image& image, const Mapper& map, bool ui) {
  const float fill = clamp01(image.fillAmount);
  if (fill <= 0 || image.color.a <= 0 || image.sprite.empty()) return;
  const vec2 half = image.size * 0.5f;
  std::array<vec4, 4> c;
  if (!mapCorners(map, -half, half, c)) return;
  std::array<vec2, 4> q;
  for (size_t i = 0; i < 4; ++i) q[i] = toScreen(c[i]);
  const vec2 pixels = quadExtent(q) * scale_;
  const std::pair<int, int> size{int(std::lround(pixels.x)), int(std::lround(pixels.y))};
  sizes_[&image] = size;
  auto last = lastSizes_.find(&image);
  const bool moving = last != lastSizes_.end() && last->second != size;
  // UI units are logical pixels: unscaled, a picture is its own size.
  const int texture = spriteTexture(image.sprite, pixels, moving, ui ? image.size * scale_ : vec2(0, 0));
  if (!texture) return;
  if (image.fillsScreen && fill >= 1) {
    clip_ = false;
    const auto logical = [&map](vec2 local) -> std::optional<vec2> {
      auto c = map(local);
      if (!c) return std::nullopt;
      return toScreen(*c);
    };
    for (const FillTile& t : fillTiles(logical, -half, half, fit_)) quad(texture, map, t.lo, t.hi, 1, image.color);
    return;
  }
  clip_ = ui;
  quad(texture, map, -half, vec2(-half.x + image.size.x * fill, half.y), fill, image.color);
}

void SceneRenderer::drawLabel(const Label& label, const Mapper& map, bool ui) {
  if (label.text.empty() || label.color.a <= 0 || label.size.x <= 0 || label.size.y <= 0) return;
  const vec2 half = label.size * 0.5f;
  std::array<vec4, 4> box;
  if (!mapCorners(map, -half, half, box)) return;
  // Target pixels per local unit, so text is rendered at the size it is seen.
  const float perUnit = edge(toScreen(box[0]), toScreen(box[1])) / label.size.x * scale_;
  if (perUnit <= 0) return;
  const int pixelSize = int(std::lround(label.fontSize * perUnit));
  const std::pair<int, int> size{pixelSize, int(std::lround(label.size.x * perUnit))};
  auto last = lastSizes_.find(&label);
  const bool appearing = last == lastSizes_.end(), moving = !appearing && last->second != size;
  sizes_[&label] = size;
  int madeAt = pixelSize;
  // UI units are logical pixels: at rest a label's text is its font size.
  const std::pair<int, int> resting = ui ? std::pair{int(std::lround(label.fontSize * scale_)),
                                                      int(std::lround(label.size.x * scale_))}
                                         : std::pair{0, 0};
  const Text* t = text(label, size, resting, moving, appearing, madeAt);
  if (!t) return;
  // A rendering of another size, stretched while the label moves.
  const float texelsPerUnit = madeAt == pixelSize ? perUnit : perUnit * float(madeAt) / float(pixelSize);
  const auto [lo, hi] = labelTextRect(label, vec2(t->width, t->height) / texelsPerUnit);
  clip_ = ui;
  quad(t->texture, map, lo, hi, 1, Color{1, 1, 1, label.color.a});
}

void SceneRenderer::quad(int texture, const Mapper& map, vec2 lo, vec2 hi, float u1, Color color) {
  std::array<vec4, 4> c;  // bottom left, bottom right, top right, top left
  if (!mapCorners(map, lo, hi, c)) return;
  // Local y runs up, texture v runs down.
  for (vec4& p : c) p = fitClip_ * p;
  const Vertex v[4] = {{c[0], {0, 1}, color}, {c[1], {u1, 1}, color}, {c[2], {u1, 0}, color}, {c[3], {0, 0}, color}};
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().clip != int(clip_))
    runs_.push_back({texture, int(vertices_.size()), 0, int(clip_)});
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[i]);
  runs_.back().count += 6;
}

SceneRenderer::GpuMesh& SceneRenderer::gpuMesh(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh& g = gpuMeshes_[mesh.get()];
  g.lastUsed = frame_;
  const Mesh& m = *mesh;
  auto held = g.mesh.lock();
  if (g.id && held == mesh && g.vertices == m.positions.size() && g.indices == m.indices.size()) return g;
  if (g.id) rm_mesh_free(g.id);
  g = GpuMesh{mesh, 0, m.positions.size(), m.indices.size(), false, frame_};
  const bool smooth = m.normals.size() == m.positions.size();
  const bool coloured = m.colors.size() == m.positions.size();
  scratch_.clear();
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const unsigned idx[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    if (idx[0] >= m.positions.size() || idx[1] >= m.positions.size() || idx[2] >= m.positions.size()) continue;
    for (unsigned i : idx) {
      const vec3 p = m.positions[i], n = smooth ? m.normals[i] : vec3(0, 1, 0);
      const Color c = coloured ? m.colors[i] : Color{};
      if (c.a < 1) g.translucent = true;
      const float v[19] = {p.x, p.y, p.z,
                           m.positions[idx[0]].x, m.positions[idx[0]].y, m.positions[idx[0]].z,
                           m.positions[idx[1]].x, m.positions[idx[1]].y, m.positions[idx[1]].z,
                           m.positions[idx[2]].x, m.positions[idx[2]].y, m.positions[idx[2]].z,
                           n.x, n.y, n.z, c.r, c.g, c.b, c.a};
      scratch_.insert(scratch_.end(), v, v + 19);
    }
  }
  if (!scratch_.empty()) g.id = rm_mesh_upload(scratch_.data(), int(scratch_.size() / 19));
  return g;
}

void SceneRenderer::gatherMeshes(const Camera& camera) {
  if (meshes_.empty()) return;
  const mat4 viewProj = fitClip_ * camera.viewProjection(kScreenSize);
  const GameObject& camObj = *camera.gameObject();
  const vec3 camPos = camObj.position(), camForward = camObj.forward();
  struct Item {
    const MeshRenderer* mr;
    int id;
    bool blended;
    float distance;
  };
  std::vector<Item> items;
  for (const MeshRenderer* mr : meshes_) {
    GpuMesh& g = gpuMesh(mr->mesh);
    if (!g.id) continue;
    const Color tint = mr->material ? mr->material->color : Color{};
    const bool blended = g.translucent || tint.a < 1;
    items.push_back({mr, g.id, blended, glm::length(mr->gameObject()->position() - camPos)});
  }
  // Opaque scenery fills the depth buffer; see-through parts follow, far to near.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.blended != b.blended) return !a.blended;
    return a.blended && a.distance > b.distance;
  });
  for (const Item& it : items) {
    const MeshRenderer& mr = *it.mr;
    const mat4 model = mr.gameObject()->localToWorld();
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    const Color tint = mr.material ? mr.material->color : Color{};
    float p[51];
    std::copy_n(&model[0][0], 16, p);
    std::copy_n(&viewProj[0][0], 16, p + 16);
    std::copy_n(&normal[0][0], 9, p + 32);
    const float rest[10] = {tint.r, tint.g, tint.b, tint.a, camPos.x, camPos.y, camPos.z,
                            camForward.x, camForward.y, camForward.z};
    std::copy_n(rest, 10, p + 41);
    const bool smooth = mr.mesh->normals.size() == mr.mesh->positions.size();
    MeshDraw& d = meshDraws_.emplace_back();
    d.id = it.id;
    std::copy_n(p, 51, d.params);
    d.lit = mr.lit;
    d.smooth = smooth;
    d.ortho = camera.orthographic;
    d.blended = it.blended;
  }
}

int SceneRenderer::spriteTexture(const std::string& name, vec2 pixels, bool moving, vec2 resting) {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) {
    Sprite s;
    int w = 0, h = 0;
    s.kind = rm_sprite_native(name.c_str(), &w, &h);
    s.native = vec2(w, h);
    if (!s.kind) log::write("sprite " + name + " not found: no /content/sprites/" + name + ".svg or .png");
    it = sprites_.emplace(name, std::move(s)).first;
  }
  Sprite& s = it->second;
  if (!s.kind) return 0;
  if (s.kind == 1) {  // bitmaps have one texture; the GPU scales it
    Sized* one = makeSprite(s, name, 0, 0);
    return one ? one->texture : 0;
  }
  // Beyond the largest size the picture is stretched instead.
  auto clampSize = [](vec2 p) {
    const float fit = std::min(1.0f, float(kMaxSize) / std::max({p.x, p.y, 1.0f}));
    return std::pair<int, int>{std::max(1, int(std::lround(p.x * fit))), std::max(1, int(std::lround(p.y * fit)))};
  };
  const auto [w, h] = clampSize(pixels);
  if (auto made = s.sizes.find({w, h}); made != s.sizes.end()) {
    made->second.lastUsed = frame_;
    return made->second.texture;
  }
  if (moving) {
    // A size in motion is not made: the one it will most likely come to rest
    // at is, once, and the nearest made one is stretched meanwhile.
    if (resting.x >= 1 && resting.y >= 1) {
      const auto [rw, rh] = clampSize(resting);
      if (!s.sizes.count({rw, rh})) makeSprite(s, name, rw, rh);
    }
    if (Sized* best = nearestMadeSize(s.sizes, w, h, frame_)) return best->texture;
  }
  Sized* made = makeSprite(s, name, w, h);
  return made ? made->texture : 0;
}

bool SceneRenderer::overBudget() {
  if (all_ || made_ == 0 || spentMs_ < kMakeBudgetMs) return false;
  waiting_ = true;
  return true;
}

void SceneRenderer::spent(double since) {
  spentMs_ += rm_now() * 1000 - since;
  ++made_;
}

SceneRenderer::Sized* SceneRenderer::makeSprite(Sprite& s, const std::string& name, int w, int h) {
  auto found = s.sizes.find({w, h});
  if (found == s.sizes.end()) {
    if (overBudget()) return nullptr;
    const double start = rm_now() * 1000;
    Sized made;
    made.texture = rm_sprite_texture(name.c_str(), w, h);
    if (made.texture < 0) {  // its picture is still being decoded
      waiting_ = true;
      return nullptr;
    }
    spent(start);
    if (!made.texture)
      log::write("sprite " + name + ": cannot make it at " + std::to_string(w) + "x" + std::to_string(h) + " px");
    found = s.sizes.emplace(std::pair{w, h}, made).first;
  }
  found->second.lastUsed = frame_;
  return &found->second;
}

const SceneRenderer::Text* SceneRenderer::text(const Label& label, std::pair<int, int> size,
                                               std::pair<int, int> resting, bool moving, bool appearing,
                                               int& madeAt) {
  const uint32_t color = pack(label.color, false), outline = label.outline.a > 0 ? pack(label.outline, true) : 0u;
  TextSizes& all = texts_[std::make_tuple(label.text, color, outline, label.bold, int(label.align))];
  // Labels already on screen are rendered at once: they would otherwise hold
  // every frame back; those appearing wait their turn.
  auto render = [&](std::pair<int, int> at) -> Text* {
    if (appearing && overBudget()) return nullptr;
    const double start = rm_now() * 1000;
    Text t;
    t.texture = rm_text_texture(label.text.c_str(), at.first, color, outline, label.bold, at.second,
                                int(label.align), &t.width, &t.height);
    spent(start);
    return &all.sizes.emplace(at, t).first->second;
  };
  auto usable = [](std::pair<int, int>& at) {
    if (at.first < 2) return false;
    at.first = std::min(at.first, 512);
    return true;
  };
  if (!usable(size)) return nullptr;
  madeAt = size.first;
  auto it = all.sizes.find(size);
  Text* t = it == all.sizes.end() ? nullptr : &it->second;
  if (!t && moving) {
    // In motion: the size it will come to rest at is rendered once, and the
    // nearest one rendered is stretched meanwhile.
    if (usable(resting) && !all.sizes.count(resting)) render(resting);
    float bestGap = 0;
    for (auto& [at, rendered] : all.sizes) {
      const float gap = std::abs(std::log(float(at.first) / float(size.first)));
      if (!t || gap < bestGap) {
        t = &rendered;
        madeAt = at.first;
        bestGap = gap;
      }
    }
  }
  if (!t) t = render(size);
  if (!t) return nullptr;
  t->lastUsed = frame_;
  return t->texture ? t : nullptr;
}

void SceneRenderer::endFrame() {
  ++frame_;
  for (auto& [name, s] : sprites_) {
    for (auto it = s.sizes.begin(); it != s.sizes.end();) {
      if (frame_ - it->second.lastUsed > kKeepFrames) {
        rm_texture_free(it->second.texture);
        it = s.sizes.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    std::erase_if(it->second.sizes, [this](auto& e) {
      if (frame_ - e.second.lastUsed <= kKeepFrames) return false;
      rm_texture_free(e.second.texture);
      return true;
    });
    it = it->second.sizes.empty() ? texts_.erase(it) : std::next(it);
  }
  std::erase_if(gpuMeshes_, [this](auto& e) {
    if (frame_ - e.second.lastUsed <= kKeepFrames) return false;
    if (e.second.id) rm_mesh_free(e.second.id);
    return true;
  });
}

}  // namespace rillmark::web
