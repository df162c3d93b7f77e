#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "rules/deduction.h"
#include "rules/level_check.h"
#include "rules/level_document.h"
#include "rules/level_generator.h"
#include "core/map_handler.h"
#include "rules/tile_templates.h"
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

int tilesOn(const BoardModel& m) {
  int n = 0;
  for (const ModelCell& c : m.cells) n += !c.hidden;
  return n;
}

// Taps from the document's orientation to the solution's, per path tile.
std::vector<int> scrambleDepths(const BoardModel& m, const Deduction& d) {
  std::vector<int> out;
  for (int i = 0; i < kCellCount; ++i)
    if ((d.path >> i & 1) && m.cells[size_t(i)].turnable && m.cells[size_t(i)].period > 1)
      out.push_back(d.taps[size_t(i)]);
  return out;
}

// The batch test proves many seeds on the game's own board; this keeps the
// generator's own promises visible where the generator lives.
TEST(LevelGenerator, LevelsKeepTheRulesAtEveryDifficulty) {
  int previousFill = 0;
  for (int d = kMinDifficulty; d <= kMaxDifficulty; ++d) {
    int leastFill = kCellCount;
    for (uint64_t seed : {1000 + uint64_t(d), uint64_t(7 * d)}) {
      const auto level = generateLevel(seed, d);
      ASSERT_TRUE(level) << d;
      auto doc = json::parse(level->document);
      ASSERT_TRUE(doc);
      EXPECT_TRUE(checkLevel(*doc, tileTemplateCount()).empty()) << d;
      const BoardModel m = BoardModel::fromDocument(*doc);
      EXPECT_FALSE(m.finishes(Taps{})) << d;
      EXPECT_EQ(m.evaluate(Taps{}) & m.ends, 0u) << d << ": a sprout is wet at the start";
      // Reasoning alone finishes it; only the hardest difficulty may try one turn in the head.
      const Deduction plain = deduce(m), trial = deduce(m, {1});
      EXPECT_TRUE(d == kMaxDifficulty ? trial.solved : plain.solved) << d;
      const SearchResult r = solve(m);
      ASSERT_TRUE(r.solvable && r.complete) << d;
      EXPECT_EQ(r.distinct.size(), 1u) << d;
      EXPECT_EQ(r.taps, level->rating.taps) << d;
      EXPECT_GE(r.taps * 5, scrambleBase(m, r.bestPath) * 4) << d;
      EXPECT_EQ(rateLevel(m, r).band, d);
      if (m.turn > 0) {
        EXPECT_EQ(m.turn, r.taps + moveMargin(r.taps));
      }
      // Every stray pipe stands beside a tile that could turn toward it.
      for (int i = 0; i < kCellCount; ++i) {
        if (m.cells[size_t(i)].hidden || (r.bestPath >> i & 1)) continue;
        bool meets = false;
        for (int e = 0; e < 6; ++e) {
          const int n = neighbour(i, e);
          if (n < 0 || m.cells[size_t(n)].hidden) continue;
          const ModelCell& c = m.cells[size_t(n)];
          meets |= c.turnable || (c.openings >> oppositeEdge(e) & 1);
        }
        EXPECT_TRUE(meets) << d << ": cell " << i << " can meet nothing";
      }
      leastFill = std::min(leastFill, tilesOn(m));
    }
    EXPECT_GE(leastFill, d == 1 ? 8 : previousFill) << d << ": the board fills up as the difficulty grows";
    previousFill = leastFill;
  }
}

// Pumps and purifiers on every level from 3, doors from 6, neither earlier.
TEST(LevelGenerator, SpecialPiecesComeInWhereTheBuiltInLevelsBringThem) {
  for (int d = kMinDifficulty; d <= kMaxDifficulty; ++d)
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      const auto level = generateLevel(seed, d);
      ASSERT_TRUE(level);
      const BoardModel m = BoardModel::fromDocument(*json::parse(level->document));
      int pumps = 0, purifiers = 0, doors = 0;
      for (const ModelCell& c : m.cells) {
        pumps += !c.hidden && c.pump;
        purifiers += !c.hidden && c.purifier;
        doors += !c.hidden && c.door;
      }
      EXPECT_EQ(pumps > 0, d >= 3) << d << " seed " << seed;
      EXPECT_EQ(purifiers > 0, d >= 3) << d << " seed " << seed;
      EXPECT_EQ(doors > 0, d >= 6) << d << " seed " << seed;
    }
}

// The first levels ask for a tap or two per tile, as the first built-in ones
// do; every path tile starts turned away from its solution.
TEST(LevelGenerator, ScrambleDepthFollowsTheDifficulty) {
  for (int d : {1, 2, 5, 9}) {
    int most = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      const auto level = generateLevel(seed, d);
      ASSERT_TRUE(level);
      const BoardModel m = BoardModel::fromDocument(*json::parse(level->document));
      const Deduction dd = deduce(m, {1});
      ASSERT_TRUE(dd.solved);
      for (int taps : scrambleDepths(m, dd)) {
        EXPECT_GE(taps, 1) << d;
        most = std::max(most, taps);
      }
    }
    if (d <= 2) {
      EXPECT_LE(most, 2) << d;
    } else {
      EXPECT_GT(most, 2) << d;
    }
  }
}

// Compact and centred, and mirrored about the middle column at some seeds.
TEST(LevelGenerator, LayoutsAreCentredAndSometimesMirrored) {
  int mirrored = 0;
  for (int d : {1, 3, 5, 8}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      const auto level = generateLevel(seed, d);
      ASSERT_TRUE(level);
      const BoardModel m = BoardModel::fromDocument(*json::parse(level->document));
      int left = kColumns, right = -1, top = kRows, bottom = -1;
      bool symmetric = true;
      for (int i = 0; i < kCellCount; ++i) {
        const int mirror = rowOf(i) * kColumns + kColumns - 1 - columnOf(i);
        symmetric &= m.cells[size_t(i)].hidden == m.cells[size_t(mirror)].hidden;
        if (m.cells[size_t(i)].hidden) continue;
        left = std::min(left, columnOf(i));
        right = std::max(right, columnOf(i));
        top = std::min(top, rowOf(i));
        bottom = std::max(bottom, rowOf(i));
      }
      mirrored += symmetric;
      EXPECT_LE(std::abs(left + right - (kColumns - 1)), 1) << d << " seed " << seed;
      EXPECT_LE(std::abs(top + bottom - (kRows - 1)), 2) << d << " seed " << seed;
      if (d == 1) {
        EXPECT_LE(right - left, 2) << "seed " << seed;
      }
    }
  }
  EXPECT_GE(mirrored, 4);
  EXPECT_LE(mirrored, 36);
}

TEST(LevelGenerator, DifficultiesAndGrowthOutsideTheirRangeAreRefused) {
  EXPECT_FALSE(generateLevel(1, 0));
  EXPECT_FALSE(generateLevel(1, kMaxDifficulty + 1));
  EXPECT_FALSE(generateLevel(1, 9, 1));
  EXPECT_FALSE(generateLevel(1, kMaxDifficulty, kMaxGrowth + 1));
  EXPECT_FALSE(generateLevel(1, kMaxDifficulty, -1));
}

// Past the hardest difficulty boards get fuller and rate above a rising floor.
TEST(LevelGenerator, GrowthPastTheHardestGivesFullerHigherRatedBoards) {
  for (uint64_t seed : {1, 2}) {
    for (int g = 0; g <= kMaxGrowth; ++g) {
      const auto level = generateLevel(seed, kMaxDifficulty, g);
      ASSERT_TRUE(level) << g;
      const BoardModel m = BoardModel::fromDocument(*json::parse(level->document));
      EXPECT_GE(tilesOn(m), 30 + g) << g;
      EXPECT_GE(level->rating.score, growthFloor(g)) << g;
      EXPECT_LE(level->rating.band, kMaxDifficulty + 1) << g;
      EXPECT_TRUE(deduce(m, {1}).solved) << g;
      EXPECT_EQ(solve(m).distinct.size(), 1u) << g;
    }
  }
}

TEST(LevelRating, BandsAreEvenAndTheTopOneIsCapped) {
  const struct {
    double score;
    int band;
  } cases[] = {{-0.5, 1}, {0, 1}, {0.999, 1}, {1.0, 2}, {4.5, 5}, {8.999, 9}, {9.0, 10}, {9.999, 10}, {10.0, 11}};
  for (const auto& c : cases) EXPECT_EQ(bandOf(c.score), c.band) << c.score;
}

TEST(LevelGenerator, MoveLimitLeavesAQuarterOfTheTapsAndAtLeastThree) {
  const struct {
    int taps, margin;
  } cases[] = {{1, 3}, {9, 3}, {10, 3}, {12, 3}, {13, 4}, {40, 10}, {70, 18}};
  for (const auto& c : cases) EXPECT_EQ(moveMargin(c.taps), c.margin) << c.taps;
}

TEST(LevelRating, OrdersTheBuiltInLevelsAsTheyArePlayed) {
  std::vector<double> scores;
  for (int n = 1; n <= kLevelCount; ++n) {
    auto text = resources::load("Level/lv1_" + std::to_string(n));
    ASSERT_TRUE(text);
    const BoardModel m = BoardModel::fromDocument(*json::parse(*text));
    const LevelRating r = rateLevel(m, solve(m));
    EXPECT_TRUE(r.reasoned) << n;
    EXPECT_LE(r.band, kMaxDifficulty) << n;
    scores.push_back(r.score);
  }
  // Spearman's rank correlation with the order (no ties among these scores).
  std::vector<int> order(scores.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return scores[size_t(a)] < scores[size_t(b)]; });
  double d2 = 0;
  for (size_t rank = 0; rank < order.size(); ++rank) d2 += std::pow(double(rank) - double(order[rank]), 2);
  const double n = double(scores.size());
  EXPECT_GT(1 - 6 * d2 / (n * (n * n - 1)), 0.88);
  EXPECT_LT(scores.front(), 1.0);
}

// A designer can take a generated level into content/levels/: it is written
// exactly as the built-in levels are.
TEST(LevelDocumentForm, BuiltInLevelsAndGeneratedOnesAreWrittenTheSameWay) {
  for (int n = 1; n <= kLevelCount; ++n) {
    auto text = resources::load("Level/lv1_" + std::to_string(n));
    ASSERT_TRUE(text);
    EXPECT_EQ(writeLevelDocument(readLevelDocument(*json::parse(*text))), *text) << n;
  }
  for (int d : {1, 7}) {
    const auto level = generateLevel(3, d);
    ASSERT_TRUE(level);
    EXPECT_EQ(writeLevelDocument(readLevelDocument(*json::parse(level->document))), level->document);
  }
}

}  // namespace
}  // namespace rillmark
