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
