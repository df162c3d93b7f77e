#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/physics.h"

using namespace rillmark;

namespace {

float rotationGap(quat a, quat b) {
  // Angle between two rotations in degrees (q and -q are the same rotation).
  const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
}

TEST(Rotation, EulerAnglesReadAndSetBackGiveTheSameRotation) {
  const vec3 cases[] = {{0, 0, 0},   {30, 45, 60},  {-20, 170, -300}, {90, 0, -60},  {90, 0, -300},
                        {90, 37, 12}, {-90, 10, 80}, {89.9f, 5, 5},   {270, 0, 0},   {45, 0, 720}};
  for (vec3 e : cases) {
    const quat q = eulerToQuat(e);
    const quat back = eulerToQuat(quatToEuler(q));
    EXPECT_LT(rotationGap(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Rotation, AnglesApplyZThenXThenY) {
  // Rz(90) takes x to y; Rx(90) then takes y to z; Ry(90) takes z to x.
  const vec3 v = eulerToQuat({90, 90, 90}) * vec3(1, 0, 0);
  EXPECT_NEAR(glm::distance(v, vec3(1, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::distance(eulerToQuat({0, 0, 90}) * vec3(1, 0, 0), vec3(0, 1, 0)), 0, 1e-5);
}

TEST(Rotation, AddingToZTurnsAboutTheLocalZAxisAlsoWhenLyingFlat) {
  // A board tile lies at a pitch of 90: the singular case of this order.
  for (float x : {0.0f, 90.0f, 33.0f}) {
    for (int r = 0; r < 6; ++r) {
      const quat start = eulerToQuat({x, 15, -60.0f * float(r)});
      vec3 read = quatToEuler(start);
      read.z += -60;
      const quat viaEuler = eulerToQuat(read);
      const quat viaAxis = start * glm::angleAxis(glm::radians(-60.0f), vec3(0, 0, 1));
      EXPECT_LT(rotationGap(viaEuler, viaAxis), 0.05f) << x << " " << r;
    }
  }
}

TEST(Rotation, SixTurnsOfSixtyDegreesComeBackToTheStart) {
  Engine engine;
  GameObject* tile = engine.createObject("tile");
  tile->setLocalEulerAngles({90, 0, 0});
  const quat start = tile->rotation();
  for (int i = 0; i < 6; ++i) {
    vec3 e = tile->eulerAngles();
    e.z += -60;
    tile->setEulerAngles(e);
  }
  EXPECT_LT(rotationGap(tile->rotation(), start), 0.05f);
}

TEST(Bounds, TurnedBoxesMeetExactlyWhenTheirWorldBoxesOverlap) {
  Engine engine;
  auto makeBox = [&](vec3 pos, vec3 euler, vec3 size) {
    GameObject* o = engine.createObject("box");
    o->setLocalPosition(pos);
    o->setLocalEulerAngles(euler);
    auto* b = o->addComponent<BoxCollider>();
    b->size = size;
    return b;
  };
  BoxCollider* a = makeBox({0, 0, 0}, {0, 0, 0}, {10, 2, 2});
  // Small box of size 2: meets A when its centre is within 6 on x.
  BoxCollider* b = makeBox({6, 0, 0}, {0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(a->worldBounds().intersects(b->worldBounds()));
  b->gameObject()->setLocalPosition({6.01f, 0, 0});
  EXPECT_FALSE(a->worldBounds().intersects(b->worldBounds()));
  // A long box turned 90 about z stands upright: its world box is 2 wide, 10 high.
  BoxCollider* c = makeBox({0, 5.9f, 0}, {0, 0, 90}, {10, 2, 2});
  EXPECT_TRUE(a->worldBounds().intersects(c->worldBounds()));
  c->gameObject()->setLocalPosition({0, 6.1f, 0});
  EXPECT_FALSE(a->worldBounds().intersects(c->worldBounds()));
  // Turned 45 degrees, the world box grows to enclose the turned box.
  c->gameObject()->setLocalEulerAngles({0, 0, 45});
  const Bounds wb = c->worldBounds();
  EXPECT_NEAR(wb.size().x, (10 + 2) / std::sqrt(2.0f), 1e-3);
  // The box follows its parent's transform too.
  GameObject* parent = engine.createObject("parent");
  parent->setLocalPosition({100, 0, 0});
  b->gameObject()->setParent(parent, false);
  b->gameObject()->setLocalPosition({-94, 0, 0});
  EXPECT_TRUE(a->worldBounds().intersects(b->worldBounds()));
}

TEST(Casts, RayAndLineHitTheNearestActiveBoxWithItsDistance) {
  Engine engine;
  auto box = [&](float z, int layer) {
    GameObject* o = engine.createObject("wall");
    o->layer = layer;
    o->setLocalPosition({0, 0, z});
    o->setLocalEulerAngles({0, 45, 0});
    o->addComponent<BoxCollider>()->size = {2, 2, 2};
    return o;
  };
  GameObject* near = box(10, 0);
  GameObject* far = box(20, 1);
  auto hit = physics::raycast(engine, {0.5f, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, near);
  // The turned box shows a corner: half a unit aside, its face is half a unit behind it.
  EXPECT_NEAR(hit->distance, 10 - std::sqrt(2.0f) + 0.5f, 1e-3);
  EXPECT_EQ(physics::raycast(engine, {0, 0, 0}, {0, 0, 1}, 1e9f, 1u << 1)->object, far);
  EXPECT_FALSE(physics::raycast(engine, {0, 0, 0}, {0, 0, 1}, 5));
  EXPECT_FALSE(physics::linecast(engine, {0, 0, 0}, {0, 0, 8}));
  near->setActive(false);
  EXPECT_EQ(physics::linecast(engine, {0, 0, 0}, {0, 0, 30})->object, far);
  EXPECT_FALSE(physics::raycast(engine, {0, 0, 0}, {0, 0, -1}));
}

TEST(Casts, RaysMeetAHexPrismOnItsFacesNotOnItsBoundingBox) {
  Engine engine;
  GameObject* o = engine.createObject("tile");
  o->setLocalPosition({0, 1, 0});
  auto* hex = o->addComponent<HexCollider>();
  hex->axis = HexCollider::Y;
  hex->radius = 1;
  hex->apothem = std::sqrt(3.0f) / 2;
  hex->height = 0.5f;
  hex->center = {0, 0.25f, 0};
  const struct {
    vec3 from, dir;
    float want;  // < 0: a miss
  } cases[] = {
      {{0, 5, 0}, {0, -1, 0}, 3.5f},                  // the top face at y = 1.5
      {{3, 1.25f, 0}, {-1, 0, 0}, 2},                 // the side corner at x = 1
      {{3, 1.25f, 0.8f}, {-1, 0, 0}, 3 - (1 - 0.8f / std::sqrt(3.0f))},  // a slanted wall
      {{0.9f, 5, 0.7f}, {0, -1, 0}, -1},              // inside the box around it, outside the hexagon
      {{3, 2, 0}, {-1, 0, 0}, -1},                    // above the prism
      {{0, 5, 0}, {0, 1, 0}, -1},                     // pointing away
  };
  for (const auto& c : cases) {
    auto t = physics::intersect(*hex, c.from, c.dir);
    if (c.want < 0) {
      EXPECT_FALSE(t) << c.from.x << "," << c.from.y << "," << c.from.z;
    } else {
      ASSERT_TRUE(t) << c.from.x << "," << c.from.y << "," << c.from.z;
      EXPECT_NEAR(*t, c.want, 1e-4);
    }
  }
  // The prism turns with its object, and the cast reports it.
  o->setLocalEulerAngles({0, 30, 0});
  EXPECT_NEAR(*physics::intersect(*hex, {3, 1.25f, 0}, {-1, 0, 0}), 3 - std::sqrt(3.0f) / 2, 1e-4);
  EXPECT_EQ(physics::raycast(engine, {0, 5, 0}, {0, -1, 0})->collider, hex);
}

}  // namespace
