// A level left in the middle goes on where it was at its next play; a replay,
// a completed or lost level and a changed level start fresh.
#include "core/generated_play.h"
#include "core/play_resume.h"
#include "core/soil.h"
#include "screens_fixture.h"
#include "tests/core/level_fixture.h"

#include <fstream>
#include <iterator>

namespace rillmark::testing {
namespace {

class Resume : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Prefs::setInt("tutorial", 1);
    LevelSelection::sectionID = 1;
  }
  void TearDown() override {
    generated::stop();
    ScreensTest::TearDown();
  }
  GameScript& game() { return *GameScript::instance; }
  void play(int level) {
    GameScript::selectedLevel = level;
    open("PlayScene");
    step(0.3);
    if (game().dialogNewFunction->activeSelf()) game().closeDialogFunctionAndCountTime();
  }
  // The n-th tile of the board that turns.
  int turnable(int n) {
    for (int i = 0; i < 35; ++i)
      if (Soil* s = game().soilAt(i); s->gameObject()->activeSelf() && turnableKind(s->soilID, s->isEnd) && n-- == 0)
        return i;
    ADD_FAILURE() << "too few tiles turn";
    return 0;
  }
  void tap(int cell, bool back = false) {
    game().soilAt(cell)->tapTurn(back);
    step(1.1);
  }
  // What a player sees of the board: each cell's turn and water.
  struct Seen {
    std::vector<quat> turns;
    std::vector<bool> wet;
  };
  Seen board() {
    Seen s;
    for (int i = 0; i < 35; ++i) {
      Soil* soil = game().soilAt(i);
      s.turns.push_back(soil->gameObject()->localRotation());
      s.wet.push_back(soil->hasWater);
    }
    return s;
  }
  static void expectSame(const Seen& a, const Seen& b) {
    for (size_t i = 0; i < a.turns.size(); ++i) {
      EXPECT_GT(std::abs(glm::dot(a.turns[i], b.turns[i])), 1 - 1e-4f) << "cell " << i;
      EXPECT_EQ(a.wet[i], b.wet[i]) << "cell " << i;
    }
  }
  // Leaves through the menu and plays the level again.
  void leaveAndPlay(int level) {
    open("MenuScene");
    play(level);
  }
};

// Level 12 has a move limit: the board, the moves, the taps and the undo history come back.
TEST_F(Resume, ALevelLeftInTheMiddleGoesOnWhereItWas) {
  play(11);
  const int a = turnable(0), b = turnable(1);
  tap(a);
  tap(a);
  tap(b, true);
  ASSERT_TRUE(game().undoTurn());
  step(1.1);
  const Seen beforeLast = board();
  tap(b);
  step(0.5);
  const Seen before = board();
  const int moves = GameScript::rotateCount, taps = game().tapsMade;
  const auto history = game().turnHistory;
  const double played = game().secondsPlayed();
  // Stored at the turn, on disk once the store's writer has it there.
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  EXPECT_TRUE(Prefs::flush());
  std::ifstream file(dir / "prefs.json");
  const std::string onDisk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(onDisk.find("playing1_12"), std::string::npos);

  leaveAndPlay(11);
  expectSame(before, board());
  EXPECT_EQ(GameScript::rotateCount, moves);
  EXPECT_EQ(game().lblRotateCount->text, "Moves: " + std::to_string(moves));
  EXPECT_EQ(game().tapsMade, taps);
  ASSERT_EQ(game().turnHistory.size(), history.size());
  for (size_t i = 0; i < history.size(); ++i) {
    EXPECT_EQ(game().turnHistory[i].cell, history[i].cell);
    EXPECT_EQ(game().turnHistory[i].angle, history[i].angle);
  }
  EXPECT_NEAR(game().secondsPlayed(), played, 0.6);
  // The history undoes on the board it came back to.
  ASSERT_TRUE(game().undoTurn());
  step(1.1);
  expectSame(beforeLast, board());
}

// Level 1: cells 12 and 17 each want one forward tap.
TEST_F(Resume, AReplayACompletedOrALostLevelStartsFresh) {
  play(0);
  const Seen fresh = board();
  tap(12);
  game().replay();
  step(0.4);
  expectSame(fresh, board());
  EXPECT_EQ(game().tapsMade, 0);

  tap(12);
  leaveAndPlay(0);
  EXPECT_EQ(game().tapsMade, 1);
  tap(17);
  ASSERT_TRUE(GameScript::isComplete);
  EXPECT_EQ(game().records.taps, 2);  // the taps before leaving count
  leaveAndPlay(0);
  expectSame(fresh, board());
  EXPECT_EQ(game().tapsMade, 0);

  // Lost for want of moves: the next play has them all again.
  play(11);
  const int all = GameScript::rotateCount;
  const int c = turnable(0);
  for (int i = 0; i < 60 && !GameScript::isGameOver; ++i) tap(c);
  ASSERT_TRUE(GameScript::isGameOver);
  leaveAndPlay(11);
  EXPECT_EQ(GameScript::rotateCount, all);
  EXPECT_FALSE(Prefs::hasKey("playing1_12"));
}

// A zigzag that six sweeps of a turn cannot fill, though the build's first
// evaluation can: after the turns its end is dry, and it comes back dry.
TEST_F(Resume, TheWaterComesBackAsTheLastTurnLeftIt) {
  writeData("lv1_1.txt", levelText(pathLevel({5, 1, 7, 3, 9, 14, 13, 17, 16, 20, 25, 21, 27, 23, 29, 34})));
  play(0);
  ASSERT_TRUE(game().soilAt(34)->hasWater);
  for (int t = 0; t < 6; ++t) tap(34);
  ASSERT_TRUE(game().soilAt(29)->hasWater);
  ASSERT_FALSE(game().soilAt(34)->hasWater);
  const Seen before = board();
  leaveAndPlay(0);
  expectSame(before, board());
  EXPECT_FALSE(GameScript::isComplete);
  EXPECT_EQ(game().tapsMade, 6);
}

// Level 17's seconds left come back, and run again from when its notice closes.
TEST_F(Resume, TheSecondsLeftComeBack) {
  play(16);
  step(3.05);
  tap(turnable(0));
  const int left = GameScript::timeRequire;
  ASSERT_LT(left, game().getTime(16));
  leaveAndPlay(16);
  EXPECT_EQ(GameScript::timeRequire, left);
  EXPECT_EQ(game().lblRotateCount->text, "Time: " + std::to_string(left) + "s");
  step(1.05);
  EXPECT_EQ(GameScript::timeRequire, left - 1);
}

// What was stored must fit the level now: a changed document, damage or
// turns the board cannot take start the level fresh and are forgotten.
TEST_F(Resume, AStateThatDoesNotFitItsLevelIsDropped) {
  play(0);
  tap(12);
  open("MenuScene");
  const std::string good = Prefs::getString("playing1_1");
  ASSERT_FALSE(good.empty());
  const auto swap = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string docAt = good.substr(good.find("\"document\":\"") + 12, 16);
  const std::string cases[] = {
      swap(docAt, "0000000000000000"),  // another document stood there
      swap("[[12,-1]]", "[[0,-1]]"),     // an empty cell
      swap("[[12,-1]]", "[[12,2]]"),     // not one step
      swap("\"taps\":1", "\"taps\":0"),  // fewer taps than turns
      "{\"document\":",                  // damaged
      "[]",
  };
  for (const std::string& stored : cases) {
    Prefs::setString("playing1_1", stored);
    play(0);
    EXPECT_EQ(game().tapsMade, 0) << stored;
    EXPECT_TRUE(game().turnHistory.empty()) << stored;
    EXPECT_FALSE(Prefs::hasKey("playing1_1")) << stored;
    open("MenuScene");
  }
  Prefs::setString("playing1_1", good);
  play(0);
  EXPECT_EQ(game().tapsMade, 1);
}

// Each section keeps its own; a daily goes on only on its own day.
TEST_F(Resume, SectionsAndDaysKeepTheirOwn) {
  play(0);
  tap(12);
  open("MenuScene");
  LevelSelection::sectionID = 2;
  play(0);
  EXPECT_EQ(game().tapsMade, 0);
  LevelSelection::sectionID = 1;
  play(0);
  EXPECT_EQ(game().tapsMade, 1);
  open("MenuScene");

  ASSERT_TRUE(generated::startDaily("2027-01-03"));
  play(generated::kGeneratedLevel);
  tap(turnable(0));
  open("MenuScene");
  ASSERT_TRUE(Prefs::hasKey("playingDaily"));
  ASSERT_TRUE(generated::startDaily("2027-01-04"));
  play(generated::kGeneratedLevel);
  EXPECT_EQ(game().tapsMade, 0);  // another day, another level
  open("MenuScene");
  ASSERT_TRUE(generated::startDaily("2027-01-03"));
  play(generated::kGeneratedLevel);
  EXPECT_EQ(game().tapsMade, 0);  // the next day's play took the slot
}

}  // namespace
}  // namespace rillmark::testing
