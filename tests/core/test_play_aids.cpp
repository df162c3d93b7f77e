// Turning back, quick turns, undo, pins, records and the keyboard's walk over the board.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "core/play_aids.h"
#include "level_fixture.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "screens/level_script.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// Source 0, a bend at 5 and a sprout at 6; the bend starts `off` forward taps past
// its solved orientation, so the level finishes when it has come round again.
class Aids : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::deleteAll();
    GameScript::hasRotateCount = false;
    GameScript::rotateCount = 0;
    LevelScript::sectionID = 1;
    GameScript::selectedLevel = 0;
  }
  void TearDown() override {
    Prefs::deleteAll();
    GameScript::hasRotateCount = false;
    GameScript::rotateCount = 0;
  }
  std::unique_ptr<Board> level(int off) {
    auto cells = pathLevel({0, 5, 6});
    cells[5].rotation = (cells[5].rotation + off) % 6;
    auto b = std::make_unique<Board>(cells);
    b->game().prepareAids();
    return b;
  }
  static quat turnOf(Soil& s) { return s.gameObject()->localRotation(); }
  static bool same(quat a, quat b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }
};

TEST_F(Aids, ClicksTurnForwardOrBackOrPinByTheHeldKey) {
  struct Case {
    KeyCode key;
    int off;          // how far the bend starts from its solution
    bool completes;   // the one click finishes the level
    bool pins;
  };
  const Case cases[] = {
      {KeyCode::None, 5, true, false},        // forward: one tap short
      {KeyCode::None, 1, false, false},       // forward from one past: two past
      {KeyCode::LeftShift, 1, true, false},   // back from one past
      {KeyCode::RightShift, 5, false, false},
      {KeyCode::LeftControl, 5, false, true},
  };
  for (const Case& c : cases) {
    auto b = level(c.off);
    Input& in = b->engine.input();
    in.setKey(c.key, true);
    const quat before = turnOf(b->at(5));
    b->at(5).onPointerClick({});
    in.setKey(c.key, false);
    b->harness.run(1.1);
    EXPECT_EQ(GameScript::isComplete, c.completes) << int(c.key) << " " << c.off;
    EXPECT_EQ(b->at(5).pinned, c.pins);
    EXPECT_EQ(b->game().tapsMade, c.pins ? 0 : 1);
    EXPECT_EQ(same(turnOf(b->at(5)), before), c.pins);
  }
}

TEST_F(Aids, TurnBackCountsAgainstTheMoveLimit) {
  auto b = level(2);
  GameScript::hasRotateCount = true;
  GameScript::rotateCount = 3;
  b->at(5).rotateBack();
  b->harness.run(1.1);
  EXPECT_EQ(GameScript::rotateCount, 2);
  EXPECT_FALSE(GameScript::isComplete);
  b->at(5).longPress();  // a long press is the same turn back
  b->harness.run(1.1);
  EXPECT_EQ(GameScript::rotateCount, 1);
  EXPECT_TRUE(GameScript::isComplete);
}

TEST_F(Aids, QuickTurnsLandATurningTileSoNoTapIsLost) {
  for (bool quick : {false, true}) {
    Prefs::setInt("QuickTurns", quick ? 1 : 0);
    auto b = level(4);  // two forward taps finish
    Soil& s = b->at(5);
    s.rotate();
    b->harness.run(0.2);
    s.rotate();
    // With quick turns the first turn has landed, counted and been evaluated at once.
    EXPECT_EQ(b->game().tapsMade, quick ? 1 : 0);
    EXPECT_TRUE(s.isRotating);
    b->harness.run(1.1);
    EXPECT_EQ(b->game().tapsMade, quick ? 2 : 1);
    EXPECT_EQ(GameScript::isComplete, quick);
  }
}

TEST_F(Aids, AQuickTapAfterTheSolvingTurnLeavesTheSolutionStanding) {
  Prefs::setInt("QuickTurns", 1);
  auto b = level(5);
  b->at(5).rotate();
  b->harness.run(0.2);
  b->at(5).rotate();
  b->harness.run(1.1);
  EXPECT_TRUE(GameScript::isComplete);
  EXPECT_EQ(b->game().tapsMade, 1);
  EXPECT_TRUE(b->wet(6));
}

TEST_F(Aids, QuickTurnsDoNotUnlockATileOfALostLevel) {
  Prefs::setInt("QuickTurns", 1);
  auto b = level(3);
  GameScript::hasRotateCount = true;
  GameScript::rotateCount = 1;
  b->harness.tap(5);
  ASSERT_TRUE(GameScript::isGameOver);
  b->harness.tap(5);
  b->harness.tap(5);
  EXPECT_EQ(b->game().tapsMade, 1);
}

TEST_F(Aids, UndoRestoresTheBoardAndItsWater) {
  auto b = level(4);  // the bend takes water from the source but passes none on
  Soil& s = b->at(5);
  const quat start = turnOf(s);
  ASSERT_TRUE(b->wet(5));
  for (int i = 0; i < 2; ++i) {
    s.rotateBack();
    b->harness.run(1.1);
  }
  EXPECT_FALSE(b->wet(5));
  ASSERT_EQ(b->game().turnHistory.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(b->game().undoTurn());
    b->harness.run(1.1);
  }
  EXPECT_TRUE(same(turnOf(s), start));
  EXPECT_TRUE(b->wet(5));
  EXPECT_FALSE(b->wet(6));
  EXPECT_EQ(b->game().tapsMade, 4);
  EXPECT_FALSE(b->game().undoTurn());  // back at the start: nothing left
  b->harness.tap(5);
  b->harness.tap(5);
  EXPECT_TRUE(GameScript::isComplete);
  EXPECT_FALSE(b->game().undoTurn());  // nothing to undo after completion
}

TEST_F(Aids, UndoCountsAsAMoveOnALimitedLevel) {
  auto b = level(3);
  GameScript::hasRotateCount = true;
  GameScript::rotateCount = 3;
  b->harness.tap(5);
  ASSERT_TRUE(b->game().undoTurn());
  EXPECT_FALSE(b->game().undoTurn());  // its tile is turning back already
  b->harness.run(1.1);
  EXPECT_EQ(GameScript::rotateCount, 1);
  b->harness.tap(5);  // the last move: the level is lost
  EXPECT_TRUE(GameScript::isGameOver);
  EXPECT_FALSE(b->game().undoTurn());
}

TEST_F(Aids, PinnedTilesIgnoreEveryTap) {
  auto b = level(5);
  Soil& s = b->at(5);
  s.setPinned(true);
  EXPECT_TRUE(s.pinImg->activeSelf());
  const quat before = turnOf(s);
  s.onPointerClick({});
  s.tapTurn(true);
  s.longPress();
  s.endLongPress();
  b->harness.run(1.1);
  EXPECT_TRUE(same(turnOf(s), before));
  EXPECT_EQ(b->game().tapsMade, 0);
  b->at(0).setPinned(true);  // a source never turns: nothing to pin
  EXPECT_FALSE(b->at(0).pinned);
  b->engine.input().setKey(KeyCode::RightControl, true);
  s.onPointerClick({});
  b->engine.input().setKey(KeyCode::RightControl, false);
  EXPECT_FALSE(s.pinned);
  EXPECT_FALSE(s.pinImg->activeSelf());
  s.onPointerClick({});
  b->harness.run(1.1);
  EXPECT_TRUE(GameScript::isComplete);
}

TEST_F(Aids, ALongPressReleaseIsNoSecondTap) {
  auto b = level(1);
  Soil& s = b->at(5);
  s.longPress();
  b->harness.run(1.1);
  s.onPointerClick({});  // the finger lifting off the tile
  b->harness.run(1.1);
  EXPECT_EQ(b->game().tapsMade, 1);
  EXPECT_TRUE(GameScript::isComplete);
}

TEST_F(Aids, RecordsKeepTheFewestTapsAndTheFastestTime) {
  struct Play {
    int taps;        // forward taps, the last one finishing
    double idle;     // seconds before the first
    int bestTaps;
    bool newRecord;  // either record beaten
  };
  const Play plays[] = {{3, 2.0, 3, true}, {3, 2.0, 3, false},  // a tie on both is no new record
                        {1, 3.0, 1, true}, {2, 0.0, 1, true}, {4, 5.0, 1, false}};
  int bestTenths = 1 << 30;
  for (const Play& p : plays) {
    auto b = level(6 - p.taps);
    b->harness.run(p.idle);
    for (int t = 0; t < p.taps; ++t) b->harness.tap(5);
    ASSERT_TRUE(GameScript::isComplete);
    const auto& r = b->game().records;
    EXPECT_EQ(r.taps, p.taps);
    EXPECT_EQ(r.bestTaps, p.bestTaps);
    EXPECT_EQ(Prefs::getInt("bestTaps1_1"), p.bestTaps);
    bestTenths = std::min(bestTenths, r.tenths);
    EXPECT_EQ(r.bestTenths, bestTenths);
    EXPECT_EQ(Prefs::getInt("bestTime1_1"), bestTenths);
    EXPECT_EQ(r.newTaps || r.newTime, p.newRecord);
  }
}

TEST_F(Aids, TheRecordClockStopsWhilePaused) {
  auto b = level(5);
  b->harness.run(2);
  b->game().pauseGame();
  b->harness.run(15);
  b->game().pauseGame();  // pressed again while paused: the pause still began 30 s ago
  b->harness.run(15);
  b->game().resumeGame();
  b->harness.tap(5);
  ASSERT_TRUE(GameScript::isComplete);
  // Two seconds before the pause and the one-second turn; the half minute paused is left out.
  EXPECT_GE(b->game().records.tenths, 28);
  EXPECT_LE(b->game().records.tenths, 40);
}

TEST_F(Aids, AStoredRecordNoPlayCanMakeIsReplaced) {
  struct Case {
    const char* key;
    std::optional<int> number;  // else the string "1"
  };
  const Case cases[] = {{"bestTaps1_1", {}}, {"bestTaps1_1", -5}, {"bestTaps1_1", 0},
                        {"bestTime1_1", INT_MIN}, {"bestTime1_1", 0}, {"bestTime1_1", {}},
                        {"stars1_1", 1000}, {"stars1_1", -1}};
  for (const Case& c : cases) {
    Prefs::deleteAll();
    if (c.number) Prefs::setInt(c.key, *c.number);
    else Prefs::setString(c.key, "1");
    auto b = level(5);
    b->harness.tap(5);
    ASSERT_TRUE(GameScript::isComplete);
    const auto& r = b->game().records;
    EXPECT_EQ(Prefs::getInt("bestTaps1_1"), 1) << c.key;
    EXPECT_EQ(r.bestTaps, 1) << c.key;
    EXPECT_EQ(Prefs::getInt("bestTime1_1"), r.tenths) << c.key;
    EXPECT_GT(r.tenths, 0);
    EXPECT_EQ(Prefs::getInt("stars1_1"), 3) << c.key;
  }
}

// Source 0, bends at 5 and 6, sprout 1, each bend one forward tap from its place.
std::map<int, Cell> twoOneTapBends() {
  auto cells = pathLevel({0, 5, 6, 1});
  for (int i : {5, 6}) cells[i].rotation = (cells[i].rotation + 5) % 6;
  return cells;
}

TEST_F(Aids, ATapWhoseTurnEndsAfterTheFinishingOneStillCounts) {
  // The second tile is tapped while the first still turns; its turn ends after
  // the first one's evaluation, which already finds the level finished.
  for (const double gap : {0.1, 0.3, 0.7}) {
    Prefs::deleteAll();
    Board b(twoOneTapBends());
    b.game().prepareAids();
    ASSERT_EQ(b.game().fewestTaps, 2);
    b.at(5).rotate();
    b.harness.run(gap);
    b.at(6).rotate();
    b.harness.run(2.5);
    ASSERT_TRUE(GameScript::isComplete) << gap;
    EXPECT_EQ(b.game().records.taps, 2) << gap;
    EXPECT_EQ(Prefs::getInt("bestTaps1_1"), 2) << gap;
    EXPECT_EQ(b.game().tapsMade, 2) << gap;
  }
}

TEST_F(Aids, ATurnLandingAfterCompletionChangesNothingAndSpendsNoLevel) {
  // The solving tap first, then a stray tile: the level completes before the
  // stray tile lands, with the last move of the limit.
  auto cells = pathLevel({0, 5, 6});
  cells[5].rotation = (cells[5].rotation + 5) % 6;
  cells[20] = pipe(Cap, 0);
  Board b(cells);
  GameScript::hasRotateCount = true;
  GameScript::rotateCount = 2;
  b.at(5).rotate();
  b.harness.run(0.3);
  b.at(20).rotate();
  b.harness.run(0.8);
  ASSERT_TRUE(GameScript::isComplete);
  EXPECT_EQ(b.game().records.taps, 2);
  b.harness.run(1);
  EXPECT_EQ(GameScript::rotateCount, 0);
  EXPECT_FALSE(GameScript::isGameOver);
  EXPECT_EQ(b.game().tapsMade, 2);
  EXPECT_TRUE(b.wet(6));
}

TEST_F(Aids, ATapOnATurningTileNudgesItWithoutQuickTurnsOnly) {
  struct Case {
    bool quick;
    bool locked;  // the level is lost: no tap of it can land
    bool nudges;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    Prefs::setInt("QuickTurns", c.quick ? 1 : 0);
    auto b = level(3);
    if (c.locked) {
      GameScript::hasRotateCount = true;
      GameScript::rotateCount = 1;
      b->harness.tap(5);
      ASSERT_TRUE(GameScript::isGameOver);
    }
    Soil& s = b->at(5);
    const vec3 size = s.gameObject()->localScale(), openings = s.collisionCheck->lossyScale();
    s.rotate();
    b->harness.run(0.2);
    s.rotate();
    b->harness.run(Soil::kNudgeSeconds / 2);
    EXPECT_EQ(s.nudging(), c.nudges) << c.quick << c.locked;
    EXPECT_EQ(s.gameObject()->localScale().x > size.x * 1.05f, c.nudges) << c.quick << c.locked;
    // Only the pictures swell: the water rules see the openings where they were.
    EXPECT_NEAR(glm::length(s.collisionCheck->lossyScale() - openings), 0, 1e-5);
    b->harness.run(1.2);
    EXPECT_FALSE(s.nudging());
    EXPECT_EQ(s.gameObject()->localScale(), size);  // back to its own size
    // The nudge turns nothing: one turn without quick turns, two with.
    EXPECT_EQ(b->game().tapsMade, c.locked ? 1 : c.quick ? 2 : 1) << c.quick << c.locked;
    GameScript::hasRotateCount = false;
    GameScript::rotateCount = 0;
  }
}

TEST_F(Aids, UndoWaitsForItsTileToStopTurning) {
  auto b = level(3);
  b->harness.tap(5);
  b->at(5).rotate();  // a second turn of the same tile, still running
  b->harness.run(0.2);
  EXPECT_FALSE(b->game().undoTurn());
  EXPECT_EQ(b->game().turnHistory.size(), 1u);
  b->harness.run(1);
  EXPECT_EQ(b->game().tapsMade, 2);  // the running turn was not cut short
  EXPECT_TRUE(b->game().undoTurn());
  b->harness.run(1.1);
  EXPECT_EQ(b->game().turnHistory.size(), 1u);
  EXPECT_EQ(b->game().tapsMade, 3);
}

// Turns a tile as a hint says.
void follow(Board& b, const aids::Hint& h) {
  for (int k = 0; k < h.turns; ++k) {
    if (h.back) {
      b.at(h.cell).rotateBack();
    } else {
      b.at(h.cell).rotate();
    }
    b.harness.run(1.1);
  }
}

TEST_F(Aids, AHintTakesTheShortWayToTheSolution) {
  struct Case {
    int off;
    int turns;
    bool back;
  };
  for (const Case c : {Case{1, 1, true}, Case{5, 1, false}, Case{2, 2, true}, Case{4, 2, false}}) {
    auto b = level(c.off);
    EXPECT_EQ(b->game().fewestTaps, 6 - c.off);
    const auto h = b->game().findHint();
    ASSERT_TRUE(h) << c.off;
    EXPECT_EQ(h->cell, 5);
    EXPECT_EQ(h->turns, c.turns) << c.off;
    EXPECT_EQ(h->back, c.back) << c.off;
    follow(*b, *h);
    EXPECT_TRUE(GameScript::isComplete) << c.off;
    EXPECT_FALSE(b->game().findHint());  // nothing after completion
  }
}

TEST_F(Aids, AHintGoesToTheNearestOfSeveralSolutions) {
  // A three-way tile joins the source above to the sprout below in two orientations,
  // 0 and 3; from 1 the nearest is one back, though two forward is the fewest forward.
  struct Case {
    int start, turns;
    bool back;
  };
  for (const Case c : {Case{1, 1, true}, Case{2, 1, false}, Case{4, 1, true}, Case{5, 1, false}}) {
    Board b({{0, source(3)}, {5, pipe(ThreeLeft, c.start)}, {10, sprout(0)}});
    const auto h = b.game().findHint();
    ASSERT_TRUE(h) << c.start;
    EXPECT_EQ(h->cell, 5);
    EXPECT_EQ(h->turns, c.turns) << c.start;
    EXPECT_EQ(h->back, c.back) << c.start;
    follow(b, *h);
    EXPECT_TRUE(GameScript::isComplete) << c.start;
  }
}

// Source 0, bends at 5 and 6, sprout 1: four taps put 5 right, five (or one back) put 6 right.
std::map<int, Cell> twoBends() {
  auto cells = pathLevel({0, 5, 6, 1});
  cells[5].rotation = (cells[5].rotation + 2) % 6;
  cells[6].rotation = (cells[6].rotation + 1) % 6;
  return cells;
}

TEST_F(Aids, HintsLeadTileByTileToTheEndAndSparePinnedTiles) {
  Board b(twoBends());
  b.at(5).setPinned(true);
  auto first = b.game().findHint();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->cell, 6);  // the pinned tile is shown only when nothing else is wrong
  follow(b, *first);
  auto second = b.game().findHint();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->cell, 5);
  b.at(5).setPinned(false);
  b.at(5).rotate();  // no hint while a tile turns
  EXPECT_FALSE(b.game().findHint());
  b.harness.run(1.1);
  // One forward turn taken: the short way is now back past the start and on.
  auto third = b.game().findHint();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->cell, 5);
  follow(b, *third);
  EXPECT_TRUE(GameScript::isComplete);
}

TEST_F(Aids, StarsCountFromTheFewestTapsAndTheBestIsKept) {
  struct Case {
    int taps, fewest, stars;
  };
  const Case cases[] = {{3, 3, 3}, {5, 3, 3}, {6, 3, 2}, {10, 3, 2}, {11, 3, 1}, {40, -1, 3}, {0, 0, 3}, {4, 0, 2}, {5, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(aids::starsFor(c.taps, c.fewest), c.stars) << c.taps << " " << c.fewest;
  // Nine forward taps at the fewest; whole rounds of the first bend only add taps.
  for (const auto& [extra, stars, best] : {std::tuple{12, 2, 2}, {0, 3, 3}, {24, 1, 3}}) {
    Board b(twoBends());
    b.game().prepareAids();
    EXPECT_EQ(b.game().fewestTaps, 9);
    for (int t = 0; t < extra + 4; ++t) b.harness.tap(5);
    for (int t = 0; t < 5; ++t) b.harness.tap(6);
    ASSERT_TRUE(GameScript::isComplete);
    EXPECT_EQ(b.game().stars, stars) << extra;
    EXPECT_EQ(Prefs::getInt("stars1_1"), best) << extra;
  }
}

TEST(FocusWalk, StepsToTheNeighbourAndNeverWrapsAColumn) {
  const auto all = [](int) { return true; };
  struct Case {
    int from;
    aids::FocusMove move;
    int to;
  };
  using M = aids::FocusMove;
  const Case cases[] = {
      {4, M::Right, -1},      // the right edge does not wrap to the next row
      {9, M::Right, -1},     {5, M::Left, -1},       {3, M::Right, 4},  {2, M::Right, 3},
      {12, M::Left, 11},     {0, M::Up, -1},         {30, M::Down, -1}, {3, M::DownRight, 9},
      {3, M::UpRight, 4},    {2, M::UpRight, -1},    {7, M::UpRight, 3}, {7, M::DownLeft, 6},
      {1, M::UpLeft, 0},     {6, M::DownLeft, 10},  {24, M::DownRight, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(aids::focusMove(c.from, c.move, all), c.to) << c.from << " " << int(c.move);
  // Hidden cells are stepped over.
  EXPECT_EQ(aids::focusMove(0, M::Right, [](int c) { return c != 1 && c != 2; }), 3);
  EXPECT_EQ(aids::focusMove(2, M::Down, [](int c) { return c == 32; }), 32);
  EXPECT_EQ(aids::focusMove(2, M::Down, [](int) { return false; }), -1);
}

}  // namespace
