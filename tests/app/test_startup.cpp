// Starting and ending a run: where the content is looked for, and a quit
// request (a signal) ending exactly the run it meets.
#include <gtest/gtest.h>

#include "app/game_scenes.h"
#include "app/runner.h"
#include "platform/headless/headless.h"

using namespace rillmark;

TEST(ContentFolder, InstalledLayoutFirstAndAnOlderInstallNeverHidesTheBuildTree) {
  using V = std::vector<std::string>;
  const std::string install = "/usr/share/rillmark", build = "/src/build/dev";
  const struct {
    std::string exeDir;
    V want;
  } cases[] = {
      {"/usr/bin", {"/usr/bin/../share/rillmark", install, build + "/share/rillmark"}},
      {"/opt/game/bin", {"/opt/game/bin/../share/rillmark", install, build + "/share/rillmark"}},
      {build, {build + "/../share/rillmark", build + "/share/rillmark", install}},
      {build + "/tools", {build + "/tools/../share/rillmark", build + "/share/rillmark", install}},
      // A sibling folder whose name merely starts like the build folder.
      {build + "-old", {build + "-old/../share/rillmark", install, build + "/share/rillmark"}},
      {"", {install, build + "/share/rillmark"}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::contentCandidates(c.exeDir, install, build), c.want) << c.exeDir;
}

TEST(FrameLoop, AQuitAskedWhileStartingEndsThatRunAndOnlyThatRun) {
  Engine engine;
  HeadlessBackend backend;
  app::RunConfig config;
  config.frames = 5;
  app::requestQuit();  // as a SIGTERM during start-up would
  EXPECT_EQ(app::run(engine, backend, config), 0);
  EXPECT_EQ(app::run(engine, backend, config), 5);
}

namespace {

// A backend whose clock moves a frame per drawn frame and by the whole of
// every wait; it ends the run after `frames` frames, and can move the mouse.
class WaitingBackend : public HeadlessBackend {
 public:
  int frames = 0;
  int moveMouseAt = -1;
  std::vector<double> waits;
  bool pumpEvents(Input& in) override {
    if (pumped_ == moveMouseAt) in.moveMouse({10, 10});
    return pumped_++ < frames;
  }
  void render(Engine& e) override {
    HeadlessBackend::render(e);
    clock_ += 1.0 / 60.0;
  }
  double now() override { return clock_; }
  void waitForEvents(double seconds) override {
    waits.push_back(seconds);
    clock_ += seconds;
  }

 private:
  int pumped_ = 0;
  double clock_ = 0;
};

class Scenery : public Behaviour<Scenery> {
 public:
  int updates = 0;
  void update() override { ++updates; }
  bool ambient() const override { return true; }
};

class Counting : public Behaviour<Counting> {
 public:
  bool busy() const override { return true; }
};

}  // namespace

// At rest the loop waits for its next timed call instead of running frames,
// at most five seconds at a time, and the call still comes on time.
TEST(FrameLoop, AStillScreenWaitsForItsNextTimedCall) {
  Engine engine;
  GameObject* o = engine.createObject("timer");
  auto* busy = o->addComponent<Counting>();
  WaitingBackend live;
  live.frames = 12;
  app::run(engine, live, {});
  EXPECT_TRUE(live.waits.empty()) << "a busy component keeps frames coming";

  busy->setEnabled(false);
  WaitingBackend still;
  double firedAt = -1;
  busy->invoke("later", 7.5f, [&] { firedAt = still.now(); });
  still.frames = 8;
  app::run(engine, still, {});
  ASSERT_FALSE(still.waits.empty());
  for (double w : still.waits) EXPECT_LE(w, 5.0);
  EXPECT_GT(*std::max_element(still.waits.begin(), still.waits.end()), 1.0) << "a still screen wakes only when it must";
  EXPECT_GE(firedAt, 7.5);
  EXPECT_LT(firedAt, 7.5 + 0.1) << "the frame after a wait gets the time waited";
}

// Scenery moves until the player has left it alone for 3 s, then pauses
// (not updated, and the loop waits) until the next input.
TEST(FrameLoop, SceneryPausesWhenLeftAloneAndMovesAgainAtTheNextInput) {
  Engine engine;
  auto* scenery = engine.createObject("mill")->addComponent<Scenery>();
  WaitingBackend backend;
  backend.frames = 400;
  backend.moveMouseAt = 300;
  app::run(engine, backend, {});
  // 3 s of frames from the start and 100 after the mouse moved; waits between.
  EXPECT_NEAR(scenery->updates, 280, 4);
  EXPECT_FALSE(backend.waits.empty());
}
