#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <climits>
#include <thread>

#include "core/game_script.h"
#include "core/generated_play.h"
#include "core/map_handler.h"
#include "level_fixture.h"
#include "online/analytics_manager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/android.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "presentation/coins.h"
#include "screens/level_script.h"

using namespace rillmark;
using namespace rillmark::testing;
namespace fs = std::filesystem;

namespace {

// A board with the screen parts the controller talks to, and a log of events.
class PlayFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::deleteAll();
    dir = fs::temp_directory_path() / ("rillmark-flow-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    analytics::setEventFile((dir / "events.jsonl").string());
    LevelScript::sectionID = 1;
    GameScript::selectedLevel = 0;
  }
  void TearDown() override {
    analytics::setEventFile("");
    fs::remove_all(dir);
  }

  // Builds `cells` as level `index` (the table entry the controller plays).
  void play(const std::map<int, Cell>& cells, int index = 0, std::optional<int> turn = {},
            std::optional<int> time = {}) {
    harness.setup = [this](GameScript& g) {
      GameObject* ui = engine.createObject("ui");
      g.currentLevelText = ui->createChild("currentLevelText");
      g.currentLevelText->addComponent<Label>();
      g.lblRotateCount = ui->createChild("lbl")->addComponent<Label>();
      g.dialogComplete = ui->createChild("dialogComplete");
      g.dialogComplete->createChild("level")->addComponent<Label>();
      g.dialogComplete->setActive(false);
      g.dialogGameOver = ui->createChild("dialogGameOver");
      g.dialogGameOver->createChild("title")->addComponent<Label>();
      g.dialogGameOver->setActive(false);
      g.dialgoPause = ui->createChild("dialgoPause");
      g.dialgoPause->setActive(false);
      g.dialogNewFunction = ui->createChild("dialogNewFunction");
      g.dialogNewFunction->setActive(false);
      g.textDialogNewFunction = ui->createChild("text");
      g.textDialogNewFunction->addComponent<Label>();
      g.gameplay_panel = ui->createChild("gameplay_panel");
      g.tutorial_panel = ui->createChild("tutorial_panel");
      GameObject* skip = ui->createChild("skip");
      g.skipbtn = skip->addComponent<Button>();
      g.gameplay_btns = {g.skipbtn};
      for (int i = 0; i < 3; ++i) g.gameObject()->addComponent<AudioSource>();
    };
    ASSERT_TRUE(harness.load(levelText(cells, turn, time), index));
  }

  std::vector<std::string> events() {
    std::ifstream in(dir / "events.jsonl");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
      const auto a = line.find("\"name\":\"") + 8;
      names.push_back(line.substr(a, line.find('"', a) - a));
    }
    return names;
  }
  std::string text(GameObject* o) { return o->getComponent<Label>()->text; }

  fs::path dir;
  Engine engine;
  BoardHarness harness{engine};
  GameScript& g() { return harness.game(); }
};

std::map<int, Cell> oneTurnFromWin() {
  // Source, straight turned off by one step, sprout: one tap... after the straight
  // turns twice more (a straight repeats every 3 taps).
  return {{0, source(3)}, {5, pipe(Straight, 1)}, {10, sprout(0)}, {20, pipe(Cap, 0)}};
}

TEST_F(PlayFlow, CompletionStoresProgressRewardsAndOpensThePanelTwoSecondsLater) {
  LevelScript::sectionID = 2;
  Prefs::setInt("Levels", 10);
  play(oneTurnFromWin(), 6);
  EXPECT_EQ(text(g().currentLevelText), "Level 7");  // the level played, not the stored "Levels"
  harness.tap(5);
  harness.tap(5);
  EXPECT_TRUE(GameScript::isComplete);
  EXPECT_EQ(Prefs::getInt("level2_7", 0), 1);
  EXPECT_EQ(Prefs::getInt("Levels", 0), 7);
  // Wet placed tiles: the source, the straight and the sprout.
  EXPECT_EQ(g().num, 3);
  EXPECT_EQ(Prefs::getInt("coins", 0), 300);
  EXPECT_EQ(text(g().dialogComplete->find("level")), "2 - 7");
  EXPECT_FALSE(g().dialogComplete->activeSelf());
  EXPECT_FALSE(g().skipbtn->interactable);
  harness.run(1.7);  // 2 s after completion (two taps ago minus the second turn's wait)
  EXPECT_FALSE(g().dialogComplete->activeSelf());
  harness.run(0.4);
  EXPECT_TRUE(g().dialogComplete->activeSelf());
  EXPECT_EQ(events(), (std::vector<std::string>{"Level_Start_7", "Level_Complete_7"}));

  // Playing it again adds the reward again.
  play(oneTurnFromWin(), 6);
  harness.tap(5);
  harness.tap(5);
  EXPECT_EQ(Prefs::getInt("coins", 0), 600);
}

TEST_F(PlayFlow, TheLastLevelKeepsLevelsAt29AndCannotBeSkipped) {
  play(oneTurnFromWin(), 29);
  EXPECT_FALSE(g().skipbtn->interactable);
  g().skip_level();
  EXPECT_EQ(GameScript::selectedLevel, 29);
  harness.tap(5);
  harness.tap(5);
  EXPECT_EQ(Prefs::getInt("Levels", 0), 29);
  EXPECT_EQ(events().back(), "Level_Complete_30");
}

TEST_F(PlayFlow, SkipAndNextMoveOnWithoutSavingAndSkipSendsTheNewLevel) {
  engine.scenes().add("PlayScene", 4, [](Engine&) {});
  engine.scenes().add("MenuScene", 2, [](Engine&) {});
  play(oneTurnFromWin(), 28);
  g().skip_level();
  EXPECT_EQ(GameScript::selectedLevel, 29);
  EXPECT_EQ(Prefs::getInt("Levels", 0), 29);
  EXPECT_EQ(events().back(), "Level_skip_30");
  EXPECT_FALSE(Prefs::getInt("level1_29", 0));  // skipping completes nothing
  engine.frame(1 / 60.0f);
  EXPECT_EQ(engine.scenes().activeName(), "PlayScene");
}

TEST_F(PlayFlow, NextLevelFromTheLastLevelGoesHome) {
  engine.scenes().add("PlayScene", 4, [](Engine&) {});
  engine.scenes().add("MenuScene", 2, [](Engine&) {});
  play(oneTurnFromWin(), 29);
  g().nextLevel();
  engine.frame(1 / 60.0f);
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
  EXPECT_EQ(GameScript::selectedLevel, 29);
}

TEST_F(PlayFlow, NavigationLoadsTheRightScreenAndNextStoresTheLevel) {
  struct Case {
    void (GameScript::*go)();
    const char* scene;
    int selected, levels;  // -1: "Levels" untouched
  };
  const Case cases[] = {{&GameScript::replay, "PlayScene", 6, -1},
                        {&GameScript::nextLevel, "PlayScene", 7, 7},
                        {&GameScript::toLevelScreen, "LevelScene", 6, -1},
                        {&GameScript::toHome, "MenuScene", 6, -1}};
  for (const Case& c : cases) {
    // A load takes the board with it: an engine of its own for each.
    Prefs::deleteAll();
    Engine e;
    for (const char* s : {"PlayScene", "LevelScene", "MenuScene"}) e.scenes().add(s, 2, [](Engine&) {});
    BoardHarness h{e};
    ASSERT_TRUE(h.load(levelText(oneTurnFromWin()), 6));
    (h.game().*c.go)();
    e.frame(1 / 60.0f);
    EXPECT_EQ(e.scenes().activeName(), c.scene);
    EXPECT_EQ(GameScript::selectedLevel, c.selected);
    EXPECT_EQ(Prefs::getInt("Levels", -1), c.levels);
  }
}

TEST_F(PlayFlow, SkipIsOpenOnEveryLevelButTheLastAndTheScreenStaysAwake) {
  for (const int index : {0, 27, 28, 29}) {
    device::setKeepScreenOn(false);
    play(oneTurnFromWin(), index);
    EXPECT_EQ(g().skipbtn->interactable, index < 29) << index;
    EXPECT_TRUE(device::keepScreenOn());
  }
}

TEST_F(PlayFlow, ADamagedCoinTotalCountsAsNoneWhenCoinsAreAdded) {
  for (const int stored : {-500, INT_MIN}) {
    Prefs::setInt("coins", stored);
    play(oneTurnFromWin());
    harness.tap(5);
    harness.tap(5);
    ASSERT_TRUE(GameScript::isComplete);
    EXPECT_EQ(Prefs::getInt("coins"), 300) << stored;
  }
}

TEST_F(PlayFlow, DailyAndEndlessLevelsArmTheMoveLimitTheyBring) {
  // Generated levels bring a limit now and then; look for one of each kind.
  play(oneTurnFromWin());  // the screen parts
  auto armed = [&](bool daily) {
    const int turn = level::docInt(generated::kGeneratedLevel, "turn");
    harness.build(generated::kGeneratedLevel);
    EXPECT_EQ(GameScript::hasRotateCount, turn > 0) << daily;
    if (turn <= 0) return false;
    EXPECT_EQ(GameScript::rotateCount, turn) << daily;
    EXPECT_EQ(g().lblRotateCount->text, "Moves: " + std::to_string(turn)) << daily;
    return true;
  };
  bool dailyLimit = false, endlessLimit = false;
  const long sunday = *generated::dayNumber("2026-12-27");
  for (int week = 0; week < 80 && !dailyLimit; ++week) {
    ASSERT_TRUE(generated::startDaily(generated::isoDate(sunday + 7 * week)));
    dailyLimit = armed(true);
  }
  for (int run = 1; run < 80 && !endlessLimit; ++run) {
    Prefs::setInt("endlessRun", run);
    Prefs::setInt("endlessDepth", 27);
    ASSERT_TRUE(generated::startEndless());
    endlessLimit = armed(false);
  }
  generated::stop();
  EXPECT_TRUE(dailyLimit);
  EXPECT_TRUE(endlessLimit);
}

TEST_F(PlayFlow, ATurnRumblesWhatCanVibrateWhileVibrationIsOn) {
  std::vector<int> rumbles;
  device::setVibrator([&](int ms) { rumbles.push_back(ms); return true; }, [] { return true; });
  play(oneTurnFromWin());
  harness.tap(20);  // the switch is on while absent
  EXPECT_EQ(rumbles, std::vector<int>{Soil::kTurnRumbleMs});
  Prefs::setInt("VibrateState", 0);
  harness.tap(20);
  EXPECT_EQ(rumbles.size(), 1u);
  device::setVibrator({}, {});
  Prefs::setInt("VibrateState", 1);
  harness.tap(20);  // nothing to vibrate: the turn goes on as ever
  EXPECT_EQ(rumbles.size(), 1u);
  EXPECT_FALSE(harness.soil(20)->isRotating);
}

TEST_F(PlayFlow, FirstTapOnATurnableTileEndsTheTutorialPanel) {
  play(oneTurnFromWin());
  EXPECT_FALSE(g().gameplay_panel->activeSelf());
  EXPECT_TRUE(g().tutorial_panel->activeSelf());
  harness.tap(0);  // a source: no tutorial step
  EXPECT_TRUE(g().tutorial_panel->activeSelf());
  harness.tap(20);
  EXPECT_TRUE(g().gameplay_panel->activeSelf());
  EXPECT_FALSE(g().tutorial_panel->activeSelf());
  EXPECT_EQ(Prefs::getInt("tutorial", 0), 1);
}

TEST_F(PlayFlow, MoveLimitOfLevel12CountsDownAndLosesWithLockedTiles) {
  play(oneTurnFromWin(), 11, 2);
  EXPECT_TRUE(GameScript::hasRotateCount);
  EXPECT_TRUE(g().dialogNewFunction->activeSelf());
  EXPECT_EQ(text(g().textDialogNewFunction), "You have limited rotations");
  EXPECT_EQ(g().lblRotateCount->text, "Moves: 2");
  harness.tap(20);
  EXPECT_EQ(g().lblRotateCount->text, "Moves: 1");
  harness.tap(20);
  EXPECT_EQ(g().lblRotateCount->text, "Moves: 0");
  EXPECT_TRUE(GameScript::isGameOver);
  EXPECT_TRUE(g().dialogGameOver->activeSelf());
  EXPECT_EQ(text(g().dialogGameOver->find("title")), "Out of moves");
  harness.tap(5);
  EXPECT_TRUE(harness.soil(5)->isRotating);  // locked for the rest of the level
  EXPECT_FALSE(GameScript::isComplete);

  // A winning last move wins: the lost check sees the finished board.
  play(oneTurnFromWin(), 11, 2);
  harness.tap(5);
  harness.tap(5);
  EXPECT_TRUE(GameScript::isComplete);
  EXPECT_FALSE(GameScript::isGameOver);

  // Without a positive "turn" the level plays unlimited instead of locking up.
  play(oneTurnFromWin(), 11);
  EXPECT_FALSE(GameScript::hasRotateCount);
  harness.tap(20);
  EXPECT_FALSE(harness.soil(20)->isRotating);

  // Limits never carry over to another level.
  play(oneTurnFromWin(), 3, 2);
  EXPECT_FALSE(GameScript::hasRotateCount);
  harness.tap(20);
  EXPECT_FALSE(GameScript::isGameOver);
  EXPECT_EQ(g().lblRotateCount->text, "");
}

TEST_F(PlayFlow, TimeLimitOfLevel17StartsWhenTheNoticeClosesAndTicksEachSecond) {
  play(oneTurnFromWin(), 16, {}, 3);
  EXPECT_EQ(text(g().textDialogNewFunction), "You have limited times");
  EXPECT_EQ(g().lblRotateCount->text, "Time: 3s");
  harness.run(2);
  EXPECT_EQ(GameScript::timeRequire, 3);  // nothing counts while the notice is open
  g().closeDialogFunctionAndCountTime();
  EXPECT_FALSE(g().dialogNewFunction->activeSelf());
  harness.run(0.95);
  EXPECT_EQ(GameScript::timeRequire, 3);
  harness.run(0.1);
  EXPECT_EQ(g().lblRotateCount->text, "Time: 2s");
  // A pause holds the countdown; it goes on with the rest of the second it was in.
  g().pauseGame();
  harness.run(5);
  EXPECT_EQ(GameScript::timeRequire, 2);
  EXPECT_FALSE(GameScript::isGameOver);
  g().pauseGame();  // a second pause changes nothing
  g().resumeGame();
  EXPECT_FALSE(g().dialgoPause->activeSelf());
  harness.run(0.9);
  EXPECT_EQ(GameScript::timeRequire, 2);
  harness.run(0.1);
  EXPECT_EQ(GameScript::timeRequire, 1);
  g().resumeGame();  // resuming an unpaused level starts no second countdown
  harness.run(1);
  EXPECT_EQ(g().lblRotateCount->text, "Time: 0s");
  EXPECT_TRUE(GameScript::isGameOver);
  EXPECT_EQ(text(g().dialogGameOver->find("title")), "Out of time");
  harness.run(2);
  EXPECT_EQ(GameScript::timeRequire, 0);  // the countdown stopped at 0
}

// A level won against the clock stays won: its countdown stops with the
// completion, so the lost panel never opens over the completion panel.
TEST_F(PlayFlow, CompletingATimedLevelStopsItsCountdown) {
  play(oneTurnFromWin(), 16, {}, 6);
  g().closeDialogFunctionAndCountTime();
  harness.tap(5);
  harness.tap(5);
  ASSERT_TRUE(GameScript::isComplete);
  const int left = GameScript::timeRequire;
  EXPECT_GT(left, 0);
  harness.run(10);
  EXPECT_EQ(GameScript::timeRequire, left);
  EXPECT_FALSE(GameScript::isGameOver);
  EXPECT_FALSE(g().dialogGameOver->activeSelf());
  EXPECT_TRUE(g().dialogComplete->activeSelf());
}

TEST_F(PlayFlow, MultiplierPreviewsAppliesSaturatesAndFliesCoins) {
  play(oneTurnFromWin());
  Prefs::setInt("coins", 1000);
  auto* doubler = engine.createObject("doubler")->addComponent<ScoreDoubler>();
  doubler->scoretext = engine.createObject("preview")->addComponent<Label>();
  EXPECT_EQ(g().type, coins_double::two);  // a new controller doubles
  doubler->score3x();
  EXPECT_EQ(doubler->scoretext->text, "3,000");
  EXPECT_EQ(Prefs::getInt("coins", 0), 1000);  // a preview changes nothing
  g().reward_result();
  EXPECT_EQ(Prefs::getInt("coins", 0), 3000);
  g().reward_result();  // pressed twice: multiplied twice
  EXPECT_EQ(Prefs::getInt("coins", 0), 9000);
  g().type = coins_double::none;
  g().reward_result();
  EXPECT_EQ(Prefs::getInt("coins", 0), 9000);
  Prefs::setInt("coins", 1'500'000'000);
  doubler->score5x();
  EXPECT_EQ(doubler->scoretext->text, "2.14B");
  g().reward_result();
  EXPECT_EQ(Prefs::getInt("coins", 0), 2147483647);
  g().num = 5;
  g().set_Score();  // a reward at the top stays at the top
  EXPECT_EQ(Prefs::getInt("coins", 0), 2147483647);

  // Coins fly to their target; the one marked last closes the panel.
  GameObject* panel = engine.createObject("coins_doubler_object");
  GameObject* flight = engine.createObject("multiple_coins_obj");
  GameObject* next = engine.createObject("next_btn");
  next->setActive(false);
  g().coins_doubler_object = panel;
  g().multiple_coins_obj = flight;
  g().next_btn = next;
  GameObject* target = engine.createObject("target");
  target->setLocalPosition({2, 0, 0});
  flight->setActive(false);
  auto* late = flight->createChild("late")->addComponent<CoinsAnimation>();
  late->target = target;
  late->speed = 0.5f;
  auto* last = flight->createChild("last")->addComponent<CoinsAnimation>();
  last->target = target;
  last->islast = true;
  Prefs::setInt("coins", 700);
  g().type = coins_double::four;
  g().claim_multiplier();
  g().claim_multiplier();  // pressed again before the coins land: still one multiplication
  EXPECT_EQ(Prefs::getInt("coins", 0), 2800);
  EXPECT_TRUE(flight->activeSelf());
  harness.run(2.4);
  EXPECT_TRUE(last->isFollowing);
  harness.run(0.2);  // 0.5 s wait + 2 units at 1 per second
  EXPECT_FALSE(last->isFollowing);
  EXPECT_FALSE(flight->activeSelf());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(next->activeSelf());
}

TEST_F(PlayFlow, SharingCapturesTheScreenThenBuildsTheIntentInOrder) {
  play(oneTurnFromWin());
  android::clearCalls();
  g().shareScreenShot();
  EXPECT_TRUE(android::calls().empty());  // nothing before the capture is written
  std::vector<Engine::CaptureRequest> reqs = engine.takeCaptureRequests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(fs::path(reqs[0].path).filename(), "share.png");
  reqs[0].done(true);
  std::vector<std::string> want = {"new android.content.Intent()", "android.content.Intent.ACTION_SEND",
                                   ".setAction(", "android.net.Uri.parse(\"file://", "EXTRA_STREAM",
                                   ".putExtra(", ".setType(\"image/jpeg\")", "EXTRA_SUBJECT",
                                   ".putExtra(", "EXTRA_TEXT", ".putExtra(", "currentActivity",
                                   ".startActivity("};
  size_t at = 0;
  for (const auto& call : android::calls())
    if (at < want.size() && call.find(want[at]) != std::string::npos) ++at;
  EXPECT_EQ(at, want.size()) << "stopped before " << (at < want.size() ? want[at] : "");
  bool textRight = false;
  for (const auto& call : android::calls())
    textRight |= call.find("\"Save the tree, save the world! http") != std::string::npos &&
                 call.find("  #rillmark\"") != std::string::npos;
  EXPECT_TRUE(textRight);
}

TEST(Analytics, ReadinessComesFromAThreadAndEventsAreJsonLines) {
  const fs::path file = fs::temp_directory_path() / ("rillmark-events-" + std::to_string(::getpid()));
  fs::remove(file);
  analytics::setEventFile(file.string());
  {
    Engine engine;
    auto* m = engine.createObject("a")->addComponent<AnalyticsManager>();
    engine.frame(0.016f);
    analytics::waitForPendingChecks();
    EXPECT_TRUE(m->ready());
  }
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([t] {
      for (int i = 0; i < 50; ++i) analytics::logEvent("Level_Start_" + std::to_string(t));
    });
  for (auto& s : senders) s.join();
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    EXPECT_EQ(line.rfind("{\"name\":\"Level_Start_", 0), 0u) << line;
    EXPECT_EQ(line.back(), '}');
  }
  EXPECT_EQ(lines, 200);
  analytics::setEventFile("");
  fs::remove(file);
}

}  // namespace
