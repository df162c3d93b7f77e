#include <gtest/gtest.h>

#include "rules/board_model.h"
#include "core/game_script.h"
#include "core/map_handler.h"
#include "core/tile_objects.h"
#include "platform/json.h"
#include "level_fixture.h"
#include "platform/ui.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

bool fanSpinning(Soil& s) {
  auto* tw = s.fan ? s.fan->getComponent<RotationTween>() : nullptr;
  return tw && tw->isActiveAndEnabled();
}

TEST(Water, FlowsAlongAPathAndDrainsWhenATileTurnsAway) {
  Board b(pathLevel({0, 5, 10, 11, 12}));
  for (int c : {0, 5, 10, 11, 12}) EXPECT_TRUE(b.wet(c)) << c;
  EXPECT_FALSE(b.game().isFinish);  // the first evaluation never finishes a level
  b.harness.tap(10);
  EXPECT_TRUE(b.wet(5));
  for (int c : {10, 11, 12}) EXPECT_FALSE(b.wet(c)) << c;
  EXPECT_TRUE(b.wet(0));  // a source keeps its water through every reset
  // Five more taps bring the tile round again: the level is finished.
  for (int t = 0; t < 5 && !GameScript::isComplete; ++t) b.harness.tap(10);
  EXPECT_TRUE(b.wet(12));
  EXPECT_TRUE(GameScript::isComplete);
}

TEST(Water, FirstEvaluationComesAfterTheBuildAndFillsLongPaths) {
  Engine engine;
  BoardHarness h(engine);
  // A long snake; the first evaluation's 35 sweeps reach its end.
  const std::vector<int> snake = {30, 25, 20, 15, 10, 5, 0, 1, 6, 11, 16, 21, 26, 32, 27, 22, 17, 12, 7, 2, 3, 8,
                                  13, 18, 23, 28, 34};
  std::string text = levelText(pathLevel(snake));
  MapHandler::jsonMapList.assign(30, std::nullopt);
  MapHandler::jsonMapList[0] = json::parse(text);
  // Build by hand to look between the build and the delayed first evaluation.
  GameObject* tmpl = engine.createObject("templates");
  auto templates = buildTileTemplates(tmpl);
  GameObject* board = engine.createObject("board");
  auto* gs = engine.createObject("controller")->addComponent<GameScript>();
  gs->soilTemplates = templates;
  gs->parentObject = board;
  GameScript::selectedLevel = 0;
  engine.frame(0.05f);
  EXPECT_TRUE(gs->isInvoking("checkconnection"));
  EXPECT_FALSE(gs->soilAt(25)->hasWater);
  engine.runFor(0.09, 0.01f);
  EXPECT_FALSE(gs->soilAt(25)->hasWater);
  engine.runFor(0.07, 0.01f);  // 0.15 s after the build
  EXPECT_TRUE(gs->soilAt(34)->hasWater);
}

TEST(Water, SixSweepsOfATurnCannotCarryWaterAroundTooManyBends) {
  // A zigzag whose cell numbers fall and rise at almost every step: each sweep
  // carries water through one rise and one fall, and a turn evaluation has 6.
  const std::vector<int> zigzag = {5, 1, 7, 3, 9, 14, 13, 17, 16, 20, 25, 21, 27, 23, 29, 34};
  Board b(pathLevel(zigzag));
  EXPECT_TRUE(b.wet(34));  // the first evaluation's 35 sweeps fill it
  // Six taps bring the end tile round to where it was, evaluated each time.
  for (int t = 0; t < 6; ++t) b.harness.tap(34);
  EXPECT_TRUE(b.wet(29));
  EXPECT_FALSE(b.wet(34));
  EXPECT_FALSE(b.game().isFinish);
}

TEST(Water, TheModelStopsAtTheSameSweepAsTheGame) {
  const struct {
    const char* name;
    std::vector<int> path;
    int lastWet;  // the path's last cell six sweeps reach; the next one needs a seventh
  } boards[] = {
      {"the zigzag above", {5, 1, 7, 3, 9, 14, 13, 17, 16, 20, 25, 21, 27, 23, 29, 34}, 29},
      // Six falls and five rises reach cell 0 in the last backward pass, which
      // does not visit cell 0: the rise to cell 1 waits for a seventh sweep.
      {"through cell 0",
       {34, 29, 24, 19, 14, 9, 4, 3, 8, 13, 18, 23, 28, 32, 27, 22, 21, 26, 30, 25, 20, 15, 16, 11, 12, 7, 6, 10,
        5, 0, 1},
       0},
  };
  for (const auto& board : boards) {
    auto cells = pathLevel(board.path);
    if (!cells.count(17)) cells[17] = pipe(Cap, 0);  // a tile to tap aside (the zigzag taps its end)
    Board b(cells);
    ASSERT_TRUE(b.wet(board.path.back())) << board.name;  // the first evaluation's 35 sweeps fill it
    if (board.lastWet == 0) {
      b.harness.tap(17);
    } else {
      for (int t = 0; t < 6; ++t) b.harness.tap(34);  // back where it was
    }
    const uint64_t modelWet = BoardModel::fromDocument(*json::parse(levelText(cells))).evaluate(Taps{});
    for (int i = 0; i < kCellCount; ++i)
      EXPECT_EQ(bool(modelWet >> i & 1), b.wet(i)) << board.name << ", cell " << i;
    EXPECT_TRUE(b.wet(board.lastWet)) << board.name;
    EXPECT_FALSE(b.wet(board.path.back())) << board.name;
  }
}

TEST(Water, AHiddenTileNeitherTakesNorGivesWater) {
  // A straight column: source 0, pipes 5 and 10, sprout 15; a tile to tap aside.
  auto cells = pathLevel({0, 5, 10, 15});
  cells[24] = pipe(Cap, 0);
  for (const int hidden : {10, 0}) {
    Board b(cells);
    ASSERT_TRUE(b.wet(15));
    b.at(hidden).gameObject()->setActive(false);
    b.at(24).rotate();  // any counted turn: a fresh evaluation
    b.harness.run(1.1);
    EXPECT_FALSE(b.wet(15)) << hidden;
    EXPECT_FALSE(b.wet(10)) << hidden;
    EXPECT_EQ(b.wet(5), hidden == 10) << hidden;  // a hidden source keeps its water but gives none
  }
}

TEST(Water, AnEvaluationOnceTheLevelIsFinishedChangesNothing) {
  auto cells = pathLevel({0, 5, 6});
  Board b(cells);
  b.game().what_if();  // the board is solved as built: finished, not yet completed
  ASSERT_TRUE(b.game().isFinish);
  ASSERT_FALSE(GameScript::isComplete);
  // A turn landing now, before the completion watch, turns the bend away.
  GameScript::setSoilRotation((cells[5].rotation + 1) % 6, b.at(5).gameObject());
  b.game().what_if();  // completes instead of evaluating
  EXPECT_TRUE(GameScript::isComplete);
  EXPECT_TRUE(b.wet(5));
  EXPECT_TRUE(b.wet(6));
  b.game().what_if();  // and a turn after completion leaves the won board standing
  EXPECT_TRUE(b.wet(6));
  EXPECT_TRUE(b.at(6).sproutImg->find("fresh")->activeSelf());
}

TEST(Water, ColumnsAtTheBoardEdgeDoNotWrapToTheNextRow) {
  // Cell 4 (column 4) and cell 5 (column 0) are neighbour candidates by index only.
  std::map<int, Cell> cells{{4, source(2)}, {5, pipe(Star, 0)}, {9, pipe(Star, 0)}};
  Board b(cells);
  EXPECT_TRUE(b.wet(4));
  EXPECT_FALSE(b.wet(5));
  cells[4] = source(3);  // pointing down: cell 9 gets it
  Board c(cells);
  EXPECT_TRUE(c.wet(9));
  EXPECT_FALSE(c.wet(5));
}

TEST(Water, MarkedWetPipesFeedTheFirstEvaluationOnly) {
  // No source: a pipe the document marks wet, and an end tile beside it.
  std::map<int, Cell> cells{{5, {Straight, 0, false, true}}, {10, sprout(0)}, {20, sprout(0)}};
  cells[20].hasWater = true;
  Board b(cells);
  EXPECT_TRUE(b.wet(10));
  EXPECT_TRUE(b.wet(20));
  b.harness.tap(20);
  EXPECT_FALSE(b.wet(5));
  EXPECT_FALSE(b.wet(10));
  EXPECT_FALSE(b.wet(20));
}

TEST(Water, ALevelAlreadySolvedOrWithoutSproutsFinishesOnlyAfterACountedTurn) {
  Board solved(pathLevel({0, 5, 10}));
  EXPECT_TRUE(solved.wet(10));
  solved.harness.run(1);
  EXPECT_FALSE(GameScript::isComplete);
  solved.harness.tap(5);  // a straight turned 60 degrees breaks the path...
  EXPECT_FALSE(solved.game().isFinish);
  EXPECT_EQ(solved.game().sproutCount, 1);

  Board empty(std::map<int, Cell>{{0, source(3)}, {5, pipe(Straight, 0)}});
  EXPECT_EQ(empty.game().sproutCount, 0);
  empty.harness.tap(5);
  EXPECT_TRUE(GameScript::isComplete);
}

TEST(Water, PollutedWaterStillCountsAsReachingAnEndTile) {
  auto cells = pathLevel({0, 5, 10});
  cells[5] = pump(Straight, 0, 2);
  Board b(cells);
  EXPECT_TRUE(b.wet(10));
  EXPECT_EQ(b.at(10).polutionID, 2);
  EXPECT_TRUE(b.at(10).sproutImg->find("dry")->activeSelf());
  EXPECT_FALSE(b.at(10).sproutImg->find("fresh")->activeSelf());
  b.harness.tap(0);  // a source does not turn: nothing is counted
  EXPECT_FALSE(GameScript::isComplete);
  b.harness.tap(10);
  for (int t = 0; t < 5; ++t) b.harness.tap(10);  // once round: counted turns
  EXPECT_TRUE(GameScript::isComplete);
}

TEST(Water, DoorsShareWaterAndTurnTheirFansTogether) {
  // Water enters the door at 10 from above; the door at 14 passes it on to 19.
  std::map<int, Cell> cells{{0, source(3)}, {5, pipe(Straight, 0)}, {10, pipe(Door, 0)},
                            {14, pipe(Door, 3)}, {19, sprout(0)}, {22, pipe(Door, 1)}};
  Board b(cells);
  for (int c : {10, 14, 22, 19}) EXPECT_TRUE(b.wet(c)) << c;
  for (int c : {10, 14, 22}) EXPECT_TRUE(fanSpinning(b.at(c))) << c;
  b.harness.tap(5);  // cut off: every door dries and every fan stops
  for (int c : {10, 14, 22, 19}) EXPECT_FALSE(b.wet(c)) << c;
  for (int c : {10, 14, 22}) EXPECT_FALSE(fanSpinning(b.at(c))) << c;
  for (int t = 0; t < 2; ++t) b.harness.tap(5);  // a straight repeats after 3 taps
  for (int c : {10, 14, 22}) EXPECT_TRUE(fanSpinning(b.at(c))) << c;
  EXPECT_TRUE(GameScript::isComplete);
}

TEST(Water, DoorsPassTheirPollutionColourToEveryDoor) {
  std::map<int, Cell> cells{{0, source(3)}, {5, pump(Straight, 0, 3)}, {10, pipe(Door, 0)},
                            {14, pipe(Door, 3)}, {19, pipe(Straight, 0)}};
  Board b(cells);
  EXPECT_EQ(b.at(10).polutionID, 3);
  EXPECT_EQ(b.at(14).polutionID, 3);
  EXPECT_EQ(b.at(19).polutionID, 3);
}

TEST(Water, CountsFollowEndTilesAndTheirWater) {
  std::map<int, Cell> cells{{0, source(3)}, {5, sprout(0)}, {12, sprout(0)}, {20, pipe(Cap, 0)}};
  cells[20].isEnd = true;  // only template 1 makes end tiles
  Board b(cells);
  EXPECT_EQ(b.game().countSprout(), 2);
  EXPECT_EQ(b.game().countFreshSprout(), 1);
  EXPECT_EQ(b.game().endobj[0], b.game().soilList[5]);
  EXPECT_EQ(b.game().endobj[1], b.game().soilList[12]);
  EXPECT_EQ(b.game().endobj[2], nullptr);
}

}  // namespace
