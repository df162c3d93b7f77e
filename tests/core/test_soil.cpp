#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/tween.h"
#include "widgets/fill_water.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

float zTurn(GameObject* o, quat before) {
  const quat d = glm::inverse(before) * o->localRotation();
  return glm::degrees(glm::angle(d));
}

// Source at 0 feeding a straight at 5 and a sprout at 10; a bend at 20 and an end tile at 24.
std::map<int, Cell> smallLevel() {
  return {{0, source(3)}, {5, pipe(Straight, 1)}, {10, sprout(0)}, {20, pipe(Bend, 0)}, {24, sprout(0)}};
}

TEST(Tap, TurnsOnceBy60DegreesAndCountsTheMove) {
  Board b(smallLevel());
  Soil& s = b.at(20);
  const quat before = s.gameObject()->localRotation();
  GameScript::rotateCount = 3;
  s.rotate();
  EXPECT_TRUE(s.isRotating);  // set in the same frame as the tap
  b.harness.run(0.3);
  s.rotate();  // a tap during the turn starts nothing
  b.harness.run(1.0);
  EXPECT_FALSE(s.isRotating);
  EXPECT_NEAR(zTurn(s.gameObject(), before), 60, 0.01);
  EXPECT_EQ(GameScript::rotateCount, 2);
  GameScript::rotateCount = 0;
  b.harness.tap(20);  // without a move limit the count stays at 0
  EXPECT_EQ(GameScript::rotateCount, 0);
}

TEST(Tap, FountainsThatGiveWaterNeverTurnButEndTilesDo) {
  Board b(smallLevel());
  const quat src = b.at(0).gameObject()->localRotation();
  b.harness.tap(0);
  EXPECT_FALSE(b.at(0).isRotating);
  EXPECT_NEAR(zTurn(b.at(0).gameObject(), src), 0, 0.01);
  const quat end = b.at(24).gameObject()->localRotation();
  b.harness.tap(24);
  EXPECT_NEAR(zTurn(b.at(24).gameObject(), end), 60, 0.01);
}

TEST(Tap, MoveLimitAndLostLevelLockTheTile) {
  Board b(smallLevel());
  GameScript::hasRotateCount = true;
  GameScript::rotateCount = 1;
  int reported = 0;
  auto board = b.at(20).onTurnFinished;
  ASSERT_TRUE(board);  // set by the board that built the tile
  b.at(20).onTurnFinished = [&](Soil& s) {
    ++reported;
    board(s);
  };
  b.harness.tap(20);
  EXPECT_EQ(GameScript::rotateCount, 0);
  EXPECT_FALSE(b.at(20).isRotating);
  EXPECT_EQ(reported, 1);
  b.harness.tap(20);  // no moves left: the turn ends uncounted and the tile stays locked
  EXPECT_TRUE(b.at(20).isRotating);
  EXPECT_EQ(GameScript::rotateCount, 0);
  EXPECT_EQ(reported, 1);
  GameScript::hasRotateCount = false;

  GameScript::isGameOver = true;
  b.harness.tap(24);
  EXPECT_TRUE(b.at(24).isRotating);
  GameScript::isGameOver = false;
}

TEST(Tap, NothingTurnsAfterCompletion) {
  Board b(smallLevel());
  b.harness.tap(5);  // the straight now joins 0 and 10... and 24 is still dry
  EXPECT_FALSE(GameScript::isComplete);
  GameScript::isComplete = true;
  const quat before = b.at(20).gameObject()->localRotation();
  b.harness.tap(20);
  EXPECT_NEAR(zTurn(b.at(20).gameObject(), before), 0, 0.01);
  GameScript::isComplete = false;
}

TEST(Tap, OnlyTheLastTappedTileIsHighlighted) {
  Board b(smallLevel());
  Soil& a = b.at(20);
  Soil& c = b.at(24);
  EXPECT_FALSE(a.G_rays->activeSelf());
  a.onPointerClick({});
  EXPECT_TRUE(a.G_rays->activeSelf());
  c.onPointerClick({});
  EXPECT_FALSE(a.G_rays->activeSelf());
  EXPECT_TRUE(c.G_rays->activeSelf());
  EXPECT_EQ(b.game().last_ob, c.G_rays);
  b.at(0).onPointerClick({});  // a source takes no highlight
  EXPECT_TRUE(c.G_rays->activeSelf());
}

TEST(Setters, DirtyWaterShowsMarksAndKeepsTheSproutDry) {
  Board b(smallLevel());
  Soil& pipeTile = b.at(20);
  pipeTile.setPolutionID(3);
  for (size_t i = 0; i < pipeTile.dirty->childCount(); ++i) EXPECT_TRUE(pipeTile.dirty->child(i)->activeSelf());
  pipeTile.setPolutionID(0);
  for (size_t i = 0; i < pipeTile.dirty->childCount(); ++i) EXPECT_FALSE(pipeTile.dirty->child(i)->activeSelf());

  Soil& end = b.at(24);
  end.setPolutionID(2);
  end.setHasWater(true);
  EXPECT_TRUE(end.sproutImg->find("dry")->activeSelf());
  EXPECT_FALSE(end.sproutImg->find("fresh")->activeSelf());
  EXPECT_TRUE(end.fountain_end->child(0)->child(0)->activeSelf());
  EXPECT_TRUE(end.fountain_end->child(1)->activeSelf());
  end.setHasWater(false);
  EXPECT_FALSE(end.fountain_end->child(1)->activeSelf());
}

TEST(FillWaterSurface, FillsOnceDrainsAtOnceAndSnaps) {
  Board b(smallLevel());
  Soil& s = b.at(20);
  auto* fill = s.inner_surface_water->getComponent<FillWater>();
  GameObject* w = s.inner_surface_water;
  s.setHasWater(true);
  EXPECT_TRUE(w->activeSelf());
  EXPECT_TRUE(fill->ismoving);
  b.harness.run(0.1);
  const vec3 mid = w->localScale();
  s.setHasWater(true);  // a second call while filling starts nothing
  b.harness.run(0.2);
  EXPECT_EQ(w->localScale(), fill->endscale);
  EXPECT_GT(mid.x, fill->Resetscale.x);
  // Dry and wet again in one frame (a tile that stays wet through an evaluation): full.
  s.setHasWater(false);
  s.setHasWater(true);
  b.harness.run(0.3);
  EXPECT_EQ(w->localScale(), fill->endscale);
  // Losing water during a fill drains it: empty in the end, the surface still shown.
  s.setHasWater(false);
  b.harness.run(0.3);
  s.setHasWater(true);
  b.harness.run(0.1);
  s.setHasWater(false);
  b.harness.run(0.5);
  EXPECT_NEAR(w->localScale().x, fill->Resetscale.x, 1e-4);
  EXPECT_TRUE(w->activeSelf());
  EXPECT_FALSE(fill->ismoving);
  EXPECT_FALSE(fill->isreset);
}

TEST(FillWaterSurface, EndObjectsRiseWheneverEnabled) {
  Engine engine;
  GameObject* o = engine.createObject("lake");
  o->setActive(false);
  auto* f = o->addComponent<FillWater>();
  f->isend = true;
  f->endPosition = {0, 5, 0};
  o->setActive(true);
  EXPECT_TRUE(f->ismoving);
  engine.runFor(0.3);
  EXPECT_EQ(o->localPosition(), vec3(0, 5, 0));
  EXPECT_FALSE(f->ismoving);
}

}  // namespace
