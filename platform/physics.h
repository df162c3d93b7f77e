#pragma once
// Physics queries: box volumes, their world bounds and overlap, line and ray casts.
// There is no simulation; a rigid body only carries its settings.
#include <optional>
#include <vector>

#include "platform/object.h"

namespace rillmark {

class Engine;

struct Bounds {
  vec3 min{0, 0, 0};
  vec3 max{0, 0, 0};
  // Touching counts as meeting.
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
           min.z <= o.max.z && o.min.z <= max.z;
  }
  vec3 center() const { return (min + max) * 0.5f; }
  vec3 size() const { return max - min; }
};

class BoxCollider : public Behaviour<BoxCollider> {
 public:
  vec3 center{0, 0, 0};
  vec3 size{1, 1, 1};
  // The axis-aligned box around the box after the object's full world transform.
  Bounds worldBounds() const;
};

class Rigidbody : public Behaviour<Rigidbody> {
 public:
  bool freezeRotation = false;
  bool isKinematic = true;
};

struct RaycastHit {
  float distance = 0;
  vec3 point{0, 0, 0};
  GameObject* object = nullptr;
  BoxCollider* collider = nullptr;
};

// Layer masks: bit n selects layer n.
inline constexpr unsigned kAllLayers = ~0u;

namespace physics {
// Nearest hit of active colliders along the ray within maxDistance.
std::optional<RaycastHit> raycast(Engine& engine, vec3 origin, vec3 direction,
                                  float maxDistance = 1e9f, unsigned layerMask = kAllLayers);
// Nearest hit on the segment from a to b; distance is measured from a.
std::optional<RaycastHit> linecast(Engine& engine, vec3 a, vec3 b, unsigned layerMask = kAllLayers);
// Ray against one box, exact for turned boxes.
std::optional<float> intersect(const BoxCollider& box, vec3 origin, vec3 direction);
}  // namespace physics

}  // namespace rillmark
