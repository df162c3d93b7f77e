#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scenes.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace rillmark;

namespace {

TEST(Tweens, ReachExactEndValuesAndCallBackOnce) {
  Engine engine;
  GameObject* o = engine.createObject("o");
  int done = 0;
  engine.tweens().moveLocal(o, {10, 0, 0}, 0.5f).onComplete([&] { ++done; });
  engine.tweens().scaleTo(o, {2, 2, 2}, 0.25f);
  engine.runFor(0.1);
  EXPECT_GT(o->localPosition().x, 0);
  EXPECT_LT(o->localPosition().x, 10);
  engine.runFor(1);
  EXPECT_EQ(o->localPosition(), vec3(10, 0, 0));
  EXPECT_EQ(o->localScale(), vec3(2, 2, 2));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(engine.tweens().count(), 0u);
}

TEST(Tweens, TurnAboutLocalAxisEndsOnTheTargetAfterOvershooting) {
  Engine engine;
  GameObject* tile = engine.createObject("tile");
  tile->setLocalEulerAngles({90, 0, 0});
  const quat target = tile->localRotation() * glm::angleAxis(glm::radians(-60.0f), vec3(0, 0, 1));
  engine.tweens().turnLocalAxis(tile, {0, 0, 1}, -60, 1);
  float maxSpring = 0;
  for (int i = 0; i <= 100; ++i) maxSpring = std::max(maxSpring, ease::spring(i / 100.0f));
  EXPECT_GT(maxSpring, 1.0f);  // the spring overshoots
  EXPECT_FLOAT_EQ(ease::spring(1), 1);
  EXPECT_FLOAT_EQ(ease::spring(0), 0);
  engine.runFor(1.05);
  EXPECT_NEAR(std::abs(glm::dot(tile->localRotation(), target)), 1, 1e-5);
}

TEST(Tweens, ANewTweenOfTheSamePropertyReplacesTheRunningOne) {
  Engine engine;
  GameObject* o = engine.createObject("o");
  int first = 0, second = 0;
  engine.tweens().moveLocal(o, {10, 0, 0}, 1).onComplete([&] { ++first; });
  engine.tweens().scaleTo(o, {3, 3, 3}, 1);  // another property: kept
  engine.runFor(0.5);
  engine.tweens().moveLocal(o, {0, 5, 0}, 0.5f).onComplete([&] { ++second; });
  engine.runFor(2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(o->localPosition(), vec3(0, 5, 0));
  EXPECT_EQ(o->localScale(), vec3(3, 3, 3));
}

TEST(Tweens, YawTurnsTheShorterWay) {
  Engine engine;
  GameObject* o = engine.createObject("o");
  o->setLocalEulerAngles({0, 350, 0});
  engine.tweens().turnYaw(o, 20, 1);
  engine.runFor(0.5);
  const float mid = o->localEulerAngles().y;
  EXPECT_TRUE(mid > 350 || mid < 20) << mid;  // through 0, not back through 180
  engine.runFor(1);
  EXPECT_NEAR(o->localEulerAngles().y, 20, 1e-3);
}

TEST(Curves, HermiteKeysOvershootUnclamped) {
  const AnimationCurve c({{0, 0, 0, 4}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(c.evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.evaluate(1), 1);
  EXPECT_GT(c.evaluate(0.7f), 1.0f);
  EXPECT_FLOAT_EQ(c.evaluate(2), 1);
  EXPECT_FLOAT_EQ(AnimationCurve::linear().evaluate(0.25f), 0.25f);
}

TEST(Tweeners, ScaleTweenWaitsItsDelayAndFollowsItsCurve) {
  Engine engine;
  GameObject* panel = engine.createObject("panel");
  auto* t = panel->addComponent<ScaleTween>();
  t->delay = 0.2f;
  t->duration = 0.4f;
  t->curve = AnimationCurve({{0, 0, 0, 4}, {1, 1, 0, 0}});
  t->resetToBeginning();
  engine.runFor(0.15);
  EXPECT_EQ(panel->localScale(), vec3(0));
  engine.runFor(0.3);  // 0.25 s into the tween: past the overshoot point
  EXPECT_GT(panel->localScale().x, 1.0f);
  engine.runFor(0.5);
  EXPECT_EQ(panel->localScale(), vec3(1));
  EXPECT_FALSE(t->enabled());
}

class Marker : public Behaviour<Marker> {
 public:
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void onDestroy() override { log->push_back(tag + " ended"); }
};

TEST(Scenes, LoadEndsTheOldSceneAndSparesSurvivors) {
  std::vector<std::string> log;  // outlives the engine, whose end still reports
  Engine engine;
  auto mark = [&](GameObject* o, std::string tag) {
    auto* m = o->addComponent<Marker>();
    m->log = &log;
    m->tag = std::move(tag);
  };
  engine.scenes().add("MenuScene", 0, [&](Engine& e) { mark(e.createObject("menu"), "menu"); });
  engine.scenes().add("PlayScene", 1, [&](Engine& e) {
    log.push_back("play built");
    mark(e.createObject("board"), "board");
  });
  ASSERT_TRUE(engine.scenes().loadNow("MenuScene"));
  GameObject* music = engine.createObject("music");
  music->dontDestroyOnLoad = true;
  mark(music, "music");

  engine.scenes().load("PlayScene");
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");  // not before the frame ends
  engine.frame(0.016f);
  EXPECT_EQ(engine.scenes().activeName(), "PlayScene");
  EXPECT_EQ(log, (std::vector<std::string>{"menu ended", "play built"}));
  EXPECT_EQ(engine.findObject("music"), music);
  EXPECT_EQ(engine.findObject("menu"), nullptr);
  engine.scenes().load(0);
  engine.frame(0.016f);
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
  EXPECT_EQ(engine.findObject("music"), music);
}

TEST(Scenes, HeldBackgroundLoadWaitsForReleaseAndLoadsOnce) {
  Engine engine;
  int built = 0;
  engine.scenes().add("MenuScene", 0, [](Engine&) {});
  engine.scenes().add("PlayScene", 1, [&](Engine&) { ++built; });
  ASSERT_TRUE(engine.scenes().loadNow("MenuScene"));
  auto op = engine.scenes().loadAsync(1);
  op->allowSceneActivation = false;
  engine.runFrames(30);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(built, 0);
  op->allowSceneActivation = true;
  engine.frame(0.016f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(built, 1);
  engine.runFrames(10);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(engine.scenes().activeName(), "PlayScene");
}

}  // namespace
