#include "platform/render.h"

#include "platform/engine.h"

#include <cmath>

namespace rillmark {

mat4 Camera::view() const {
  // World to camera, turned so the camera's +z becomes the -z that glm projects.
  const GameObject* o = gameObject();
  const mat4 world = glm::translate(mat4(1), o->position()) * glm::mat4_cast(o->rotation());
  return glm::scale(mat4(1), vec3(1, 1, -1)) * glm::inverse(world);
}

mat4 Camera::projection(vec2 screen) const {
  const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
  if (orthographic) {
    const float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

std::optional<vec3> Camera::worldToScreen(vec3 world, vec2 screen) const {
  return toScreen(viewProjection(screen), world, screen);
}

std::optional<vec3> Camera::toScreen(const mat4& viewProjection, vec3 world, vec2 screen) {
  const vec4 clip = viewProjection * vec4(world, 1);
  if (clip.w <= 1e-6f) return std::nullopt;
  const vec3 ndc = vec3(clip) / clip.w;
  return vec3((ndc.x + 1) * 0.5f * screen.x, (1 - ndc.y) * 0.5f * screen.y, (ndc.z + 1) * 0.5f);
}

Ray Camera::screenPointToRay(vec2 pixel, vec2 screen) const {
  const vec2 ndc((pixel.x / screen.x) * 2 - 1, 1 - (pixel.y / screen.y) * 2);
  const mat4 inv = glm::inverse(viewProjection(screen));
  vec4 a = inv * vec4(ndc, -1, 1);
  vec4 b = inv * vec4(ndc, 1, 1);
  const vec3 pa = vec3(a) / a.w;
  const vec3 pb = vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

namespace {

// Asked every frame, so it walks only what can hold an active camera.
void findMainCamera(GameObject& o, Camera*& best) {
  if (!o.activeSelf()) return;  // nothing below it is active either
  if (!o.destroying())
    for (const auto& component : o.components())
      if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->isActiveAndEnabled() && (!best || c->depth > best->depth))
        best = c;
  for (size_t i = 0; i < o.childCount(); ++i) findMainCamera(*o.child(i), best);
}

}  // namespace

Camera* Camera::main(Engine& engine) {
  Camera* best = nullptr;
  findMainCamera(engine.root(), best);
  return best;
}

mat4 Canvas::toScreen(vec2 screen) {
  return glm::scale(glm::translate(mat4(1), vec3(screen.x / 2, screen.y / 2, 0)), vec3(1, -1, 1));
}

float Material::getFloat(const std::string& name, float absent) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? absent : it->second;
}

std::vector<FillTile> fillTiles(const std::function<std::optional<vec2>(vec2)>& map, vec2 lo, vec2 hi,
                                const ScreenFit& fit) {
  std::vector<FillTile> tiles{{lo, hi}};
  const vec2 vmin = fit.visibleMin(), vmax = fit.visibleMax();
  const vec2 step = hi - lo;
  // Whether a copy shows any of the screen, judged by its mapped corners' bounds.
  auto shows = [&](const FillTile& t) {
    std::array<vec2, 4> q;
    if (!mapCorners(map, t.lo, t.hi, q)) return false;
    vec2 a = q[0], b = q[0];
    for (vec2 p : q) {
      a = glm::min(a, p);
      b = glm::max(b, p);
    }
    constexpr float e = 0.01f;  // a copy that only touches the edge adds nothing
    return a.x < vmax.x - e && b.x > vmin.x + e && a.y < vmax.y - e && b.y > vmin.y + e;
  };
  // Rings of copies round the picture, until a ring shows nothing (a wide
  // screen needs a few; the logical screen none).
  constexpr int kMaxRings = 16;
  for (int r = 1; r <= kMaxRings; ++r) {
    bool any = false;
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i) {
        if (std::max(std::abs(i), std::abs(j)) != r) continue;
        FillTile t{lo + step * vec2(i, j), hi + step * vec2(i, j)};
        if (i % 2) std::swap(t.lo.x, t.hi.x);
        if (j % 2) std::swap(t.lo.y, t.hi.y);
        if (shows(t)) {
          tiles.push_back(t);
          any = true;
        }
      }
    if (!any) break;
  }
  return tiles;
}

Canvas* canvasOf(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

std::array<vec2, 4> uiCorners(const GameObject& obj, vec2 size, vec2 pivot, vec2 screen) {
  const mat4 m = Canvas::toScreen(screen) * obj.localToWorld();
  const float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
  const float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
  auto p = [&](float x, float y) { return vec2(m * vec4(x, y, 0, 1)); };
  return {p(x0, y0), p(x1, y0), p(x1, y1), p(x0, y1)};
}

bool pointInQuad(vec2 p, const std::array<vec2, 4>& q) {
  // Same side of all four edges, whichever way the quad winds.
  int pos = 0, neg = 0;
  for (int i = 0; i < 4; ++i) {
    const vec2 a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0) ++pos;
    if (cross < 0) ++neg;
  }
  return pos == 0 || neg == 0;
}

vec2 quadExtent(const std::array<vec2, 4>& q) {
  auto edge = [](vec2 a, vec2 b) { return glm::length(b - a); };
  return {std::max(edge(q[0], q[1]), edge(q[3], q[2])), std::max(edge(q[0], q[3]), edge(q[1], q[2]))};
}

std::pair<vec2, vec2> labelTextRect(const Label& label, vec2 textSize) {
  const vec2 half = label.size * 0.5f;
  float x0 = -textSize.x / 2;
  if (label.align == TextAlign::Left) x0 = -half.x;
  if (label.align == TextAlign::Right) x0 = half.x - textSize.x;
  return {{x0, -textSize.y / 2}, {x0 + textSize.x, textSize.y / 2}};
}

}  // namespace rillmark
