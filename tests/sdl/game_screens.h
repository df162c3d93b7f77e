#pragma once
// The game's own screens on an engine, from a scratch data folder, starting
// at the first level of the first section.
#include <gtest/gtest.h>

#include "app/game_scenes.h"
#include "core/game_script.h"
#include "frame_check.h"
#include "platform/files.h"
#include "screens/level_script.h"

namespace rillmark::test {

struct GameScreensTest : ::testing::Test {
  Scratch data;
  Engine engine;
  void SetUp() override {
    files::setPersistentDataPath(data.path().string());
    app::registerScenes(engine);
    LevelScript::sectionID = 1;
    GameScript::selectedLevel = 0;
  }
  void TearDown() override { files::setPersistentDataPath(""); }
};

}  // namespace rillmark::test
