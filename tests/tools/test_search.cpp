// The level tool's model and search against the game's own evaluation and
// against plain enumeration.
#include <gtest/gtest.h>

#include <random>

#include "level_fixture.h"
#include "tools/levels/game_board.h"
#include "rules/solver.h"

using namespace rillmark;
using namespace rillmark::levels;
using namespace rillmark::testing;

namespace {

struct Built {
  GameBoard board;
  BoardModel model;
  explicit Built(const std::string& text) {
    std::string error;
    EXPECT_TRUE(board.load(text, error)) << error;
    model = BoardModel::fromDocument(*json::parse(text));
  }
};

// Any tile anywhere, doors and all, with a few sources and sprouts.
std::map<int, Cell> randomBoard(std::mt19937& rng) {
  std::map<int, Cell> cells;
  std::uniform_int_distribution<int> tmpl(0, 13), rot(0, 5), pct(0, 99);
  for (int i = 0; i < kCellCount; ++i) {
    if (isPlaceholder(i)) continue;
    const int p = pct(rng);
    if (p < 8) cells[i] = source(rot(rng));
    else if (p < 16) cells[i] = sprout(rot(rng));
    else if (p < 85) cells[i] = pipe(std::max(2, tmpl(rng)), rot(rng));
  }
  return cells;
}

TEST(LevelModel, SeesTheWaterTheGameSeesAfterAnyTaps) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> taps(0, 5);
  for (int board = 0; board < 40; ++board) {
    Built b(levelText(randomBoard(rng)));
    ASSERT_TRUE(b.model.strayFountains.empty());
    Taps t{};
    for (int i = 0; i < kCellCount; ++i)
      if (b.model.cells[size_t(i)].turnable) t[size_t(i)] = uint8_t(taps(rng));
    b.board.turnAndEvaluate(t);
    EXPECT_EQ(b.model.evaluate(t), b.board.wet()) << "board " << board;
    EXPECT_EQ(b.model.finishes(t), b.board.finished()) << "board " << board;
  }
}

TEST(LevelModel, KeepsTheSixSweepLimitOfATurn) {
  // The same zigzag the water rules are tested with: connected, yet too many
  // rises and falls for one turn evaluation.
  const std::vector<int> zigzag = {5, 1, 7, 3, 9, 14, 13, 17, 16, 20, 25, 21, 27, 23, 29, 34};
  Built b(levelText(pathLevel(zigzag)));
  const uint64_t wet = b.model.evaluate(Taps{});
  EXPECT_TRUE(wet >> 29 & 1);
  EXPECT_FALSE(wet >> 34 & 1);
  const SearchResult r = solve(b.model);
  EXPECT_FALSE(r.solvable);
  EXPECT_GT(r.sweepCut, 0);
}

// A source, a random walk of pipes to a sprout, tiles around it, all turned at random.
std::map<int, Cell> scrambledWalk(std::mt19937& rng) {
  std::uniform_int_distribution<int> cell(0, kCellCount - 1), edge(0, 5), rot(0, 5), extra(2, 11);
  std::vector<int> path;
  for (;;) {
    path = {cell(rng)};
    while (path.size() < 6) {
      const int n = neighbour(path.back(), edge(rng));
      if (n < 0 || isPlaceholder(n) || std::find(path.begin(), path.end(), n) != path.end())
        break;
      path.push_back(n);
    }
    if (path.size() >= 4 && !isPlaceholder(path.front())) break;
  }
  auto cells = pathLevel(path);
  // Spare pipe ends on half the way, so that tiles beside it are offered water.
  for (size_t k = 1; k + 1 < path.size(); ++k) {
    const int spare = edge(rng);
    const int in = edgeTowards(path[k], path[k - 1]), out = edgeTowards(path[k], path[k + 1]);
    if (rng() % 2 && spare != in && spare != out) cells[path[k]] = shapeFor({in, out, spare});
  }
  for (size_t k = 1; k < path.size(); ++k) cells[path[k]].rotation = rot(rng);
  for (int k = 0; k < 4; ++k) {
    const int n = neighbour(path[size_t(rng() % path.size())], edge(rng));
    if (n >= 0 && !isPlaceholder(n) && !cells.count(n)) cells[n] = pipe(extra(rng), rot(rng));
  }
  return cells;
}

TEST(LevelSearch, FindsTheFewestTapsThatEnumerationFinds) {
  std::mt19937 rng(11);
  int solvable = 0;
  for (int board = 0; board < 30; ++board) {
    Built b(levelText(scrambledWalk(rng)));
    std::vector<int> turnable;
    for (int i = 0; i < kCellCount; ++i)
      if (!b.model.cells[size_t(i)].hidden && b.model.cells[size_t(i)].turnable) turnable.push_back(i);
    // Every orientation of every turnable tile.
    int best = -1;
    Taps t{};
    for (;;) {
      int cost = 0;
      for (int i : turnable) cost += t[size_t(i)];
      if ((best < 0 || cost < best) && b.model.finishes(t)) best = cost;
      size_t k = 0;
      for (; k < turnable.size(); ++k) {
        uint8_t& v = t[size_t(turnable[k])];
        if (++v < b.model.cells[size_t(turnable[k])].period) break;
        v = 0;
      }
      if (k == turnable.size()) break;
    }
    const SearchResult r = solve(b.model);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.solvable, best >= 0) << "board " << board;
    if (!r.solvable || best < 0) continue;
    ++solvable;
    EXPECT_EQ(r.taps, best) << "board " << board;
    int cost = 0;
    for (uint8_t k : r.best) cost += k;
    EXPECT_EQ(cost, r.taps);
    EXPECT_TRUE(b.model.finishes(r.best));
  }
  EXPECT_GE(solvable, 10);  // the boards must exercise the search, not just fail
}

// Two ways from 12 to the sprout at 22, or one of them blocked by a tile that
// cannot turn toward it; a spare pipe end that lets a tile take the water in two
// ways; two ways that can also be used at once.
TEST(LevelSearch, CountsEachWayThroughTheTilesOnce) {
  auto diamond = [](bool blocked) {
    std::map<int, Cell> c{{7, source(3)}, {12, pipe(YThree, 1)}, {22, sprout(0)}};
    c[11] = pipe(WideBend, 0);
    c[16] = blocked ? pipe(Straight, 1) : pipe(WideBend, 3);
    c[13] = pipe(WideBend, 1);
    c[18] = pipe(WideBend, 2);
    return c;
  };
  const std::map<int, Cell> fan{{7, source(3)}, {12, pipe(FanThree, 3)}, {8, pipe(Straight, 0)}, {9, sprout(0)}};
  const std::map<int, Cell> wye{{7, source(3)}, {12, pipe(YThree, 1)}, {13, pipe(WideBend, 0)}, {18, sprout(2)}};
  // Two bends between two Ys: using both makes a loop, which is no way of its own.
  const std::map<int, Cell> loop{{2, source(3)}, {7, pipe(YThree, 1)}, {6, pipe(Bend, 4)}, {8, pipe(Bend, 0)},
                                 {12, pipe(YThree, 0)}, {17, sprout(3)}};
  const struct {
    const char* name;
    std::map<int, Cell> cells;
    size_t distinct;
  } cases[] = {{"diamond", diamond(false), 2}, {"blocked diamond", diamond(true), 1}, {"fan", fan, 2}, {"wye", wye, 1},
                 {"loop", loop, 2}};
  for (const auto& c : cases) {
    Built b(levelText(c.cells));
    const SearchResult r = solve(b.model);
    EXPECT_TRUE(r.solvable) << c.name;
    EXPECT_EQ(r.distinct.size(), c.distinct) << c.name;
  }
}

// A source above a three-way pipe with two ways on to one sprout: straight
// down (in either of two orientations of the three-way pipe), or round by the
// right through two more pipes. Three solutions whose tiles are all needed.
std::map<int, Cell> threeWays() {
  return {{2, source(3)}, {7, pipe(ThreeRight, 1)}, {8, pipe(WideBend, 0)}, {13, pipe(Bend, 0)}, {12, sprout(1)}};
}

TEST(LevelSearch, CountsEachSolutionOnceAndStopsAtTheCap) {
  const BoardModel m = BoardModel::fromDocument(*json::parse(levelText(threeWays())));
  const SearchResult all = solve(m);
  ASSERT_TRUE(all.complete && all.solvable);
  EXPECT_EQ(all.distinct.size(), 3u);
  EXPECT_FALSE(all.distinctCapped);
  for (size_t a = 0; a < all.distinct.size(); ++a)
    for (size_t b = a + 1; b < all.distinct.size(); ++b)
      EXPECT_TRUE(all.distinct[a].taps != all.distinct[b].taps || all.distinct[a].path != all.distinct[b].path);
  const SearchResult capped = solve(m, {20'000'000, 2});
  EXPECT_EQ(capped.distinct.size(), 2u);
  EXPECT_TRUE(capped.distinctCapped);
}

}  // namespace
