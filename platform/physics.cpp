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
  });
  return best;
}

std::optional<RaycastHit> linecast(Engine& engine, vec3 a, vec3 b, unsigned layerMask) {
  return raycast(engine, a, b - a, glm::length(b - a), layerMask);
}

}  // namespace physics
}  // namespace rillmark
