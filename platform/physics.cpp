#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace rillmark {

Bounds BoxCollider::worldBounds() const {
  const mat4 m = gameObject()->localToWorld();
  const vec3 h = size * 0.5f;
  Bounds b{vec3(1e30f), vec3(-1e30f)};
  for (int i = 0; i < 8; ++i) {
    const vec3 corner = center + vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    const vec3 w = vec3(m * vec4(corner, 1));
    b.min = glm::min(b.min, w);
    b.max = glm::max(b.max, w);
  }
  return b;
}

mat4 HexCollider::frame() const {
  const GameObject* o = gameObject();
  if (!upright) return o->localToWorld();
  const quat q = o->localRotation();
  quat twist = axis == Z ? quat(q.w, 0, 0, q.z) : quat(q.w, 0, q.y, 0);
  const float len = glm::length(twist);
  twist = len < 1e-6f ? quat(1, 0, 0, 0) : twist / len;
  const quat rest = q * glm::inverse(twist);
  mat4 m = glm::translate(mat4(1), o->localPosition()) * glm::mat4_cast(rest);
  m = glm::scale(m, o->localScale());
  return o->parent() ? o->parent()->localToWorld() * m : m;
}

namespace {
// A point of the hexagon's plane (u, v) with axial offset w, in the object's units.
vec3 hexPoint(HexCollider::Axis axis, vec3 center, float u, float v, float w) {
  return axis == HexCollider::Z ? center + vec3(u, v, w) : center + vec3(u, w, v);
}
}  // namespace

std::array<vec3, 6> HexCollider::worldCorners() const {
  const mat4 m = frame();
  const float r = radius, a = apothem;
  const vec2 uv[6] = {{r, 0}, {r / 2, -a}, {-r / 2, -a}, {-r, 0}, {-r / 2, a}, {r / 2, a}};
  std::array<vec3, 6> out;
  for (int k = 0; k < 6; ++k) out[size_t(k)] = vec3(m * vec4(hexPoint(axis, center, uv[k].x, uv[k].y, 0), 1));
  return out;
}

bool HexCollider::contains(float u, float v) const {
  return std::abs(v) <= apothem && std::abs(u) / radius + std::abs(v) / (2 * apothem) <= 1;
}

namespace physics {

std::optional<float> intersect(const BoxCollider& box, vec3 origin, vec3 direction) {
  // Slab test in the box's own frame; the distance maps back through the world scale.
  const mat4 inv = glm::inverse(box.gameObject()->localToWorld());
  const vec3 o = vec3(inv * vec4(origin, 1));
  const vec3 d = vec3(inv * vec4(direction, 0));
  const vec3 lo = box.center - box.size * 0.5f;
  const vec3 hi = box.center + box.size * 0.5f;
  float tmin = -1e30f, tmax = 1e30f;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return std::nullopt;
      continue;
    }
    float t1 = (lo[a] - o[a]) / d[a], t2 = (hi[a] - o[a]) / d[a];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  if (tmax < 0) return std::nullopt;
  // d is the world direction in local units, so t is already a world distance
  // along a unit world direction.
  return std::max(tmin, 0.0f);
}

std::optional<float> intersect(const HexCollider& hex, vec3 origin, vec3 direction) {
  if (hex.radius <= 0 || hex.apothem <= 0) return std::nullopt;
  const mat4 inv = glm::inverse(hex.frame());
  const vec3 lo = vec3(inv * vec4(origin, 1)) - hex.center;
  const vec3 ld = vec3(inv * vec4(direction, 0));
  const bool z = hex.axis == HexCollider::Z;
  const vec3 o{lo.x, z ? lo.y : lo.z, z ? lo.z : lo.y};  // (u, v, along the axis)
  const vec3 d{ld.x, z ? ld.y : ld.z, z ? ld.z : ld.y};
  if (hex.height <= 0) {  // a flat hexagon: where the ray crosses its plane
    if (std::abs(d.z) < 1e-12f) return std::nullopt;
    const float t = -o.z / d.z;
    if (t < 0 || !hex.contains(o.x + d.x * t, o.y + d.y * t)) return std::nullopt;
    return t;
  }
  // Clip the ray by the prism's eight faces, each n . p <= limit.
  const float r = hex.radius, a = hex.apothem, h = hex.height / 2;
  const struct {
    vec3 n;
    float limit;
  } faces[] = {{{0, 0, 1}, h},           {{0, 0, -1}, h},          {{0, 1, 0}, a},
               {{0, -1, 0}, a},          {{1 / r, 1 / (2 * a), 0}, 1}, {{1 / r, -1 / (2 * a), 0}, 1},
               {{-1 / r, 1 / (2 * a), 0}, 1}, {{-1 / r, -1 / (2 * a), 0}, 1}};
  float tmin = -1e30f, tmax = 1e30f;
  for (const auto& f : faces) {
    const float along = glm::dot(f.n, d), room = f.limit - glm::dot(f.n, o);
    if (std::abs(along) < 1e-12f) {
      if (room < 0) return std::nullopt;
      continue;
    }
    const float t = room / along;
    if (along > 0) tmax = std::min(tmax, t);
    else tmin = std::max(tmin, t);
    if (tmin > tmax) return std::nullopt;
  }
  if (tmax < 0) return std::nullopt;
  return std::max(tmin, 0.0f);
}

std::optional<RaycastHit> raycast(Engine& engine, vec3 origin, vec3 direction, float maxDistance,
                                  unsigned layerMask) {
  const float len = glm::length(direction);
  if (len < 1e-12f) return std::nullopt;
  direction /= len;
  std::optional<RaycastHit> best;
  engine.root().visit([&](GameObject& obj) {
    if (obj.destroying() || !obj.activeInHierarchy()) return;
    if (obj.layer >= 0 && obj.layer < 32 && !(layerMask & (1u << unsigned(obj.layer)))) return;
    for (auto* box : obj.getComponents<BoxCollider>()) {
      if (!box->enabled()) continue;
      auto t = intersect(*box, origin, direction);
      if (t && *t <= maxDistance && (!best || *t < best->distance))
        best = RaycastHit{*t, origin + direction * *t, &obj, box};
    }
    for (auto* hex : obj.getComponents<HexCollider>()) {
      if (!hex->enabled()) continue;
      auto t = intersect(*hex, origin, direction);
      if (t && *t <= maxDistance && (!best || *t < best->distance))
        best = RaycastHit{*t, origin + direction * *t, &obj, hex};
    }
  });
  return best;
}

std::optional<RaycastHit> linecast(Engine& engine, vec3 a, vec3 b, unsigned layerMask) {
  return raycast(engine, a, b - a, glm::length(b - a), layerMask);
}

}  // namespace physics
}  // namespace rillmark
