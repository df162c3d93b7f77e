#include "app/game_scenes.h"

#include <cstdlib>

#include "app/demo_scene.h"
#include "app/garden_scene.h"
#include "app/intro_scene.h"
#include "app/level_scene.h"
#include "app/menu_scene.h"
#include "app/play_scene.h"
#include "app/section_scene.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "screens/button_focus.h"
#include "screens/constant.h"

namespace rillmark::app {

namespace {
// Screens of buttons take Tab, Enter and Esc; the play screen has keys of its own.
void withButtonKeys(Engine& e, void (*build)(Engine&)) {
  build(e);
  e.createObject("ButtonFocus")->addComponent<ButtonFocus>();
}
}  // namespace

void registerScenes(Engine& engine) {
  engine.scenes().add("DemoScene", 0, [](Engine& e) { buildDemoScene(e); });
  engine.scenes().add("IntroScene", 1, [](Engine& e) { withButtonKeys(e, buildIntroScene); });
  engine.scenes().add("MenuScene", 2, [](Engine& e) { withButtonKeys(e, buildMenuScene); });
  engine.scenes().add("SectionScene", 3, [](Engine& e) { withButtonKeys(e, buildSectionScene); });
  engine.scenes().add("PlayScene", 4, [](Engine& e) { buildPlayScene(e); });
  engine.scenes().add("LevelScene", 5, [](Engine& e) { withButtonKeys(e, buildLevelScene); });
  engine.scenes().add("GardenScene", 6, [](Engine& e) { withButtonKeys(e, buildGardenScene); });
}

std::string firstScene() { return Prefs::getInt(Constant::INTRO_SCENE_PLAYED, 0) == 1 ? "MenuScene" : "IntroScene"; }

std::string contentDir() {
  if (const char* env = std::getenv("RILLMARK_CONTENT_DIR"); env && *env) return env;
  return RILLMARK_CONTENT_DIR;
}

}  // namespace rillmark::app
