// Models that stand on the garden's tiles or move over it: trees, decorations,
// the windmill, the fountain, the boat, coins and the survey drone.
#include <cmath>
#include <vector>

#include "app/garden_models.h"
#include "presentation/mesh_builder.h"

namespace rillmark::app::garden {
namespace {

using namespace palette;

// Repeatable values from -1 to 1: the same seed and index give the same shape on every build, and
// the props stream keeps them apart from the terrain's.
float noise(unsigned seed, unsigned i) { return garden::noise(NoiseStream::props, seed, i); }

// The yaw is applied first and the move second, so a part turns about its own origin and not about
// the model's.
mat4 at(vec3 p, float yawDegrees = 0) {
  return glm::rotate(glm::translate(mat4(1), p), glm::radians(yawDegrees), vec3(0, 1, 0));
}

// A thin stick from `from` to `to`, as a four-sided frustum.
void stick(MeshBuilder& b, vec3 from, vec3 to, float r0, float r1, Color c0, Color c1) {
  const vec3 d = to - from;
  // The two ends must differ, since the direction is divided by this length.
  const float len = glm::length(d);
  const vec3 axis = glm::cross(vec3(0, 1, 0), d / len);
  mat4 m = glm::translate(mat4(1), from);
  // The frustum grows along +y and is tilted onto d: a level stick has d.y / len = 0 and turns 90
  // degrees. For an upright one the cross product vanishes and could not be normalized, so the
  // turn is left out.
  if (glm::length(axis) > 1e-4f)
    m = glm::rotate(m, std::acos(clamp(d.y / len, -1, 1)), glm::normalize(axis));
  // This replaces the builder's transform and the reset below drops it, so a caller has to set its
  // own again after a stick.
  b.setTransform(m);
  b.frustum({0, 0, 0}, r0, r1, len, 4, c0, c1, false, 45);
  b.resetTransform();
}

}  // namespace

std::shared_ptr<Mesh> treeMesh(TreeKind kind, bool dry, unsigned seed) {
  MeshBuilder b;
  // Heights vary by up to 12% with the seed, from 0.88 to 1.12 times the base size.
  const float s = 1 + 0.12f * noise(seed, 1);
  const Color trunk = dry ? dryBark : bark;
  if (kind == TreeKind::Pine) {
    b.frustum({0, 0, 0}, 0.08f, 0.06f, 0.3f * s, 6, trunk, trunk, false);
    const Color lo = dry ? dryLeafDark : leafDark, hi = dry ? dryLeaf : leaf;
    const float shrink = dry ? 0.8f : 1.0f;
    // Each tier starts below the tip of the one under it: the first spans 0.22 to 0.77 and the
    // second starts at 0.52, so no trunk shows between them. The first also starts below the
    // trunk's top at 0.3.
    const float ys[] = {0.22f, 0.52f, 0.8f}, rs[] = {0.46f, 0.36f, 0.25f}, hs[] = {0.55f, 0.5f, 0.45f};
    // One colour a tier, lighter towards the top.
    for (int i = 0; i < 3; ++i) {
      const Color c = mix(lo, hi, float(i) / 2);
      // A turn of 25 degrees a tier is about half of a seven-sided cone's 51 degree step, so the
      // corners of neighbouring tiers do not line up.
      b.frustum({0, ys[i] * s, 0}, rs[i] * s * shrink, 0, hs[i] * s, 7, c, c, false, float(i) * 25);
    }
    return b.build();
  }
  b.frustum({0, 0, 0}, 0.09f, 0.06f, 0.55f * s, 5, trunk, trunk, false);
  if (dry) {
    // Both branches start below the trunk's top at 0.55, inside the wood, and the leaf clumps sit
    // close to their tips.
    stick(b, {0, 0.45f * s, 0}, {0.3f, 0.8f * s, 0.08f}, 0.04f, 0.015f, trunk, trunk);
    stick(b, {0, 0.5f * s, 0}, {-0.24f, 0.88f * s, -0.1f}, 0.04f, 0.015f, trunk, trunk);
    b.sphere({0.28f, 0.82f * s, 0.06f}, vec3(0.17f), 3, 5, dryLeaf, dryLeaf);
    b.sphere({-0.2f, 0.9f * s, -0.1f}, vec3(0.14f), 3, 5, dryLeafDark, dryLeafDark);
    return b.build();
  }
  b.sphere({0, 0.82f * s, 0}, vec3(0.42f, 0.38f, 0.42f) * s, 3, 7, leaf, leaf);
  b.sphere({0.16f, 1.08f * s, 0.1f}, vec3(0.26f) * s, 3, 5, leafLight, leafLight);
  b.sphere({-0.2f, 0.7f * s, -0.14f}, vec3(0.26f) * s, 3, 5, leafDark, leafDark);
  return b.build();
}

// The seed moves vertices by at most 0.035 along x and z and half that in height. The index offset
// of 99 and the seed offset of 3 give each axis its own draw.
std::shared_ptr<Mesh> rockMesh(unsigned seed) {
  MeshBuilder b;
  b.dome({0, 0, 0}, vec3(0.24f, 0.2f, 0.2f), 2, 5, stone, stone);
  b.dome({0.24f, 0, 0.12f}, vec3(0.13f, 0.1f, 0.12f), 1, 5, stoneDark, stoneDark);
  auto m = b.build();
  // Knock the shapes about a little; the base ring stays on the ground.
  for (size_t i = 0; i < m->positions.size(); ++i)
    if (m->positions[i].y > 0.01f)
      m->positions[i] += vec3(noise(seed, unsigned(i)), noise(seed, unsigned(i) + 99) * 0.5f, noise(seed + 3, unsigned(i))) * 0.035f;
  return m;
}

std::shared_ptr<Mesh> flowersMesh(unsigned seed) {
  MeshBuilder b;
  b.dome({0, 0, 0}, vec3(0.34f, 0.16f, 0.3f), 2, 7, leaf, leaf);
  const Color petals[] = {Color::rgb(255, 111, 145), Color::rgb(255, 213, 74), Color::rgb(255, 250, 240),
                          Color::rgb(181, 124, 255)};
  for (int i = 0; i < 5; ++i) {
    // Flower 0 stands in the middle; the other four are a quarter turn apart, each shifted by up
    // to 20 degrees.
    const float a = glm::radians(90.0f * float(i) + 20 * noise(seed, unsigned(i)));
    const float r = i == 0 ? 0 : 0.2f;
    // The middle flower sits higher because the dome does: 0.16 at its centre, but about 0.13 at a
    // radius of 0.2.
    const vec3 p(r * std::cos(a), i == 0 ? 0.2f : 0.13f, r * std::sin(a) * 0.9f);
    // The seed shifts the colour order: with seed 2, flower 3 takes petals[5 % 4], the second
    // colour. Five flowers share four colours, so the first and last match.
    const Color c = petals[size_t(i + int(seed)) % 4];
    b.sphere(p, vec3(0.065f, 0.045f, 0.065f), 2, 4, c, c);
  }
  return b.build();
}

std::shared_ptr<Mesh> mushroomMesh() {
  MeshBuilder b;
  const Color cap = Color::rgb(226, 72, 58), stem = Color::rgb(250, 240, 222);
  const vec3 spots[] = {{0, 0, 0}, {0.2f, 0, 0.1f}};
  const float sizes[] = {1.0f, 0.7f};
  for (int i = 0; i < 2; ++i) {
    const float k = sizes[i];
    b.frustum(spots[i], 0.05f * k, 0.04f * k, 0.16f * k, 6, stem, stem, false);
    // The cap starts at 0.15 of the scale, just under the stem's top at 0.16, so no gap opens
    // between them.
    b.dome(spots[i] + vec3(0, 0.15f * k, 0), vec3(0.15f, 0.1f, 0.15f) * k, 2, 7, cap, cap);
    b.box(spots[i] + vec3(0.04f, 0.24f, 0.02f) * k, vec3(0.035f, 0.012f, 0.035f) * k, stem, stem);
  }
  return b.build();
}

std::shared_ptr<Mesh> bushMesh(unsigned seed) {
  MeshBuilder b;
  b.dome({0, 0, 0}, vec3(0.3f, 0.26f, 0.28f), 2, 7, leaf, leaf);
  // The seed slides this dome sideways, between x = 0.17 and 0.27; the other two stay put.
  b.dome({0.22f + 0.05f * noise(seed, 1), 0, 0.1f}, vec3(0.2f, 0.2f, 0.2f), 2, 6, leafLight, leafLight);
  b.dome({-0.18f, 0, 0.14f}, vec3(0.18f, 0.16f, 0.18f), 2, 6, leafDark, leafDark);
  return b.build();
}

std::shared_ptr<Mesh> fenceMesh(float length) {
  MeshBuilder b;
  // Spacing is near 0.42 but adjusted to end exactly at the length: 2.0 gives 6 posts, 0.4 apart.
  // The minimum of two keeps the division below from being by zero. The fence runs from x = 0, not
  // from its middle.
  const int posts = std::max(2, int(std::lround(length / 0.42f)) + 1);
  const float step = length / float(posts - 1);
  for (int i = 0; i < posts; ++i) b.box({step * float(i), 0.17f, 0}, {0.07f, 0.34f, 0.07f}, scaled(wood, 1.15f), wood);
  for (float y : {0.13f, 0.26f}) b.box({length / 2, y, 0}, {length, 0.045f, 0.035f}, scaled(wood, 1.1f), scaled(wood, 0.9f));
  return b.build();
}

std::shared_ptr<Mesh> sproutMesh() {
  MeshBuilder b;
  b.frustum({0, 0, 0}, 0.03f, 0.02f, 0.3f, 4, leafDark, leaf, false);
  // Opposite tilts of 30 degrees make the outer end of each leaf droop, this one's towards +x and
  // the next one's towards -x.
  b.setTransform(glm::rotate(at({0.1f, 0.28f, 0}), glm::radians(-30.0f), vec3(0, 0, 1)));
  b.sphere({0, 0, 0}, vec3(0.13f, 0.03f, 0.07f), 2, 6, leaf, leafLight);
  b.setTransform(glm::rotate(at({-0.09f, 0.22f, 0}), glm::radians(30.0f), vec3(0, 0, 1)));
  b.sphere({0, 0, 0}, vec3(0.11f, 0.03f, 0.06f), 2, 6, leaf, leafLight);
  // Without the reset the mound of soil would take the second leaf's tilt and place.
  b.resetTransform();
  b.frustum({0, 0, 0}, 0.22f, 0.2f, 0.06f, 8, soilDeep, soil, true);
  return b.build();
}

std::shared_ptr<Mesh> windmillMesh() {
  MeshBuilder b;
  b.frustum({0, 0, 0}, 0.52f, 0.5f, 0.18f, 8, stone, stone, true, 22.5f);
  // The parts stack without gaps: 0.18 + 1.55 = 1.73, where the collar starts, and 1.73 + 0.08 =
  // 1.81, where the roof does. All share one turn of 22.5 degrees so that their eight sides line
  // up. A change of height has to be carried upwards.
  b.frustum({0, 0.18f, 0}, 0.44f, 0.3f, 1.55f, 8, cream, cream, true, 22.5f);
  b.box({0, 0.36f, 0.43f}, {0.22f, 0.36f, 0.08f}, wood, scaled(wood, 0.8f));
  const Color glass = Color::rgb(60, 110, 160);
  // The windows' z shrinks with the tower, whose radius is about 0.37 at this height and 0.33 at
  // the upper one.
  b.box({0, 0.95f, 0.37f}, {0.13f, 0.16f, 0.05f}, glass, glass);
  b.box({0, 1.35f, 0.33f}, {0.12f, 0.14f, 0.05f}, glass, glass);
  b.frustum({0, 1.73f, 0}, 0.38f, 0.36f, 0.08f, 8, wood, wood, true, 22.5f);
  b.frustum({0, 1.81f, 0}, 0.4f, 0, 0.55f, 8, roof, roof, false, 22.5f);
  b.box({0, 1.86f, 0.36f}, {0.1f, 0.1f, 0.16f}, scaled(wood, 0.9f), scaled(wood, 0.75f));
  return b.build();
}

std::shared_ptr<Mesh> sailsMesh() {
  MeshBuilder b;
  // Built along local +y for arm 0 and turned about x for the others; the
  // sails face local +x.
  for (int k = 0; k < 4; ++k) {
    b.setTransform(glm::rotate(mat4(1), glm::radians(90.0f * float(k)), vec3(1, 0, 0)));
    b.box({0.04f, 0.58f, 0}, {0.05f, 1.05f, 0.06f}, scaled(wood, 1.1f), scaled(wood, 0.85f));
    // The cloth spans z from 0.04 to 0.26, on one side of its arm; the turn puts it on the same
    // side of every arm.
    b.box({0.05f, 0.62f, 0.15f}, {0.02f, 0.8f, 0.22f}, cream, scaled(cream, 0.85f));
  }
  b.resetTransform();
  // The hub reaches 0.07 from the axis and so covers the arms' inner ends, which start at 0.055.
  b.box({0.06f, 0, 0}, {0.14f, 0.14f, 0.14f}, roof, scaled(roof, 0.8f));
  return b.build();
}

std::shared_ptr<Mesh> fountainMesh() {
  MeshBuilder b;
  // Both octagons have the same corner count and turn, so equal indices lie on one spoke and the
  // flat rim can join them pair by pair.
  const auto outer = polygon(8, 0.62f, 22.5f), inner = polygon(8, 0.5f, 22.5f);
  b.walls(outer, 0, 0.24f, stone, stone);
  std::vector<unsigned> o, i;
  for (size_t k = 0; k < 8; ++k) {
    o.push_back(b.vertex({outer[k].x, 0.24f, outer[k].y}, stone));
    i.push_back(b.vertex({inner[k].x, 0.24f, inner[k].y}, stone));
  }
  for (size_t k = 0; k < 8; ++k) b.quad(o[k], o[(k + 1) % 8], i[(k + 1) % 8], i[k]);
  b.walls(inner, 0.04f, 0.24f, stoneDark, stoneDark);
  b.fan(inner, 0.04f, scaled(waterDeep, 0.65f), scaled(waterDeep, 0.65f));
  b.frustum({0, 0.04f, 0}, 0.1f, 0.07f, 0.58f, 8, stone, stone, false, 22.5f);
  b.frustum({0, 0.6f, 0}, 0.07f, 0.27f, 0.1f, 8, stone, stone, false, 22.5f);
  b.fan(polygon(8, 0.26f, 22.5f), 0.69f, water, water);
  return b.build();
}

std::shared_ptr<Mesh> fountainPoolMesh() {
  MeshBuilder b;
  // The surface lies at height 0 of its own mesh, so its object's height sets the water level.
  // Radius and turn match the fountain's inner wall.
  b.fan(polygon(8, 0.5f, 22.5f), 0, water, water, 2);
  return b.build();
}

std::shared_ptr<Mesh> fountainJetMesh() {
  MeshBuilder b;
  const Color spray = mix(water, foam, 0.6f);
  b.frustum({0, 0.69f, 0}, 0.05f, 0, 0.42f, 5, spray, spray, false);
  for (int k = 0; k < 6; ++k) {
    const float a = glm::radians(60.0f * float(k));
    // Gives one drop a spoke: even spokes get j = 0, at radius 0.16 and height 0.98, and odd ones
    // j = 1, at 0.29 and 0.54, outside the bowl's 0.27 as if falling past it.
    for (int j = k % 2; j < 2; j += 2) {
      const float r = 0.16f + 0.13f * float(j), y = 0.98f - 0.22f * float(j * j + j);
      b.sphere({r * std::cos(a), y, r * std::sin(a)}, vec3(0.035f), 2, 4, spray, spray);
    }
  }
  return b.build();
}

std::shared_ptr<Mesh> boatMesh() {
  MeshBuilder b;
  // Bow towards +z, the heading BoatNavi turns towards.
  const std::vector<vec2> deck = {{0, 0.72f},   {0.22f, 0.45f}, {0.3f, 0.05f}, {0.27f, -0.42f},
                                  {0.2f, -0.52f}, {-0.2f, -0.52f}, {-0.27f, -0.42f}, {-0.3f, 0.05f}, {-0.22f, 0.45f}};
  // Each call adds new vertices, even at places already used, so that two rings can meet there in
  // different colours.
  auto ring = [&](float y, float kx, float kz, Color c) {
    std::vector<unsigned> r;
    for (vec2 p : deck) r.push_back(b.vertex({p.x * kx, y, p.y * kz}, c));
    return r;
  };
  // Joins corners of equal index and wraps at the end, so both rings must have the same number of
  // points in the same order.
  auto band = [&](const std::vector<unsigned>& lo, const std::vector<unsigned>& hi) {
    const size_t n = lo.size();
    for (size_t i = 0; i < n; ++i) b.quad(lo[i], lo[(i + 1) % n], hi[(i + 1) % n], hi[i]);
  };
  const Color keel = Color::rgb(176, 70, 44);
  const Color shadow{0.08f, 0.28f, 0.5f, 0.45f};
  // The shadow fades from its centre to zero alpha at the edge, and lies below the hull's bottom
  // at 0.02.
  b.fan(polygon(10, 1.0f), 0.005f, shadow, Color{shadow.r, shadow.g, shadow.b, 0});
  const auto bottom = ring(0.02f, 0.6f, 0.8f, keel);
  const auto waist = ring(0.16f, 0.95f, 0.97f, keel);
  const auto top = ring(0.3f, 1.0f, 1.0f, cream);
  band(bottom, waist);
  // Repeats the waist in cream: sharing the keel-coloured ring would blend the two colours up the
  // side instead of changing sharply.
  const auto waistLight = ring(0.16f, 0.95f, 0.97f, cream);
  band(waistLight, top);
  std::vector<vec2> inner;
  for (vec2 p : deck) inner.push_back(p * 0.86f);
  b.fan(inner, 0.26f, wood, wood);
  const auto gunwale = ring(0.3f, 1.0f, 1.0f, wood);
  std::vector<unsigned> in;
  for (vec2 p : inner) in.push_back(b.vertex({p.x, 0.26f, p.y}, wood));
  // The deck lies 0.04 below the gunwale and is narrower, so this band closes the gap as the
  // inside of the hull.
  band(in, gunwale);
  b.box({0, 0.38f, -0.24f}, {0.34f, 0.22f, 0.32f}, scaled(cream, 0.95f), cream);
  b.box({0, 0.5f, -0.24f}, {0.4f, 0.04f, 0.38f}, roof, scaled(roof, 0.8f));
  b.frustum({0, 0.26f, 0.12f}, 0.025f, 0.018f, 0.95f, 4, dryBark, wood, false, 45);
  return b.build();
}

std::shared_ptr<Mesh> sailMesh() {
  MeshBuilder b;
  const Color cloth = Color::rgb(255, 250, 236), shade = cloth;
  // The sails use the boat's own coordinates, so both meshes need the same origin. This one runs
  // aft of the mast at z = 0.12 and the next one forward; its peak at 1.18 stays below the mast's
  // top at 1.21.
  const unsigned a = b.vertex({0, 1.18f, 0.11f}, cloth), c = b.vertex({0, 0.44f, 0.11f}, shade);
  const unsigned d = b.vertex({0, 0.46f, -0.46f}, shade);
  b.triangle(a, c, d);
  const unsigned e = b.vertex({0, 1.08f, 0.14f}, cloth), f = b.vertex({0, 0.4f, 0.14f}, shade);
  const unsigned g = b.vertex({0, 0.36f, 0.66f}, cloth);
  b.triangle(e, f, g);
  return b.build();
}

std::shared_ptr<Mesh> coinMesh() {
  MeshBuilder b;
  // A flat octagon standing in the x-y plane: both sides are drawn, and a coin
  // in flight is too small for its edge to show.
  std::vector<unsigned> rim;
  for (vec2 p : polygon(8, 0.12f, 22.5f)) rim.push_back(b.vertex({p.x, p.y, 0}, gold));
  // A fan from the first corner: eight corners give six triangles.
  for (size_t k = 1; k + 1 < rim.size(); ++k) b.triangle(rim[0], rim[k], rim[k + 1]);
  return b.build();
}

std::shared_ptr<Mesh> droneMesh() {
  MeshBuilder b;
  const Color body = Color::rgb(70, 82, 96), light = Color::rgb(236, 240, 244);
  b.box({0, 0, 0}, {0.24f, 0.08f, 0.3f}, light, body, true);
  // Each bar crosses the whole body, so two make four arms, whereas the motors below need four
  // turns.
  for (int k = 0; k < 2; ++k) {
    b.setTransform(at({0, 0, 0}, 45.0f + 90.0f * float(k)));
    b.box({0, 0.02f, 0}, {0.62f, 0.03f, 0.04f}, body, body);
  }
  for (int k = 0; k < 4; ++k) {
    b.setTransform(at({0, 0, 0}, 45.0f + 90.0f * float(k)));
    b.frustum({0.3f, 0.02f, 0}, 0.04f, 0.04f, 0.05f, 4, body, body, true, 45);
  }
  b.resetTransform();
  // Hangs under the front: it reaches down to -0.085, below the body's underside at -0.04.
  b.box({0, -0.05f, 0.13f}, {0.08f, 0.07f, 0.07f}, Color::rgb(30, 34, 40), Color::rgb(30, 34, 40), true);
  return b.build();
}

// Centred on its origin so that it can spin in place. The tips reach about 0.13, and the drone's
// motors are some 0.42 apart, so rotors set on them do not touch.
std::shared_ptr<Mesh> rotorMesh() {
  MeshBuilder b;
  const Color blade = Color::rgb(40, 44, 52);
  // Two flat blades; both sides are drawn.
  for (vec2 d : {vec2(0.13f, 0.018f), vec2(0.018f, 0.13f)})
    b.quad(b.vertex({-d.x, 0, -d.y}, blade), b.vertex({d.x, 0, -d.y}, blade), b.vertex({d.x, 0, d.y}, blade),
           b.vertex({-d.x, 0, d.y}, blade));
  return b.build();
}

std::shared_ptr<Mesh> signPostMesh() {
  MeshBuilder b;
  // Centred at half its height, so that the foot stands at 0.
  b.box({0, 0.3f, 0}, {0.07f, 0.6f, 0.07f}, scaled(wood, 1.1f), wood);
  return b.build();
}

std::shared_ptr<Mesh> signBoardMesh() {
  MeshBuilder b;
  // Centred on its own origin, unlike the post, so its object has to be raised to the wanted
  // height.
  b.box({0, 0, 0}, {0.9f, 0.32f, 0.05f}, scaled(wood, 1.15f), scaled(wood, 0.95f), true);
  return b.build();
}

}  // namespace rillmark::app::garden
