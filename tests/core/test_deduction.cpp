#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rules/deduction.h"
#include "rules/level_generator.h"
#include "core/map_handler.h"
#include "rules/solver.h"
#include "level_fixture.h"
#include "platform/resources.h"

namespace rillmark {
namespace {

BoardModel builtIn(int n) {
  auto text = resources::load("Level/lv1_" + std::to_string(n));
  return BoardModel::fromDocument(*json::parse(*text));
}

// Whatever the rules conclude must hold in the one solution the search proves.
void expectTrueOf(const BoardModel& m, const Deduction& d, const std::string& what) {
  const SearchResult r = solve(m);
  ASSERT_TRUE(r.solvable && r.complete) << what;
  ASSERT_EQ(r.distinct.size(), 1u) << what;
  const auto& truth = r.distinct.front();
  EXPECT_FALSE(d.contradiction) << what;
  EXPECT_EQ(d.on & ~truth.path, 0u) << what << ": a tile said to carry water does not";
  EXPECT_EQ(d.off & truth.path, 0u) << what << ": a tile said to stay dry carries water";
  for (int i = 0; i < kCellCount; ++i) {
    const ModelCell& c = m.cells[size_t(i)];
    if (!(truth.path >> i & 1) || !c.turnable) continue;
    EXPECT_TRUE(d.orientations[size_t(i)] >> (truth.taps[size_t(i)] % c.period) & 1)
        << what << ": cell " << i << " ruled out its own orientation";
  }
  if (d.solved) {
    EXPECT_EQ(d.path & ~m.sources, truth.path & ~m.sources) << what;
    for (int i = 0; i < kCellCount; ++i) {
      if (truth.path >> i & 1) {
        EXPECT_EQ(d.taps[size_t(i)], truth.taps[size_t(i)]) << what << " cell " << i;
      }
    }
  }
}

TEST(Deduction, ConcludesOnlyWhatIsTrueOfTheBuiltInLevels) {
  for (int n = 1; n <= kLevelCount; ++n) {
    const BoardModel m = builtIn(n);
    for (int lookahead : {0, 1}) {
      const Deduction d = deduce(m, {lookahead});
      expectTrueOf(m, d, "level " + std::to_string(n) + " lookahead " + std::to_string(lookahead));
    }
  }
}

// The search told what the game's rules force finds the same solutions.
TEST(Deduction, NarrowsTheSearchWithoutLosingASolution) {
  for (int n = 1; n <= kLevelCount; ++n) {
    const BoardModel m = builtIn(n);
    const Deduction bare = deduce(m, {0, false});
    const SearchResult all = solve(m), narrowed = solve(m, {20'000'000, 1000, bare.off, bare.orientations});
    ASSERT_EQ(narrowed.distinct.size(), all.distinct.size()) << n;
    EXPECT_EQ(narrowed.taps, all.taps) << n;
    EXPECT_LE(narrowed.nodes, all.nodes) << n;
    for (size_t k = 0; k < all.distinct.size(); ++k) EXPECT_EQ(narrowed.distinct[k].path, all.distinct[k].path) << n;
  }
}

TEST(Deduction, ConcludesOnlyWhatIsTrueOfGeneratedLevels) {
  for (int difficulty = kMinDifficulty; difficulty <= kMaxDifficulty; ++difficulty)
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      const auto level = generateLevel(seed, difficulty);
      ASSERT_TRUE(level);
      const BoardModel m = BoardModel::fromDocument(*json::parse(level->document));
      const Deduction d = deduce(m, {1});
      expectTrueOf(m, d, "seed " + std::to_string(seed) + " difficulty " + std::to_string(difficulty));
    }
}

using testing::levelText;
using testing::pipe;
using testing::pump;
using testing::purifier;
using testing::source;
using testing::sprout;

// Three ways from the source to the sprout; the right-hand one alone passes a
// purifier, which cleans the pump's colour when it is of that colour or the
// water purifier, and no other.
TEST(Deduction, CleanWaterPicksTheWayPastThePurifierAndSaysItLeansOnThat) {
  using namespace testing;
  for (int colour : {2, 5, 3}) {
    std::map<int, Cell> cells = {{2, source(3)},
                                 {7, pump(ThreeRight, 1, 2)},
                                 {8, pipe(WideBend, 0)},
                                 {13, purifier(Bend, 0, colour)},
                                 {12, sprout(1)}};
    const BoardModel m = BoardModel::fromDocument(*json::parse(levelText(cells)));
    const Deduction d = deduce(m);
    EXPECT_TRUE(d.promised) << colour;
    if (colour == 3) {
      EXPECT_TRUE(d.contradiction) << "no way brings clean water";
      continue;
    }
    ASSERT_TRUE(d.solved) << colour;
    EXPECT_EQ(d.hardest, kCleanWater);
    EXPECT_EQ(d.path & ~m.sources, (1ull << 7) | (1ull << 8) | (1ull << 13) | (1ull << 12));
    EXPECT_EQ(m.orientation(12, d.taps), 2);  // the sprout faces the purifier's pipe
  }

  // Without the pump any of the three ways will do: the rules must not choose.
  std::map<int, Cell> cells = {{2, source(3)}, {7, pipe(ThreeRight, 1)}, {8, pipe(WideBend, 0)},
                               {13, purifier(Bend, 0, 2)}, {12, sprout(1)}};
  const BoardModel plain = BoardModel::fromDocument(*json::parse(levelText(cells)));
  const Deduction open = deduce(plain, {1});
  EXPECT_FALSE(open.solved);
  EXPECT_FALSE(open.contradiction);
  EXPECT_FALSE(open.promised);
}

// A way straight down with a decoy beside it: plain rules finish it, and the
// facts are counted by the rule that found them.
TEST(Deduction, AStraightWayNeedsOnlyThePlainRules) {
  using namespace testing;
  const std::map<int, Cell> cells = {{2, source(3)}, {7, pipe(Straight, 1)}, {12, pipe(Straight, 2)},
                                     {17, sprout(2)}, {8, pipe(Cap, 0)}};
  const BoardModel m = BoardModel::fromDocument(*json::parse(levelText(cells)));
  const Deduction d = deduce(m);
  ASSERT_TRUE(d.solved);
  EXPECT_LE(d.hardest, kForced);
  EXPECT_TRUE(d.off >> 8 & 1);  // a cap can never carry water on
  EXPECT_EQ(d.steps, d.uses[kDeadEnd] + d.uses[kForced]);
  EXPECT_EQ(d.taps[7], 2);
  EXPECT_EQ(d.taps[12], 1);
  EXPECT_EQ(d.taps[17], 4);
}

}  // namespace
}  // namespace rillmark
