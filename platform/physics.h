#pragma once
// Physics queries: box volumes, their world bounds and overlap, line and ray casts.
// There is no simulation; a rigid body only carries its settings.
#include <array>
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
  // Off for boxes that only serve overlap checks: pointers pass through them.
  bool pointerTarget = true;
  // The axis-aligned box around the box after the object's full world transform.
  Bounds worldBounds() const;
};

// A hexagonal prism: the shape a hex tile shows. Corners at (+-radius, 0) and
// (+-radius / 2, +-apothem) in the plane across `axis`, the prism spanning
// `height` along it from `center`.
class HexCollider : public Behaviour<HexCollider> {
 public:
  enum Axis { Y = 1, Z = 2 };
  vec3 center{0, 0, 0};
  float radius = 1;
  float apothem = 0.8660254f;
  float height = 0;
  Axis axis = Z;
  // Keeps the hexagon where it rests while the object turns about `axis`, so a
  // turning tile never reaches over its neighbours.
  bool upright = false;

  // The object's frame with any turn about `axis` taken out when upright.
  mat4 frame() const;
  // The six corners of the hexagon through center, in world space, in order from (+radius, 0).
  std::array<vec3, 6> worldCorners() const;
  // Whether a point of the hexagon's plane (in its own units) lies inside.
  bool contains(float u, float v) const;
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
  Component* collider = nullptr;  // a BoxCollider or a HexCollider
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
// Ray against a hex prism (a flat hexagon when its height is 0).
std::optional<float> intersect(const HexCollider& hex, vec3 origin, vec3 direction);
}  // namespace physics

}  // namespace rillmark
