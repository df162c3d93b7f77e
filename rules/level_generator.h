#pragma once
// Levels made from a seed and a difficulty, in the same document form as the
// built-in ones, proven on the board model: solved by reasoning alone (the
// deduction; the hardest difficulty may need one step of trial), one solution
// on the tiles the water must pass, not solved at the start, no sprout wet at
// the start, enough taps per path tile, and every pump's water cleaned by a
// purifier of its colour before it reaches a sprout.
//
//   auto level = generateLevel(20261223, 5);
//   if (level) write(level->document);   // level->rating is in band 5
//
// The same seed and difficulty give the same document on every machine: the
// random source is our own and never goes through the standard distributions.
#include <cstdint>
#include <optional>
#include <string>

#include "rules/board_model.h"
#include "rules/deduction.h"
#include "rules/solver.h"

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

// What the reasoning a board needs says about it: the hardest rule, how many
// facts, how much of the board they cover, and the pieces to think about.
struct LevelRating {
  double score = 0;     // grows with the reasoning a player needs
  int band = 0;         // 1..10 for the ten difficulties; above 10 beyond the hardest
  int taps = 0;         // fewest taps
  int pathTiles = 0;    // tiles on the solution that need turning
  int specials = 0;     // pumps, purifiers and doors
  int sprouts = 0;
  long nodes = 0;       // branches the search explored
  bool reasoned = false;  // the deduction solves it (with at most one step of trial)
  int hardest = 0;      // the hardest rule it needs (core/deduction.h)
  int steps = 0;        // facts the deduction found
  int trials = 0;       // steps of trial among them
};

// Bands are kBandWidth wide: band b holds scores from (b - 1) to b.
inline constexpr double kBandWidth = 1.0;
int bandOf(double score);

// From a deduction's record; the taps and path tiles are those of its solution.
LevelRating rateLevel(const BoardModel& m, const Deduction& d);
// Runs the deduction itself (one step of trial allowed, and counted) and takes
// the taps and path tiles from the search.
LevelRating rateLevel(const BoardModel& m, const SearchResult& r);

struct GeneratedLevel {
  std::string document;
  LevelRating rating;
  int attempts = 0;  // boards built before this one passed
};

// nullopt for a difficulty outside 1..10 or a growth outside 0..kMaxGrowth
// (or above 0 below the hardest), and when no board passed within the
// attempt budget (which the batch test watches for). `growth` above 0 asks, at the hardest difficulty,
// for fuller boards with more sprouts, rated at least growthFloor(growth) and
// at most band 11: where an endless run goes once it has passed the last band.
std::optional<GeneratedLevel> generateLevel(uint64_t seed, int difficulty, int growth = 0);
inline constexpr int kMaxGrowth = 3;
inline constexpr double growthFloor(int growth) { return kMaxDifficulty - 1 + 0.25 * growth; }
// Whether a rating is what generateLevel(…, difficulty, growth) promises.
inline bool ratedFor(const LevelRating& r, int difficulty, int growth) {
  return growth == 0 ? r.band == difficulty : r.score >= growthFloor(growth) && r.band <= kMaxDifficulty + 1;
}

// A generated level's move limit, when it has one: the fewest taps plus this.
int moveMargin(int fewestTaps);

}  // namespace rillmark
