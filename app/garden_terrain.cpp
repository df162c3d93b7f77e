// Terrain models of the garden: tiles, pipes, the lake bed and water, the
// shallows round the island and the far sky.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/garden_models.h"
#include "presentation/mesh_builder.h"

namespace rillmark::app::garden {
namespace {

using namespace palette;

float noise(unsigned seed, unsigned i) { return garden::noise(NoiseStream::terrain, seed, i); }

vec2 dir(float degrees) { return {std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees))}; }

struct Look {
  Color top, rim, wallTop, wallBottom, turf;
  bool hasTurf;
};

Look lookOf(Ground g, float vary) {
  const float k = 1 + 0.05f * vary;
  if (g == Ground::Soil)
    return {scaled(Color::rgb(231, 189, 126), k), scaled(grassRim, k), soil, soilDeep, scaled(turf, k), true};
  if (g == Ground::Sand) return {scaled(sand, k), scaled(mix(sand, sandWall, 0.5f), k), sandWall, scaled(sandWall, 0.78f), {}, false};
  return {scaled(grass, k), scaled(grassRim, k), soil, soilDeep, scaled(turf, k), true};
}

}  // namespace

std::shared_ptr<Mesh> tileMesh(Ground ground, float top, const std::array<float, 6>& floors, unsigned seed) {
  MeshBuilder b;
  const Look look = lookOf(ground, noise(seed, 0));
  const auto outer = hexagon(1.0f);
  const auto inner = hexagon(0.86f);
  const float rimDrop = 0.06f, turfDepth = 0.08f;
  const float wallTop = top - rimDrop;
  for (int k = 0; k < 6; ++k) {
    const float floor = std::max(0.0f, floors[size_t(k)]);
    if (floor >= wallTop - 1e-4f) continue;
    const vec2 a = outer[size_t(k)], c = outer[size_t((k + 1) % 6)];
    auto band = [&](float y0, float y1, Color c0, Color c1) {
      if (y1 <= y0) return;
      const unsigned v0 = b.vertex({a.x, y0, a.y}, c0), v1 = b.vertex({c.x, y0, c.y}, c0);
      const unsigned v2 = b.vertex({c.x, y1, c.y}, c1), v3 = b.vertex({a.x, y1, a.y}, c1);
      b.quad(v0, v1, v2, v3);
    };
    const float earthTop = look.hasTurf ? wallTop - turfDepth : wallTop;
    band(floor, earthTop, look.wallTop, look.wallTop);
    if (look.hasTurf) band(std::max(floor, earthTop), wallTop, look.turf, look.turf);
  }
  // A sloped rim round the top, so neighbouring tiles read as separate pieces.
  std::vector<unsigned> lo, hi;
  for (int k = 0; k < 6; ++k) {
    lo.push_back(b.vertex({outer[size_t(k)].x, wallTop, outer[size_t(k)].y}, look.rim));
    hi.push_back(b.vertex({inner[size_t(k)].x, top, inner[size_t(k)].y}, look.rim));
  }
  for (size_t k = 0; k < 6; ++k) b.quad(lo[k], lo[(k + 1) % 6], hi[(k + 1) % 6], hi[k]);
  // The top shares the rim's inner corners; one colour, so it fills fast.
  const unsigned centre = b.vertex({0, top, 0}, look.top);
  std::vector<unsigned> edge;
  for (int k = 0; k < 6; ++k) edge.push_back(b.vertex({inner[size_t(k)].x, top, inner[size_t(k)].y}, look.top));
  for (size_t k = 0; k < 6; ++k) b.triangle(centre, edge[k], edge[(k + 1) % 6]);
  return b.build();
}

std::shared_ptr<Mesh> pipeMesh(const std::vector<int>& edges, bool hub) {
  MeshBuilder b;
  const float y = 0.075f, h = 0.13f, w = 0.26f;
  for (int e : edges) {
    const float angle = 30.0f + 60.0f * float(e);
    b.setTransform(glm::rotate(mat4(1), glm::radians(-angle), vec3(0, 1, 0)));
    b.box({0.51f, y, 0}, {0.66f, h, w}, copper, copperDark);
    // The water channel along the top: a strip just above it, centred on it,
    // so that it is always the nearer of the two seen from above.
    const float top = y + h / 2 + 0.006f;
    const unsigned a0 = b.vertex({0.2f, top, -0.06f}, water), a1 = b.vertex({0.84f, top, -0.06f}, water);
    const unsigned a2 = b.vertex({0.84f, top, 0.06f}, water), a3 = b.vertex({0.2f, top, 0.06f}, water);
    b.quad(a0, a1, a2, a3);
  }
  b.resetTransform();
  if (hub) {
    b.frustum({0, 0, 0}, 0.26f, 0.24f, 0.16f, 8, copper, copper, false, 22.5f);
    b.fan(polygon(8, 0.24f, 22.5f), 0.16f, water, water);
  }
  return b.build();
}

std::shared_ptr<Mesh> springMesh() {
  MeshBuilder b;
  b.dome({0, 0, 0}, vec3(0.17f, 0.12f, 0.17f), 2, 8, mix(water, foam, 0.3f), mix(water, foam, 0.3f));
  return b.build();
}

namespace {
// Radii of the bed's rings, as fractions of the bowl, from the rim inwards.
constexpr float kBedRings[] = {1.0f, 0.72f, 0.45f, 0.2f, 0.0f};
const Color kBedShades[] = {mix(sand, grassRim, 0.35f), sandWall, mix(sandWall, soilDeep, 0.5f),
                            scaled(soilDeep, 0.9f), scaled(soilDeep, 0.85f)};

Color bedShade(float f) {
  for (size_t i = 0; i + 1 < std::size(kBedRings); ++i)
    if (f >= kBedRings[i + 1])
      return mix(kBedShades[i + 1], kBedShades[i], (f - kBedRings[i + 1]) / (kBedRings[i] - kBedRings[i + 1]));
  return kBedShades[std::size(kBedShades) - 1];
}
}  // namespace

float LakeShape::bedHeight(float r) const {
  // Straight between the rings along every spoke, exactly as the mesh is.
  auto curve = [&](float f) { return bottom + (shore - 0.04f - bottom) * f * f; };
  const float f = clamp01(r / bowlRadius);
  for (size_t i = 0; i + 1 < std::size(kBedRings); ++i) {
    const float a = kBedRings[i + 1], b = kBedRings[i];
    if (f >= a) return lerp(curve(a), curve(b), (f - a) / (b - a));
  }
  return bottom;
}

float LakeShape::radiusAt(float h) const {
  // The bed rises outwards, so the meeting point is found by halving.
  float lo = 0, hi = bowlRadius;
  for (int i = 0; i < 24; ++i) {
    const float mid = (lo + hi) / 2;
    (bedHeight(mid) < h ? lo : hi) = mid;
  }
  return lo;
}

LakeShape lakeShape(float shore, float bottom, float bowlRadius) {
  LakeShape lake{shore, bottom, bowlRadius, {}};
  // The boundary of the centre cell and its six neighbours: every cell corner
  // at least two radii out.
  const auto corners = hexagon(1.0f);
  for (int j = -1; j < 6; ++j) {
    const vec2 c = j < 0 ? vec2(0, 0) : dir(30.0f + 60.0f * float(j)) * std::sqrt(3.0f);
    for (vec2 k : corners) {
      const vec2 p = c + k;
      if (glm::length(p) < 1.95f) continue;
      if (std::none_of(lake.outline.begin(), lake.outline.end(), [&](vec2 q) { return glm::distance(p, q) < 1e-3f; }))
        lake.outline.push_back(p);
    }
  }
  std::sort(lake.outline.begin(), lake.outline.end(),
            [](vec2 a, vec2 c) { return std::atan2(a.y, a.x) < std::atan2(c.y, c.x); });
  return lake;
}

std::shared_ptr<Mesh> lakeBedMesh(const LakeShape& lake, float waterRadius) {
  MeshBuilder b;
  const auto& outline = lake.outline;
  const size_t n = outline.size();
  // Rings from the cells' outline inwards; each band between two rings has one
  // colour, with vertices of its own.
  std::vector<std::vector<vec3>> rings;
  rings.emplace_back();
  for (vec2 p : outline) rings.back().push_back({p.x, lake.shore, p.y});
  auto ringAt = [&](float r, float y) {
    std::vector<vec3> ring;
    for (vec2 p : outline) {
      const vec2 q = glm::normalize(p) * r;
      ring.push_back({q.x, y, q.y});
    }
    return ring;
  };
  std::vector<Color> bands = {grass};
  rings.push_back(ringAt(lake.bowlRadius * 1.04f, lake.shore));
  for (size_t ring = 0; ring + 1 < std::size(kBedRings); ++ring) {
    const float r = lake.bowlRadius * kBedRings[ring];
    if (r <= waterRadius) break;
    bands.push_back(kBedShades[ring]);
    rings.push_back(ringAt(r, lake.bedHeight(r)));
  }
  const float inner = std::max(waterRadius, 0.0f);
  bands.push_back(bedShade((inner + lake.bowlRadius * 0.1f) / lake.bowlRadius));
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    std::vector<unsigned> a, c;
    for (size_t i = 0; i < n; ++i) {
      a.push_back(b.vertex(rings[k][i], bands[k]));
      c.push_back(b.vertex(rings[k + 1][i], bands[k]));
    }
    for (size_t i = 0; i < n; ++i) b.quad(a[i], a[(i + 1) % n], c[(i + 1) % n], c[i]);
  }
  // The last band reaches the water's edge, or the middle of a dry bed.
  std::vector<unsigned> last;
  for (const vec3& p : rings.back()) last.push_back(b.vertex(p, bands.back()));
  if (inner > 0) {
    std::vector<unsigned> edge;
    for (const vec3& p : ringAt(inner, lake.bedHeight(inner))) edge.push_back(b.vertex(p, bands.back()));
    for (size_t i = 0; i < n; ++i) b.quad(last[i], last[(i + 1) % n], edge[(i + 1) % n], edge[i]);
  } else {
    const unsigned c = b.vertex({0, lake.bottom, 0}, bands.back());
    for (size_t i = 0; i < n; ++i) b.triangle(last[i], last[(i + 1) % n], c);
  }
  return b.build();
}

std::shared_ptr<Mesh> lakeWaterMesh(const LakeShape& lake, float waterRadius, float h) {
  MeshBuilder b;
  std::vector<vec2> edge;
  for (vec2 p : lake.outline) edge.push_back(glm::normalize(p) * waterRadius);
  // Darker where the lake is deep, light at the shallow edge.
  const float depth = clamp01((h - lake.bottom) / (lake.shore - lake.bottom));
  b.fan(edge, h, mix(water, waterDeep, depth), mix(water, foam, 0.45f), 3);
  return b.buildFacetted();
}

std::shared_ptr<Mesh> shallowsMesh(const std::vector<vec2>& cells, float inner, float outer) {
  MeshBuilder b;
  const auto corners = hexagon(1.0f);
  // Neighbouring cells of one colour share their corners.
  std::vector<std::pair<vec3, unsigned>> made;
  auto corner = [&](vec2 p, Color c) {
    const vec3 at(p.x, 0, p.y);
    for (auto& [q, i] : made)
      if (glm::distance(q, at) < 1e-3f && b.colour(i) == c) return i;
    made.emplace_back(at, b.vertex(at, c));
    return made.back().second;
  };
  for (vec2 c : cells) {
    // One colour a ring of cells: lighter near the island, the open sea's at the far edge.
    const float t = clamp01((outer - glm::length(c) - 0.5f) / (outer - inner));
    const float step = std::round(t * 3) / 3;
    const Color colour = mix(sea, mix(shallows, foam, 0.3f * step * step), step);
    unsigned v[6];
    for (size_t k = 0; k < 6; ++k) v[k] = corner(c + corners[k], colour);
    // Four triangles a cell: flat water has nothing to sort against.
    b.triangle(v[0], v[1], v[2]);
    b.quad(v[0], v[2], v[3], v[5]);
    b.triangle(v[3], v[4], v[5]);
  }
  return b.build();
}

std::shared_ptr<Mesh> skyMesh() {
  MeshBuilder b;
  const float heights[] = {0, 24, 300};
  for (int i = 0; i < 2; ++i) {
    const Color c = mix(haze, sky, 0.3f + 0.7f * float(i));
    b.frustum({0, heights[i], 0}, 400, 400, heights[i + 1] - heights[i], 12, c, c, false);
  }
  return b.build();
}

float noise(NoiseStream stream, unsigned seed, unsigned i) {
  struct Mix {
    unsigned seed, index, offset, firstShift;
  };
  static constexpr Mix kMix[] = {{747796405u, 2891336453u, 12345u, 16}, {2654435761u, 40503u, 977u, 15}};
  const Mix& m = kMix[int(stream)];
  unsigned h = seed * m.seed + i * m.index + m.offset;
  h ^= h >> m.firstShift;
  h *= 2246822519u;
  h ^= h >> 13;
  return float(h % 2001u) / 1000.0f - 1.0f;
}

}  // namespace rillmark::app::garden
