// The daily level and the endless run, played from the menu on the built game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/generated_play.h"
#include "tests/app/game_run.h"

namespace fs = std::filesystem;
using namespace rillmark;
using namespace rillmark::testing;

namespace {

struct GameRun {
  fs::path root;
  explicit GameRun(const char* name) : root(fs::temp_directory_path() / (std::string("rillmark-") + name + "-" +
                                                                     std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root / "data");
  }
  ~GameRun() { fs::remove_all(root); }

  // Taps of the tool's fewest-taps solution of the level it generates with these arguments.
  std::string solutionTaps(const std::string& generateArgs) {
    const std::string tool = RILLMARK_LEVEL_TOOL;
    const fs::path level = root / "level.json", solve = root / "solve.json";
    EXPECT_EQ(std::system((tool + " generate " + generateArgs + " --out " + level.string()).c_str()), 0);
    EXPECT_EQ(std::system((tool + " solve " + level.string() + " > " + solve.string()).c_str()), 0);
    return solutionClicks(slurp(solve));
  }

  void play(const std::string& script, const std::string& env) {
    std::ofstream(root / "run.txt") << script;
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " " + RILLMARK_BINARY +
                            " --data-dir " + (root / "data").string() + " --scene MenuScene --script " +
                            (root / "run.txt").string() + " > " + (root / "game.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(root / "game.txt");
  }

  std::optional<json::Value> prefs() { return json::parse(slurp(root / "data" / "prefs.json")); }
  std::optional<json::Value> state(const char* name) { return json::parse(slurp(root / name)); }
};

// Solved, then claimed and gone on: the completion panel's claim and next buttons.
const char* kClaimAndGoOn = "wait 2.5\nclick 270 688\nwait 3\nclick 270 607\nwait 2\n";
const char* kDailyButton = "click 58 130\nwait 4\n";
const char* kEndlessButton = "click 58 254\nwait 4\n";

TEST(DailyLevel, PlayedFromTheMenuCountsTheDayAndLeavesTheLevelsAlone) {
  GameRun run("daily");
  const std::string taps = run.solutionTaps("--daily 2026-12-21");
  ASSERT_FALSE(taps.empty());
  run.play(std::string("wait 1\n") + kDailyButton + "state " + (run.root / "play.json").string() + "\n" + taps +
               kClaimAndGoOn + "state " + (run.root / "after.json").string() + "\n",
           "RILLMARK_TODAY=2026-12-21");
  auto play = run.state("play.json"), after = run.state("after.json");
  ASSERT_TRUE(play && after);
  EXPECT_EQ(play->member("banner")->text(),
            std::string("Monday 21 December\nDaily · ") +
                generated::difficultyWord(generated::dailyDifficulty(*generated::dayNumber("2026-12-21"))));
  EXPECT_EQ(after->member("scene")->text(), "MenuScene");  // a day has one level
  auto prefs = run.prefs();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(storedInt(*prefs, "daily_2026-12-21"), 1);
  EXPECT_EQ(storedInt(*prefs, "dailyStreak"), 1);
  EXPECT_GT(storedInt(*prefs, "coins"), 0);
  EXPECT_GT(storedInt(*prefs, "bestTapsDaily_2026-12-21"), 0);
  // The thirty levels' progress is untouched.
  EXPECT_EQ(storedInt(*prefs, "Levels"), -1);
  EXPECT_EQ(storedInt(*prefs, "level1_1"), -1);
  EXPECT_EQ(storedInt(*prefs, "stars1_31"), -1);
  EXPECT_GE(storedInt(*prefs, "starsDaily_2026-12-21"), 1);
  EXPECT_NE(slurp(run.root / "data" / "analytics.jsonl").find("Daily_Complete_2"), std::string::npos);
}

TEST(DailyLevel, ACountTheStoreCannotHoldOrADayAheadStartsTheStreakAgain) {
  // One start with the clock far ahead left its day behind, and the streak
  // was edited to the largest int.
  GameRun run("daily-ahead");
  std::ofstream(run.root / "data" / "prefs.json")
      << "{\"dailyLast\": {\"s\": \"9999-12-31\"}, \"dailyStreak\": {\"i\": 2147483647}, \"tutorial\": {\"i\": 1}}";
  const std::string taps = run.solutionTaps("--daily 2026-12-21");
  ASSERT_FALSE(taps.empty());
  run.play(std::string("wait 1\n") + kDailyButton + taps + kClaimAndGoOn + "state " +
               (run.root / "after.json").string() + "\n",
           "RILLMARK_TODAY=2026-12-21");
  auto prefs = run.prefs();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(storedInt(*prefs, "dailyStreak"), 1);
  EXPECT_EQ(prefs->member("dailyLast")->member("s")->text(), "2026-12-21");
  auto after = run.state("after.json");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->member("scene")->text(), "MenuScene");
}

TEST(EndlessRun, GoesOnToTheNextLevelAndResumesThere) {
  GameRun run("endless");
  // A run of our own choosing, so the tool can make its levels too.
  std::ofstream(run.root / "data" / "prefs.json") << "{\"endlessRun\": {\"i\": 77}, \"tutorial\": {\"i\": 1}}";
  const std::string taps = run.solutionTaps("--endless 0 --run 77");
  ASSERT_FALSE(taps.empty());
  run.play(std::string("wait 1\n") + kEndlessButton + taps + kClaimAndGoOn + "state " +
               (run.root / "next.json").string() + "\n",
           "");
  auto next = run.state("next.json");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->member("scene")->text(), "PlayScene");
  EXPECT_EQ(next->member("banner")->text(), "Endless 2");
  auto prefs = run.prefs();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(storedInt(*prefs, "endlessDepth"), 1);
  EXPECT_EQ(storedInt(*prefs, "endlessBest"), 1);
  EXPECT_EQ(storedInt(*prefs, "Levels"), -1);
  EXPECT_GT(storedInt(*prefs, "bestTapsEndless_77_1"), 0);  // the run's own record

  // A new start resumes the run at its second level.
  run.play(std::string("wait 1\n") + kEndlessButton + "state " + (run.root / "resumed.json").string() + "\n", "");
  auto resumed = run.state("resumed.json");
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->member("banner")->text(), "Endless 2");
}

}  // namespace
