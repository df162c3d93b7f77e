#pragma once
// The reasoning a player does without trying turns: rules on the board model,
// applied until nothing changes, that decide which tiles carry the water and
// how each of them must stand.
//
//   Deduction d = deduce(model);
//   if (d.solved) { d.taps; d.path; d.hardest; d.steps; }
//
// What it concludes holds in every solution whose tiles are all needed (the
// ones the search counts), so on a level with one solution it is that one:
// a tile in `on` carries water in it, a tile in `off` does not, and a tile that
// carries water stands in one of its `orientations`.
//
// "Clean water" takes the designer's promise that the water reaching a sprout
// has passed a purifier of its colour; a level that breaks it may be
// misjudged by that rule (the game counts dirty water as water).
#include <array>
#include <cstdint>

#include "rules/board_model.h"

namespace rillmark {

// From the plainest reasoning to the hardest; a level's rating starts from the
// hardest it needs.
enum Rule : int {
  kDeadEnd = 1,     // an orientation whose pipe ends can meet too few neighbours
  kForced,          // a tile on the way with only as many ways on as it needs
  kOnlyWay,         // following the pipes: the only way water can take to a sprout
  kCleanWater,      // the same, with dirt that must meet its purifier before a sprout
  kLookahead,       // one turn tried in the head and seen to fail
};
inline constexpr int kRuleCount = 5;
const char* ruleName(int rule);

struct DeductionLimits {
  int lookahead = 0;        // 0: reasoning alone; 1: one step of trial may be used
  bool cleanWater = true;   // false: only what the game's rules force
};

struct Deduction {
  bool solved = false;
  bool contradiction = false;  // the rules found the board has no solution
  uint64_t on = 0, off = 0;
  std::array<uint8_t, kCellCount> orientations{};  // taps still possible, as a bit set
  int hardest = 0;                                 // the highest rule that found something
  int steps = 0;                                   // facts found, one per tile and rule
  std::array<int, kRuleCount + 1> uses{};          // facts found by each rule
  int trials = 0;                                  // lookahead steps taken
  // Some conclusion rests on the clean-water promise, which the game does not
  // enforce: the solution found is the only clean one, not proven the only one.
  bool promised = false;
  Taps taps{};        // when solved: the taps of the one solution
  uint64_t path = 0;  // when solved: the tiles it uses
};

Deduction deduce(const BoardModel& m, const DeductionLimits& limits = {});

}  // namespace rillmark
