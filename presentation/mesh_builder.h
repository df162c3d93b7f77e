#pragma once
// Builds low-poly meshes in code: prisms, boxes, frustums and cones, rough
// spheres and discs with per-vertex colours. The renderer lights every face
// flat and draws both sides, so shapes leave out faces nobody can see (the
// undersides) and keep triangles small enough to sort well. A triangle whose
// corners share one colour draws much faster than a shaded one, so large
// surfaces are best given one colour per face.
#include <memory>
#include <span>
#include <vector>

#include "platform/render.h"

namespace rillmark {

Color mix(Color a, Color b, float t);
Color scaled(Color c, float k);  // brightness, alpha kept

// Flat-topped regular hexagon in the x-z plane: corner k at 60k degrees.
std::vector<vec2> hexagon(float radius);
// Regular polygon in the x-z plane, corner 0 at `phaseDegrees`.
std::vector<vec2> polygon(int sides, float radius, float phaseDegrees = 0);

class MeshBuilder {
 public:
  // Placement of the shapes added next.
  void setTransform(const mat4& m) { xf_ = m; }
  void resetTransform() { xf_ = mat4(1); }

  unsigned vertex(vec3 p, Color c);
  Color colour(unsigned vertex) const { return mesh_.colors.at(vertex); }
  void triangle(unsigned a, unsigned b, unsigned c);
  void quad(unsigned a, unsigned b, unsigned c, unsigned d);

  // A flat polygon at height y, fanned from its centre; `rings` > 1 splits it
  // into concentric bands so that no triangle is long.
  void fan(std::span<const vec2> outline, float y, Color centre, Color edge, int rings = 1);
  // Walls along a closed outline from y0 (colour c0) up to y1 (colour c1).
  void walls(std::span<const vec2> outline, float y0, float y1, Color c0, Color c1);
  // Convex outline extruded from y0 to y1, top and walls, no bottom.
  void prism(std::span<const vec2> outline, float y0, float y1, Color top, Color wallTop, Color wallBottom);
  // Axis-aligned box before the transform; the bottom only when asked for.
  void box(vec3 centre, vec3 size, Color top, Color sides, bool bottom = false);
  // Frustum along +y from `base`: radius r0 at the bottom, r1 at the top (0: a cone).
  void frustum(vec3 base, float r0, float r1, float height, int sides, Color c0, Color c1, bool capTop = true,
               float phaseDegrees = 0);
  // Rough ellipsoid: `rings` bands from bottom to top, `sides` around.
  void sphere(vec3 centre, vec3 radii, int rings, int sides, Color bottom, Color top);
  // Upper half of that ellipsoid, open below: for things that sit on the ground.
  void dome(vec3 centre, vec3 radii, int rings, int sides, Color bottom, Color top);

  size_t triangleCount() const { return mesh_.indices.size() / 3; }
  std::shared_ptr<Mesh> build() const { return std::make_shared<Mesh>(mesh_); }
  // Every triangle gets vertices of its own in the mean colour of its corners:
  // a stepped look for gradients, and one colour per triangle is what the
  // software rasteriser fills fastest. Costs vertices, so for small meshes.
  std::shared_ptr<Mesh> buildFacetted() const;

 private:
  // One ring of an ellipsoid at latitude `lat` (radians), turned by `phase` of a step.
  std::vector<unsigned> latitudeRing(vec3 centre, vec3 radii, float lat, float phase, int sides, Color c);

  Mesh mesh_;
  mat4 xf_{1};
};

}  // namespace rillmark
