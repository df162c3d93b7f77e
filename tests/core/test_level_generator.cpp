#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/level_check.h"
#include "core/level_generator.h"
#include "core/map_handler.h"
#include "core/tile_templates.h"
#include "platform/resources.h"

namespace rillmark {
namespace {

// Every player must get the same daily level: the random source may not drift.
TEST(SeededRandom, GivesTheReferenceSplitMix64Sequence) {
  SeededRandom r(1234567);
  const uint64_t expected[] = {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                               4593380528125082431ull, 16408922859458223821ull};
  for (uint64_t e : expected) EXPECT_EQ(r.next(), e);
}

TEST(SeededRandom, BelowStaysInRangeAndReachesEveryValue) {
  SeededRandom r(9);
  int seen[7] = {};
  for (int k = 0; k < 7000; ++k) {
    const int v = r.below(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    ++seen[v];
  }
  for (int n : seen) EXPECT_GT(n, 800);
}

TEST(LevelGenerator, SameSeedSameLevelOtherSeedOtherLevel) {
  for (int d : {1, 6, 10}) {
    const auto a = generateLevel(42, d), b = generateLevel(42, d), c = generateLevel(43, d);
    ASSERT_TRUE(a && b && c) << d;
    EXPECT_EQ(a->document, b->document);
    EXPECT_NE(a->document, c->document);
  }
}

// The batch test proves many seeds on the game's own board; this keeps the
// generator's own promises visible where the generator lives.
TEST(LevelGenerator, LevelsKeepTheRulesAtEveryDifficulty) {
  for (int d = kMinDifficulty; d <= kMaxDifficulty; ++d) {
    const auto level = generateLevel(uint64_t(1000 + d), d);
    ASSERT_TRUE(level) << d;
    auto doc = json::parse(level->document);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(checkLevel(*doc, tileTemplateCount()).empty()) << d;
    const BoardModel m = BoardModel::fromDocument(*doc);
    EXPECT_FALSE(m.finishes(Taps{})) << d;
    const SearchResult r = solve(m);
    ASSERT_TRUE(r.solvable && r.complete) << d;
    EXPECT_EQ(r.distinct.size(), 1u) << d;
    EXPECT_GE(r.taps * 5, scrambleBase(m, r.bestPath) * 4) << d;
    EXPECT_EQ(rateLevel(m, r).band, d);
    if (m.turn > 0) {
      EXPECT_EQ(m.turn, r.taps + moveMargin(r.taps));
    }
  }
}

TEST(LevelRating, OrdersTheBuiltInLevelsRoughlyAsTheyArePlayed) {
  double first = 0, last = 0;
  int rising = 0;
  double previous = -1;
  for (int n = 1; n <= kLevelCount; ++n) {
    auto text = resources::load("Level/lv1_" + std::to_string(n));
    ASSERT_TRUE(text);
    const BoardModel m = BoardModel::fromDocument(*json::parse(*text));
    const double score = rateLevel(m, solve(m)).score;
    if (n <= 5) first += score;
    if (n > 25) last += score;
    rising += score >= previous;
    previous = score;
  }
  EXPECT_GT(last, first * 2);
  EXPECT_GE(rising, 18);  // of 29 steps, most go up
}

}  // namespace
}  // namespace rillmark
