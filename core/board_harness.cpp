#include "core/board_harness.h"

#include "core/map_handler.h"
#include "core/soil.h"
#include "core/tile_objects.h"
#include "platform/engine.h"
#include "platform/json.h"

namespace rillmark {

BoardHarness::BoardHarness(Engine& engine) : engine_(engine) {}

bool BoardHarness::load(const std::string& text, int level, std::string* error) {
  std::string why;
  auto doc = json::parse(text, &why);
  if (!doc) {
    if (error) *error = "not valid JSON: " + why;
    return false;
  }
  if (MapHandler::jsonMapList.size() < size_t(kLevelCount)) MapHandler::jsonMapList.resize(kLevelCount);
  MapHandler::jsonMapList[size_t(level)] = std::move(doc);
  build(level);
  return true;
}

void BoardHarness::build(int level) {
  if (controller_) engine_.destroy(controller_);
  if (board_) engine_.destroy(board_);
  if (!templates_) {
    templates_ = engine_.createObject("templates");
    buildTileTemplates(templates_);
  }
  engine_.flushDestroyed();
  board_ = engine_.createObject("board");
  controller_ = engine_.createObject("controller");
  GameScript::selectedLevel = level;
  GameScript::resetLevelState();
  game_ = controller_->addComponent<GameScript>();
  for (size_t i = 0; i < templates_->childCount(); ++i) game_->soilTemplates.push_back(templates_->child(i));
  game_->parentObject = board_;
  if (setup) setup(*game_);
  engine_.frame(1 / 60.0f);  // start: the board is built
  run(0.2);                  // the first evaluation
}

void BoardHarness::tap(int cell) {
  Soil* s = soil(cell);
  if (!s) return;
  s->rotate();
  run(s->duration + 0.05);
}

void BoardHarness::run(double seconds) { engine_.runFor(seconds, 1 / 60.0f); }

Soil* BoardHarness::soil(int cell) const { return game_ ? game_->soilAt(cell) : nullptr; }

}  // namespace rillmark
