#pragma once
// The game's own board for one level document, built headless, for proving
// what the search found by the real rules.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/board_harness.h"
#include "platform/engine.h"
#include "rules/board_model.h"

namespace rillmark::levels {

class GameBoard {
 public:
  // A built-in level plays in its own slot of the level table, in section 1,
  // so the game arms its limits and notices as it would; a file plays as level 1.
  explicit GameBoard(int levelNumber = 0);
  // A fresh build of the document and its first evaluation. False with a
  // message when the text is not JSON.
  bool load(const std::string& text, std::string& error);
  int slot() const { return slot_; }
  // Arms the move limit the way a limited level plays: each counted turn uses one.
  void armTurnLimit(int turns);
  BoardHarness& harness() { return harness_; }
  GameScript& game() { return harness_.game(); }
  // Visible cells holding water.
  uint64_t wet() const;
  bool finished();
  // Turns tiles at once, without animation, then runs one turn evaluation on
  // the board as it stands.
  void turnAndEvaluate(const Taps& taps);

 private:
  Engine engine_;
  BoardHarness harness_{engine_};
  int slot_ = 0;
};

// Taps as the player makes them: cell by cell, in cell order.
std::vector<int> tapOrder(const Taps& taps);

}  // namespace rillmark::levels
