#include "app/play_scene.h"

#include "core/game_script.h"
#include "core/map_handler.h"
#include "core/tile_templates.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace rillmark::app {
namespace {

// The board fills the width of the portrait screen, a little above the middle
// to leave room for the buttons below it.
constexpr float kBoardScale = 0.84f;
constexpr float kBoardOffset = 30;

GameObject* worldPicture(Engine& engine, const char* name, const char* sprite, vec3 at, vec2 size) {
  GameObject* o = engine.createObject(name);
  o->setLocalPosition(at);
  o->setLocalEulerAngles({90, 0, 0});
  auto* img = o->addComponent<Image>();
  img->sprite = sprite;
  img->size = size;
  img->raycastTarget = false;
  return o;
}

}  // namespace

void buildPlayScene(Engine& engine) {
  GameObject* camObj = engine.createObject("Main Camera");
  camObj->setLocalPosition({0, 1000, 0});
  camObj->setLocalEulerAngles({90, 0, 0});
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographicSize = 480;
  cam->background = Color::rgb(46, 94, 62);

  worldPicture(engine, "background", "board-bg", {0, -20, 0}, kScreenSize);

  // The level table is rebuilt whenever the play screen starts.
  engine.createObject("MapHandler")->addComponent<MapHandler>();

  GameObject* templates = engine.createObject("SoilTemplates");
  auto soilTemplates = buildTileTemplates(templates);

  GameObject* board = engine.createObject("Board");
  board->setLocalPosition({0, 0, kBoardOffset});
  board->setLocalScale(vec3(kBoardScale));

  GameObject* controller = engine.createObject("GameScript");
  auto* game = controller->addComponent<GameScript>();
  game->soilTemplates = soilTemplates;
  game->parentObject = board;
  game->rot_move = controller->addComponent<AudioSource>();
  game->rot_sound = "tile-turn";
}

}  // namespace rillmark::app
