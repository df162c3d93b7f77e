#include <gtest/gtest.h>

#include <string>

#include "core/deduction.h"
#include "core/level_generator.h"
#include "core/map_handler.h"
#include "core/solver.h"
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
    for (int i = 0; i < kCellCount; ++i)
      if (truth.path >> i & 1) EXPECT_EQ(d.taps[size_t(i)], truth.taps[size_t(i)]) << what << " cell " << i;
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

}  // namespace
}  // namespace rillmark
