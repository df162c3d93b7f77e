#pragma once
// Exhaustive search for the orientations that finish a board, the fewest taps
// that reach one, and how many different solutions the player could find.
//
//   SearchResult r = solve(BoardModel::fromDocument(doc));
//   if (r.solvable) { r.taps; r.best; model.orientation(cell, r.best); }
//
// A complete search is a proof: with r.complete and !r.solvable no layout
// finishes the board. Deterministic: the same board gives the same answer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/board_model.h"

namespace rillmark {

struct SearchLimits {
  long maxNodes = 20'000'000;
  size_t maxDistinct = 1000;
  // What is already known of every solution whose tiles are all needed (from
  // sound reasoning): tiles none of them uses, and the taps a used tile may
  // have (bit k: k taps; 0 leaves the tile open).
  uint64_t unused = 0;
  std::array<uint8_t, kCellCount> orientations{};
};

struct SearchResult {
  bool solvable = false;
  bool complete = true;    // false: a limit cut the search short
  std::string error;       // why the board cannot be searched
  int taps = 0;            // fewest taps
  Taps best{};             // taps per cell of one fewest-taps solution
  uint64_t bestPath = 0;   // cells on that solution's ways from sources to sprouts
  // Each way of turning the tiles water must pass through, with no tile to spare
  // (tiles off those ways keep their starting orientation).
  struct Found {
    Taps taps;
    uint64_t path;
  };
  std::vector<Found> distinct;
  bool distinctCapped = false;
  long nodes = 0;
  long leaves = 0;
  // Configurations connected as pipes whose water the six sweeps of a turn
  // evaluation do not carry to every sprout.
  long sweepCut = 0;
};

SearchResult solve(const BoardModel& m, const SearchLimits& limits = {});
// The fewest taps that finish the board, or nullopt when none do (or the
// board cannot be searched).
std::optional<int> fewestTaps(const BoardModel& m);

// Turnable tiles among these cells whose shape has more than one orientation.
int scrambleBase(const BoardModel& m, uint64_t path);

}  // namespace rillmark
