#include "app/game_scenes.h"

#include <cstdlib>
#include <filesystem>

#include "app/demo_scene.h"
#include "app/garden_scene.h"
#include "app/intro_scene.h"
#include "app/level_scene.h"
#include "app/menu_scene.h"
#include "app/play_scene.h"
#include "app/section_scene.h"
#include "core/sound_switches.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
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

void applyStoredSound(Engine& engine) { engine.audio().setListenerVolume(sound::masterOn() ? 1 : 0); }

std::string firstScene() { return Prefs::getInt(Constant::INTRO_SCENE_PLAYED, 0) == 1 ? "MenuScene" : "IntroScene"; }

std::vector<std::string> contentCandidates(const std::string& exeDir, const std::string& installDir,
                                           const std::string& buildDir) {
  std::vector<std::string> out;
  if (!exeDir.empty()) out.push_back(exeDir + "/../share/rillmark");
  const std::string buildContent = buildDir + "/share/rillmark";
  const bool inBuildTree = !exeDir.empty() && (exeDir == buildDir || exeDir.starts_with(buildDir + "/"));
  if (inBuildTree) out.push_back(buildContent);
  out.push_back(installDir);
  if (!inBuildTree) out.push_back(buildContent);
  return out;
}

std::string contentDir() {
  if (const char* env = std::getenv("RILLMARK_CONTENT_DIR"); env && *env) return env;
#ifdef RILLMARK_CONTENT_DIR
  return RILLMARK_CONTENT_DIR;  // a build with its content in one fixed place (the browser's package)
#else
  static const std::string found = [] {
    const auto places = contentCandidates(files::executableDir(), RILLMARK_INSTALL_CONTENT_DIR, RILLMARK_BUILD_DIR);
    for (const auto& p : places) {
      std::error_code ec;
      if (std::filesystem::is_directory(p + "/sprites", ec))
        return std::filesystem::path(p).lexically_normal().string();
    }
    std::string list;
    for (const auto& p : places) list += " " + p;
    log::write("no content folder found; looked in" + list);
    return std::string();
  }();
  return found;
#endif
}

}  // namespace rillmark::app
