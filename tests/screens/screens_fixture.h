/*
 * Every test gets a new engine, a folder of its own and a store opened in that folder, with the
 * scenes registered but none loaded. A test writes its keys or data files first, then calls
 * open(), because a scene reads them while it starts. From there it moves time with step() and
 * reaches objects by slash-separated paths, both to press buttons and to read results. Tear-down
 * closes the store before its folder is deleted.
 */
#pragma once
// The real scenes of the game on the headless engine, with a fresh store and
// data folder per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/game_scenes.h"
#include "core/game_script.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "screens/level_script.h"
#include "screens/music_player.h"

namespace rillmark::testing {

class ScreensTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  Engine engine;

  void SetUp() override {
    // Process id plus test name keeps tests that run in parallel out of each other's folders.
    dir = std::filesystem::temp_directory_path() /
          ("rillmark-screens-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    files::setPersistentDataPath(dir.string());
    Prefs::open((dir / "prefs.json").string());
    // These statics outlive the engine member, so a value left by one test would otherwise reach
    // the next.
    LevelScript::sectionID = 0;
    GameScript::selectedLevel = 0;
    MusicPlayer::Instance = nullptr;
    app::registerScenes(engine);
  }
  void TearDown() override {
    Prefs::close();
    files::setPersistentDataPath("");
    std::filesystem::remove_all(dir);
  }

  // A failed ASSERT here returns from this helper only; the calling test carries on.
  void open(const std::string& scene) {
    ASSERT_TRUE(engine.scenes().loadNow(scene));
    engine.runFrames(1);
  }
  void step(double seconds) { engine.runFor(seconds); }

  // "Canvas/menu_panel/play" looks up "Canvas", then "menu_panel/play" below it. A path without a
  // slash has to return early: npos + 1 wraps to 0, and the whole path would be searched for under
  // its own object.
  GameObject* find(const std::string& path) {
    const auto slash = path.find('/');
    GameObject* top = engine.findObject(path.substr(0, slash));
    if (!top || slash == std::string::npos) return top;
    return top->find(path.substr(slash + 1));
  }
  template <class T>
  T* component(const std::string& path) {
    GameObject* o = find(path);
    return o ? o->getComponent<T>() : nullptr;
  }
  // A player's click on a button of the scene.
  void click(const std::string& path) {
    Button* b = component<Button>(path);
    ASSERT_NE(b, nullptr) << path;
    b->click();
  }
  int plays(const std::string& clip) {
    const auto& p = engine.audio().played();
    return int(std::count(p.begin(), p.end(), clip));
  }
  void writeData(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  }
};

}  // namespace rillmark::testing
