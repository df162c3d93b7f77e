#include "tools/levels/game_board.h"

#include "core/board_state.h"
#include "core/game_script.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
#include "platform/physics.h"
#include "screens/level_script.h"

namespace rillmark::levels {

GameBoard::GameBoard(int levelNumber) : slot_(levelNumber > 0 ? levelNumber - 1 : 0) {}

bool GameBoard::load(const std::string& text, std::string& error) {
  LevelScript::sectionID = 1;
  return harness_.load(text, slot_, &error);
}

void GameBoard::armTurnLimit(int turns) {
  GameScript::hasRotateCount = turns > 0;
  GameScript::rotateCount = turns > 0 ? turns : 0;
}

uint64_t GameBoard::wet() const {
  uint64_t out = 0;
  for (int i = 0; i < kCellCount; ++i)
    if (Soil* s = harness_.soil(i); s && s->gameObject()->activeSelf() && s->hasWater) out |= 1ull << i;
  return out;
}

bool GameBoard::finished() {
  return GameScript::isComplete || game().isFinish;
}

void GameBoard::turnAndEvaluate(const Taps& taps) {
  for (int i = 0; i < kCellCount; ++i)
    if (taps[size_t(i)])
      if (Soil* s = harness_.soil(i)) s->gameObject()->rotateLocal({0, 0, 1}, -60.0f * float(taps[size_t(i)]));
  game().isFinish = false;
  game().what_if();
}

std::vector<int> tapOrder(const Taps& taps) {
  std::vector<int> out;
  for (int i = 0; i < kCellCount; ++i)
    for (int k = 0; k < taps[size_t(i)]; ++k) out.push_back(i);
  return out;
}

}  // namespace rillmark::levels
