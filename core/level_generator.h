#pragma once
// Levels made from a seed and a difficulty, in the same document format as the
// built-in ones, proven on the board model: one solution on the tiles the water
// must pass, not solved at the start, enough taps per path tile, and every
// pump's water cleaned by a purifier of its colour before it reaches a sprout.
//
//   auto level = generateLevel(20261223, 5);
//   if (level) write(level->document);   // level->rating is in band 5
//
// The same seed and difficulty give the same document on every machine: the
// random source is our own and never goes through the standard distributions.
#include <cstdint>
#include <optional>
#include <string>

#include "core/board_model.h"
#include "core/solver.h"

namespace rillmark {

inline constexpr int kMinDifficulty = 1;
inline constexpr int kMaxDifficulty = 10;

// SplitMix64: small, fast and the same everywhere.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [0, n) for n >= 1 (rejection keeps it unbiased).
  int below(int n);
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }  // inclusive
  bool chance(int percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

// What the solver's effort says about a board.
struct LevelRating {
  double score = 0;     // grows with the effort a player needs
  int band = 0;         // 1..10
  int taps = 0;         // fewest taps
  int pathTiles = 0;    // tiles on the solution that need turning
  int specials = 0;     // pumps, purifiers and doors
  int sprouts = 0;
  long nodes = 0;       // branches the solver explored
};

LevelRating rateLevel(const BoardModel& m, const SearchResult& r);

struct GeneratedLevel {
  std::string document;
  LevelRating rating;
  int attempts = 0;  // boards built before this one passed
};

// nullopt only when no board passed within the attempt budget (which the
// batch test watches for).
std::optional<GeneratedLevel> generateLevel(uint64_t seed, int difficulty);

// A generated level's move limit, when it has one: the fewest taps plus this.
int moveMargin(int fewestTaps);

}  // namespace rillmark
