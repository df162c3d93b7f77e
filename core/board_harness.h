#pragma once
// A board of one level on an engine, without screens around it: for the level
// tool and the tests, which play levels by the game's own rules.
#include <functional>
#include <string>

#include "core/game_script.h"

namespace rillmark {

class Engine;
class Soil;

class BoardHarness {
 public:
  explicit BoardHarness(Engine& engine);

  // Puts the document into the table as level `level`, builds its board and
  // runs the first evaluation. False (with a reason) when the text is not JSON.
  [[nodiscard]] bool load(const std::string& text, int level = 0, std::string* error = nullptr);
  // Builds the board of whatever the table holds for `level`.
  void build(int level);
  // One tap on a cell, run until its turn has completed and been evaluated.
  void tap(int cell);
  // Lets frames pass.
  void run(double seconds);

  // Runs on every new controller before its scene starts (tests attach screen parts).
  std::function<void(GameScript&)> setup;

  GameScript& game() { return *game_; }
  Soil* soil(int cell) const;
  GameObject* board() const { return board_; }

 private:
  Engine& engine_;
  GameObject* controller_ = nullptr;
  GameObject* board_ = nullptr;
  GameObject* templates_ = nullptr;
  GameScript* game_ = nullptr;
};

}  // namespace rillmark
