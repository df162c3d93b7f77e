#include "presentation/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace rillmark {

Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

std::vector<vec2> polygon(int sides, float radius, float phaseDegrees) {
  std::vector<vec2> out;
  for (int k = 0; k < sides; ++k) {
    const float a = glm::radians(phaseDegrees + 360.0f * float(k) / float(sides));
    out.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
  return out;
}

std::vector<vec2> hexagon(float radius) { return polygon(6, radius, 0); }

unsigned MeshBuilder::vertex(vec3 p, Color c) {
  mesh_.positions.push_back(vec3(xf_ * vec4(p, 1)));
  mesh_.colors.push_back(c);
  return unsigned(mesh_.positions.size() - 1);
}

void MeshBuilder::triangle(unsigned a, unsigned b, unsigned c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }

void MeshBuilder::quad(unsigned a, unsigned b, unsigned c, unsigned d) {
  triangle(a, b, c);
  triangle(a, c, d);
}

std::shared_ptr<Mesh> MeshBuilder::buildFacetted() const {
  auto m = std::make_shared<Mesh>();
  for (size_t t = 0; t + 2 < mesh_.indices.size(); t += 3) {
    Color c{0, 0, 0, 0};
    for (size_t k = 0; k < 3; ++k) {
      const Color v = mesh_.colors[mesh_.indices[t + k]];
      c = {c.r + v.r / 3, c.g + v.g / 3, c.b + v.b / 3, c.a + v.a / 3};
    }
    for (size_t k = 0; k < 3; ++k) {
      m->positions.push_back(mesh_.positions[mesh_.indices[t + k]]);
      m->colors.push_back(c);
      m->indices.push_back(unsigned(m->positions.size() - 1));
    }
  }
  return m;
}

void MeshBuilder::fan(std::span<const vec2> outline, float y, Color centre, Color edge, int rings) {
  const size_t n = outline.size();
  if (n < 3) return;
  vec2 mid(0, 0);
  for (vec2 p : outline) mid += p;
  mid /= float(n);
  const unsigned c = vertex({mid.x, y, mid.y}, centre);
  std::vector<unsigned> inner;
  for (int r = 1; r <= std::max(rings, 1); ++r) {
    const float f = float(r) / float(std::max(rings, 1));
    std::vector<unsigned> ring;
    for (vec2 p : outline) {
      const vec2 q = mid + (p - mid) * f;
      ring.push_back(vertex({q.x, y, q.y}, mix(centre, edge, f)));
    }
    for (size_t k = 0; k < n; ++k) {
      const size_t k1 = (k + 1) % n;
      if (inner.empty()) triangle(c, ring[k], ring[k1]);
      else quad(inner[k], ring[k], ring[k1], inner[k1]);
    }
    inner = std::move(ring);
  }
}

void MeshBuilder::walls(std::span<const vec2> outline, float y0, float y1, Color c0, Color c1) {
  const size_t n = outline.size();
  std::vector<unsigned> lo, hi;
  for (vec2 p : outline) {
    lo.push_back(vertex({p.x, y0, p.y}, c0));
    hi.push_back(vertex({p.x, y1, p.y}, c1));
  }
  for (size_t k = 0; k < n; ++k) {
    const size_t k1 = (k + 1) % n;
    quad(lo[k], lo[k1], hi[k1], hi[k]);
  }
}

void MeshBuilder::prism(std::span<const vec2> outline, float y0, float y1, Color top, Color wallTop,
                        Color wallBottom) {
  walls(outline, y0, y1, wallBottom, wallTop);
  fan(outline, y1, top, top);
}

void MeshBuilder::box(vec3 c, vec3 s, Color top, Color sides, bool bottom) {
  const vec3 h = s * 0.5f;
  const vec2 outline[4] = {{c.x - h.x, c.z - h.z}, {c.x + h.x, c.z - h.z}, {c.x + h.x, c.z + h.z}, {c.x - h.x, c.z + h.z}};
  walls(outline, c.y - h.y, c.y + h.y, sides, sides);
  unsigned t[4], b[4];
  for (int k = 0; k < 4; ++k) t[k] = vertex({outline[k].x, c.y + h.y, outline[k].y}, top);
  quad(t[0], t[1], t[2], t[3]);
  if (!bottom) return;
  for (int k = 0; k < 4; ++k) b[k] = vertex({outline[k].x, c.y - h.y, outline[k].y}, sides);
  quad(b[0], b[3], b[2], b[1]);
}

void MeshBuilder::frustum(vec3 base, float r0, float r1, float height, int sides, Color c0, Color c1, bool capTop,
                          float phaseDegrees) {
  const auto lo = polygon(sides, r0, phaseDegrees);
  if (r1 <= 0) {
    const unsigned apex = vertex(base + vec3(0, height, 0), c1);
    std::vector<unsigned> ring;
    for (vec2 p : lo) ring.push_back(vertex(base + vec3(p.x, 0, p.y), c0));
    for (size_t k = 0; k < ring.size(); ++k) triangle(ring[k], ring[(k + 1) % ring.size()], apex);
    return;
  }
  const auto hi = polygon(sides, r1, phaseDegrees);
  std::vector<unsigned> a, b;
  for (int k = 0; k < sides; ++k) {
    a.push_back(vertex(base + vec3(lo[size_t(k)].x, 0, lo[size_t(k)].y), c0));
    b.push_back(vertex(base + vec3(hi[size_t(k)].x, height, hi[size_t(k)].y), c1));
  }
  for (size_t k = 0; k < size_t(sides); ++k) quad(a[k], a[(k + 1) % a.size()], b[(k + 1) % b.size()], b[k]);
  if (!capTop) return;
  std::vector<vec2> top;
  for (vec2 p : hi) top.push_back(vec2(base.x, base.z) + p);
  fan(top, base.y + height, c1, c1);
}

std::vector<unsigned> MeshBuilder::latitudeRing(vec3 centre, vec3 radii, float lat, float phase, int sides, Color c) {
  std::vector<unsigned> ring;
  for (int k = 0; k < sides; ++k) {
    const float lon = glm::two_pi<float>() * (float(k) + phase) / float(sides);
    const vec3 p(std::cos(lat) * std::cos(lon) * radii.x, std::sin(lat) * radii.y,
                 std::cos(lat) * std::sin(lon) * radii.z);
    ring.push_back(vertex(centre + p, c));
  }
  return ring;
}

void MeshBuilder::dome(vec3 centre, vec3 radii, int rings, int sides, Color bottom, Color top) {
  rings = std::max(rings, 1);
  const unsigned north = vertex(centre + vec3(0, radii.y, 0), top);
  std::vector<unsigned> prev;
  const size_t n = size_t(sides);
  for (int i = 0; i < rings; ++i) {
    std::vector<unsigned> band = latitudeRing(centre, radii, glm::radians(90.0f * float(i) / float(rings)),
                                              float(i % 2) * 0.5f, sides, mix(bottom, top, float(i) / float(rings)));
    if (!prev.empty())
      for (size_t k = 0; k < n; ++k) quad(prev[k], prev[(k + 1) % n], band[(k + 1) % n], band[k]);
    prev = std::move(band);
  }
  for (size_t k = 0; k < n; ++k) triangle(north, prev[k], prev[(k + 1) % n]);
}

void MeshBuilder::sphere(vec3 centre, vec3 radii, int rings, int sides, Color bottom, Color top) {
  rings = std::max(rings, 2);
  const unsigned south = vertex(centre - vec3(0, radii.y, 0), bottom);
  const unsigned north = vertex(centre + vec3(0, radii.y, 0), top);
  std::vector<std::vector<unsigned>> bands;
  for (int i = 1; i < rings; ++i) {
    // Alternate bands turn by half a step, so faces come out as triangles.
    bands.push_back(latitudeRing(centre, radii, glm::radians(-90.0f + 180.0f * float(i) / float(rings)),
                                 float(i % 2) * 0.5f, sides, mix(bottom, top, float(i) / float(rings))));
  }
  const size_t n = size_t(sides);
  for (size_t k = 0; k < n; ++k) triangle(south, bands.front()[(k + 1) % n], bands.front()[k]);
  for (size_t b = 0; b + 1 < bands.size(); ++b) {
    const auto& lo = bands[b];
    const auto& hi = bands[b + 1];
    for (size_t k = 0; k < n; ++k) quad(lo[k], lo[(k + 1) % n], hi[(k + 1) % n], hi[k]);
  }
  for (size_t k = 0; k < n; ++k) triangle(north, bands.back()[k], bands.back()[(k + 1) % n]);
}

}  // namespace rillmark
