// 3D hex tiles: the counted press-turn with its move limit and lock, and the
// click-turned yaw tile. Presses go through the UI event layer and the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_script.h"
#include "input_driver.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "presentation/hexa_mover.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// Turn of a tile about its own z axis since `before`, in degrees, signed.
float zTurn(GameObject* o, quat before) {
  const quat d = glm::inverse(before) * o->rotation();
  const float a = glm::degrees(glm::angle(d));
  return glm::dot(glm::axis(d), vec3(0, 0, 1)) < 0 ? -a : a;
}

// A camera looking down on tiles that lie like board tiles (local z vertical).
struct Table : ::testing::Test {
  Engine engine;
  InputDriver input{engine};

  void SetUp() override {
    GameScript::resetLevelState();
    HexaMover::rotated = 0;
    GameObject* cam = engine.createObject("camera");
    cam->setLocalPosition({0, 20, 0});
    cam->setLocalEulerAngles({90, 0, 0});
    auto* c = cam->addComponent<Camera>();
    c->orthographic = false;
  }
  void TearDown() override {
    GameScript::resetLevelState();
  }

  HexaMover* tile(vec3 at, int soilID, bool isEnd = false) {
    GameObject* o = engine.createObject("tile");
    o->setLocalPosition(at);
    o->setLocalEulerAngles({90, 0, 0});
    auto* box = o->addComponent<BoxCollider>();
    box->size = {1.8f, 1.6f, 0.5f};
    auto* h = o->addComponent<HexaMover>();
    h->soilID = soilID;
    h->isEnd = isEnd;
    o->addComponent<HexaPointer>();
    return h;
  }
  vec2 screenOf(GameObject* o) { return *input.screenOf(o->position()); }
  // Pointer onto the tile, press and release there.
  void tap(HexaMover* h) {
    input.point(screenOf(h->gameObject()));
    input.click(screenOf(h->gameObject()));
  }
  void finishTurn() { input.frame(30); }
};

TEST_F(Table, APressTurnsTheTileSixtyDegreesOverTwentyFiveFramesAndCountsIt) {
  HexaMover* h = tile({0, 0, 0}, 3);
  input.frame();
  EXPECT_FALSE(h->enabled());  // off until the pointer is over it
  GameObject* o = h->gameObject();
  const quat before = o->rotation();
  input.point(screenOf(o));
  EXPECT_TRUE(h->enabled());
  input.press(screenOf(o));  // frame 1 of the turn runs in this frame
  EXPECT_TRUE(h->isRotating);
  input.release();
  input.frame(23);  // 25 blended frames in all
  EXPECT_TRUE(h->isRotating);
  EXPECT_LT(std::abs(zTurn(o, before)), 60);
  input.frame();
  EXPECT_FALSE(h->isRotating);
  EXPECT_NEAR(zTurn(o, before), -60, 1e-3);
  EXPECT_EQ(HexaMover::rotated, 1);
  // About the tile's own z axis: that axis has not moved.
  EXPECT_LT(glm::distance(o->rotation() * vec3(0, 0, 1), before * vec3(0, 0, 1)), 1e-4f);
}

TEST_F(Table, TilesThatCannotTurnIgnorePressesButEndTilesAlwaysTurn) {
  HexaMover* fixed = tile({-3, 0, 0}, 0);
  HexaMover* end = tile({3, 0, 0}, 0, true);
  input.frame();
  const quat a = fixed->gameObject()->rotation(), b = end->gameObject()->rotation();
  tap(fixed);
  tap(end);
  finishTurn();
  EXPECT_NEAR(zTurn(fixed->gameObject(), a), 0, 1e-4);
  EXPECT_FALSE(fixed->isRotating);
  EXPECT_NEAR(zTurn(end->gameObject(), b), -60, 1e-3);
  EXPECT_EQ(HexaMover::rotated, 1);
}

TEST_F(Table, PressesDuringATurnStartNothing) {
  HexaMover* h = tile({0, 0, 0}, 2);
  input.frame();
  const quat before = h->gameObject()->rotation();
  tap(h);
  input.frame(5);
  tap(h);
  h->rotate();
  finishTurn();
  EXPECT_NEAR(zTurn(h->gameObject(), before), -60, 1e-3);
  EXPECT_EQ(HexaMover::rotated, 1);
}

TEST_F(Table, PressesOnlyCountWhileThePointerIsOverTheTile) {
  HexaMover* h = tile({0, 0, 0}, 2);
  input.frame();
  h->pointerPressed();  // as if pressed without the pointer ever entering
  finishTurn();
  EXPECT_FALSE(h->isRotating);
  EXPECT_EQ(HexaMover::rotated, 0);
}

TEST_F(Table, TheMoveLimitCountsAndThenLocksTheTile) {
  struct Case {
    bool limited, gameOver;
    int movesLeft;
    int movesLeftAfter, rotatedAfter;
    bool locked;
  } cases[] = {
      {true, false, 1, 0, 1, false},   // the last move
      {true, false, 0, 0, 0, true},    // none left: turns, not counted, locked
      {false, false, 0, 0, 1, false},  // no limit: stays at 0 and counts
      {false, false, 4, 3, 1, false},
      {true, true, 5, 5, 0, true},     // lost level
  };
  for (const Case& c : cases) {
    GameScript::hasRotateCount = c.limited;
    GameScript::isGameOver = c.gameOver;
    GameScript::rotateCount = c.movesLeft;
    HexaMover::rotated = 0;
    HexaMover* h = tile({0, 0, 0}, 4);
    input.frame();
    const quat before = h->gameObject()->rotation();
    tap(h);
    finishTurn();
    EXPECT_EQ(GameScript::rotateCount, c.movesLeftAfter);
    EXPECT_EQ(HexaMover::rotated, c.rotatedAfter);
    EXPECT_EQ(h->isRotating, c.locked);
    EXPECT_NEAR(zTurn(h->gameObject(), before), -60, 1e-3);  // the turn itself always completes
    // A locked tile refuses every later press.
    const quat after = h->gameObject()->rotation();
    tap(h);
    finishTurn();
    EXPECT_NEAR(zTurn(h->gameObject(), after), c.locked ? 0 : -60, 1e-3);
    engine.destroy(h->gameObject());
    input.frame();
  }
}

TEST_F(Table, LeavingPutsTheTileBackAtRestEvenInTheMiddleOfATurn) {
  HexaMover* h = tile({0, 0, 0}, 2);
  input.frame();
  GameObject* o = h->gameObject();
  const vec3 rest = o->localPosition();
  const quat before = o->rotation();
  input.point(screenOf(o));
  EXPECT_GT(o->localPosition().y, rest.y);  // lifted while pointed at
  input.press(screenOf(o));
  input.release();
  input.frame(5);
  input.point({5, 5});  // off the tile
  EXPECT_EQ(o->localPosition(), rest);
  EXPECT_FALSE(h->enabled());
  finishTurn();
  EXPECT_NEAR(zTurn(o, before), -60, 1e-3);
  EXPECT_EQ(HexaMover::rotated, 1);
}

struct Yaw : Table {
  GameObject* block(const char* name, vec3 at) {
    GameObject* o = engine.createObject(name);
    o->setLocalPosition(at);
    o->createChild("model")->addComponent<BoxCollider>()->size = {1.5f, 0.5f, 1.5f};
    return o;
  }
};

TEST_F(Yaw, AClickOnTheObjectTurnsItAndSixTurnsBringItBack) {
  GameObject* turned = block("turned", {0, 0, 0});
  GameObject* other = block("other", {3, 0, 0});
  auto* m = turned->addComponent<mover>();
  input.frame();
  const vec2 here = screenOf(turned), there = screenOf(other);
  input.click(there);
  input.frame(30);
  EXPECT_NEAR(turned->localEulerAngles().y, 0, 1e-3);
  input.click(here);
  EXPECT_TRUE(engine.tweens().isTweening(turned, TweenProperty::Rotation));
  input.frame(30);  // 0.25 s is 15 frames
  EXPECT_NEAR(turned->localEulerAngles().y, m->fixedAngle, 1e-3);
  for (int i = 0; i < 5; ++i) {
    input.click(here);
    input.frame(30);
  }
  EXPECT_NEAR(deltaAngle(0, turned->localEulerAngles().y), 0, 1e-3);
}

TEST_F(Yaw, AClickDuringATurnStartsAgainFromWhereItIs) {
  GameObject* turned = block("turned", {0, 0, 0});
  turned->addComponent<mover>();
  input.frame();
  const vec2 here = screenOf(turned);
  input.click(here);
  input.frame(3);
  const float midway = turned->localEulerAngles().y;
  ASSERT_GT(midway, 1);
  ASSERT_LT(midway, 59);
  input.click(here);
  input.frame(30);
  EXPECT_NEAR(turned->localEulerAngles().y, std::fmod(midway + 60, 360.0f), 1e-2);
  EXPECT_GT(std::abs(std::fmod(turned->localEulerAngles().y, 60.0f)), 0.5f);  // between the steps
}

}  // namespace
