// The board model against the game's board and against the rules written out
// on the tiles' opening boxes: built-in levels tapped at random, and documents
// the game builds in its own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "box_oracle.h"
#include "rules/board_model.h"
#include "core/map_handler.h"
#include "rules/solver.h"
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

// Water, carried colour and dirt marks of every tile, as the scene shows them.
void expectAsOracle(BoardHarness& h, const BoxOracle& oracle, const std::string& when) {
  for (int i = 0; i < kCellCount; ++i)
    if (const Soil* s = h.soil(i)) {
      const OracleTile want = oracle.at(i), got = BoxOracle::shown(*s);
      EXPECT_EQ(got.wet, want.wet) << when << ", cell " << i;
      EXPECT_EQ(got.colour, want.colour) << when << ", cell " << i;
      EXPECT_EQ(got.dirty, want.dirty) << when << ", cell " << i;
    }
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
    BoxOracle oracle(h);
    oracle.asBuilt(n - 1);
    oracle.firstEvaluation();
    expectAsOracle(h, oracle, "level " + std::to_string(n) + " as built");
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
      oracle.turnEvaluation();
      expectAsOracle(h, oracle, "level " + std::to_string(n) + " after tap " + std::to_string(k));
      finished = h.game().isFinish || GameScript::isComplete;  // then it takes no more turns
      ASSERT_EQ(m.finishes(taps), finished) << "level " << n << " after tap " << k;
    }
    EXPECT_TRUE(finished) << n;
  }
}

// Boards no designer made: pumps, purifiers and doors of every colour side by
// side, so that colours meet in every order the sweeps can bring them.
TEST(BoardModel, CarriesColoursAsTheBoxesDoOnRandomBoards) {
  log::setQuiet(true);
  std::mt19937 rng(7);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int round = 0; round < 60; ++round) {
    std::map<int, Cell> cells;
    for (int i = 0; i < kCellCount; ++i) {
      if (isPlaceholder(i) || pick(5) == 0) continue;
      const int roll = pick(20);
      Cell c = roll == 0 ? source(pick(6)) : roll == 1 ? sprout(pick(6))
               : roll == 2 ? pipe(Door + pick(2), pick(6)) : pipe(Bend + pick(9), pick(6));
      if (c.soilID >= Bend && c.soilID <= Star) {
        if (pick(4) == 0) c = pump(c.soilID, c.rotation, 1 + pick(5));
        else if (pick(4) == 0) c = purifier(c.soilID, c.rotation, 1 + pick(5));
      }
      cells[i] = c;
    }
    Engine engine;
    BoardHarness h(engine);
    ASSERT_TRUE(h.load(levelText(cells)));
    BoxOracle oracle(h);
    oracle.asBuilt(0);
    oracle.firstEvaluation();
    expectAsOracle(h, oracle, "board " + std::to_string(round) + " as built");
    for (int k = 0; k < 12 && !h.game().isFinish && !GameScript::isComplete; ++k) {
      const int cell = pick(kCellCount);
      Soil* s = h.soil(cell);
      if (!s || !s->gameObject()->activeSelf() || !turnableKind(s->soilID, s->isEnd)) continue;
      const std::string when = "board " + std::to_string(round) + " after tap " + std::to_string(k);
      Soil* other = h.soil(pick(kCellCount));
      if (k % 3 == 2 && other && other != s && other->gameObject()->activeSelf() &&
          turnableKind(other->soilID, other->isEnd)) {
        // The first turn ends while the second tile is caught between two orientations.
        s->rotate();
        h.run(s->duration * 0.6);
        other->rotate();
        h.run(s->duration * 0.45);
        ASSERT_TRUE(other->isRotating) << when;
        oracle.turnEvaluation();
        expectAsOracle(h, oracle, when + " with a tile mid-turn");
        h.run(other->duration * 0.6);
      } else {
        h.tap(cell);
      }
      oracle.turnEvaluation();
      expectAsOracle(h, oracle, when);
    }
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
