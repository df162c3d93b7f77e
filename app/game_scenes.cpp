#include "app/game_scenes.h"

#include <cstdlib>

#include "app/demo_scene.h"
#include "app/play_scene.h"
#include "platform/engine.h"
#include "platform/scenes.h"

namespace rillmark::app {

void registerScenes(Engine& engine) {
  engine.scenes().add("DemoScene", 0, [](Engine& e) { buildDemoScene(e); });
  engine.scenes().add("PlayScene", 4, [](Engine& e) { buildPlayScene(e); });
}

std::string firstScene() { return "DemoScene"; }

std::string contentDir() {
  if (const char* env = std::getenv("RILLMARK_CONTENT_DIR"); env && *env) return env;
  return RILLMARK_CONTENT_DIR;
}

}  // namespace rillmark::app
