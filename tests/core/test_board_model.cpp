// The board model against the game's own evaluation: built-in levels tapped at
// random, and documents the game builds in its own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/board_model.h"
#include "core/map_handler.h"
#include "core/solver.h"
#include "level_fixture.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "core/level_selection.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

uint64_t gameWet(BoardHarness& h) {
  uint64_t out = 0;
  for (int i = 0; i < kCellCount; ++i)
    if (Soil* s = h.soil(i); s && s->gameObject()->activeSelf() && s->hasWater) out |= 1ull << i;
  return out;
}

TEST(BoardModel, AgreesWithTheGameOnEveryLevelAfterEveryTap) {
  log::setQuiet(true);
  LevelSelection::sectionID = 1;
  std::mt19937 rng(13);
  for (int n = 1; n <= kLevelCount; ++n) {
    auto text = resources::load("Level/lv1_" + std::to_string(n));
    ASSERT_TRUE(text) << n;
    Engine engine;
    BoardHarness h(engine);
    ASSERT_TRUE(h.load(std::string(*text), n - 1));
    const BoardModel m = BoardModel::fromDocument(*level::document(n - 1));
    std::vector<int> turnable;
    for (int i = 0; i < kCellCount; ++i)
      if (!m.cells[size_t(i)].hidden && m.cells[size_t(i)].turnable) turnable.push_back(i);
    ASSERT_FALSE(turnable.empty()) << n;
    EXPECT_EQ(gameWet(h) & m.sources, m.sources) << "level " << n;
    // Random taps, then the rest of the way to a solution in random order, so
    // that the water reaches far into the board (doors, pumps) before the end.
    // A level with a move limit gets no spare taps.
    std::vector<int> order;
    for (int k = 0; k < (m.turn > 0 ? 0 : 8); ++k) order.push_back(turnable[rng() % turnable.size()]);
    const SearchResult solved = solve(m);
    ASSERT_TRUE(solved.solvable) << n;
    Taps after{};
    for (int c : order) after[size_t(c)] = uint8_t((after[size_t(c)] + 1) % m.cells[size_t(c)].period);
    std::vector<int> rest;
    for (int c : turnable)
      for (int k = 0; k < (solved.best[size_t(c)] - after[size_t(c)] + 6) % m.cells[size_t(c)].period; ++k)
        rest.push_back(c);
    std::shuffle(rest.begin(), rest.end(), rng);
    order.insert(order.end(), rest.begin(), rest.end());
    Taps taps{};
    bool finished = false;
    for (size_t k = 0; k < order.size() && !finished; ++k) {
      const int cell = order[k];
      h.tap(cell);
      taps[size_t(cell)] = uint8_t((taps[size_t(cell)] + 1) % m.cells[size_t(cell)].period);
      ASSERT_EQ(m.evaluate(taps), gameWet(h)) << "level " << n << " after tap " << k << " on " << cell;
      finished = h.game().isFinish || GameScript::isComplete;  // then it takes no more turns
      ASSERT_EQ(m.finishes(taps), finished) << "level " << n << " after tap " << k;
    }
    EXPECT_TRUE(finished) << n;
  }
}

// Documents the game builds differently from how they are written.
TEST(BoardModel, ReadsADocumentAsTheGameBuildsIt) {
  log::setQuiet(true);
  Cell wetPipe = pipe(Straight, 0);
  wetPipe.hasWater = true;
  const struct {
    const char* name;
    std::map<int, Cell> cells;
  } cases[] = {
      // A pipe declared wet gives its water to a fountain on the first evaluation only,
      // and that fountain keeps it.
      {"declared water", {{7, {Fountain, 3}}, {12, wetPipe}, {17, sprout(0)}}},
      {"turned past a full turn", {{2, source(3)}, {7, pipe(Straight, 6)}, {12, pipe(Bend, 13)}, {17, sprout(0)}}},
      {"negative rotation", {{2, source(3)}, {7, pipe(Straight, -2)}, {12, sprout(-1)}}},
      {"no such template", {{2, source(3)}, {7, pipe(40, 0)}, {12, sprout(0)}}},
      {"doors", {{0, source(3)}, {5, {Door, 0}}, {24, {Door, 3}}, {19, sprout(3)}, {29, {DoorStraight, 1}}}},
  };
  for (const auto& c : cases) {
    Board b(c.cells);
    const BoardModel m = BoardModel::fromDocument(*level::document(0));
    for (int i = 0; i < kCellCount; ++i)
      EXPECT_EQ(m.cells[size_t(i)].hidden, !b.harness.soil(i)->gameObject()->activeSelf()) << c.name << " " << i;
    Taps none{};
    b.game().isFinish = false;
    b.game().what_if();
    EXPECT_EQ(m.evaluate(none), gameWet(b.harness)) << c.name;
  }
  // The fountain the declared water reached is a source from then on.
  Board b(cases[0].cells);
  const BoardModel m = BoardModel::fromDocument(*level::document(0));
  EXPECT_EQ(m.sources, 1ull << 7);
  EXPECT_TRUE(m.strayFountains.empty());
  EXPECT_TRUE(m.finishes(Taps{}));
}

TEST(BoardModel, OrientationsFollowTaps) {
  log::setQuiet(true);
  Board b(std::map<int, Cell>{{2, source(3)}, {7, pipe(Bend, 4)}, {12, pipe(Straight, 5)}, {17, sprout(0)}});
  const BoardModel m = BoardModel::fromDocument(*level::document(0));
  Taps t{};
  t[7] = 3;
  t[12] = 1;
  EXPECT_EQ(m.orientation(7, t), 1);
  EXPECT_EQ(m.orientation(12, t), 0);
  EXPECT_EQ(m.cells[12].period, 3);
  EXPECT_EQ(m.tapsTo(7, 1), 3);
  EXPECT_EQ(m.tapsTo(12, 0), 1);
  EXPECT_EQ(m.tapsTo(12, 3), 1);  // a straight pipe looks the same half a turn on
}

}  // namespace
