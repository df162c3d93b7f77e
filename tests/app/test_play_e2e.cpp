// A player's first level, start to reward, on the built game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/game_run.h"

namespace fs = std::filesystem;
using namespace rillmark;
using namespace rillmark::testing;

namespace {

// A small file system of its own for one test, where the machine allows mounting.
struct SmallDisk {
  fs::path dir;
  bool mounted = false;
  SmallDisk(const fs::path& at, const char* size) : dir(at) {
    fs::create_directories(dir);
    mounted = std::system(("mount -t tmpfs -o size=" + std::string(size) + " rillmark-test " + dir.string() +
                           " 2>/dev/null").c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) std::system(("umount " + dir.string()).c_str());
  }
};

void playLevelOne(const fs::path& root, const std::string& options = "") {
  // The level tool's fewest taps for level 1.
  ASSERT_EQ(std::system((std::string(RILLMARK_LEVEL_TOOL) + " solve 1 > " + (root / "solve.json").string()).c_str()), 0);
  const std::string taps = solutionClicks(slurp(root / "solve.json"));
  ASSERT_FALSE(taps.empty());
  std::ostringstream script;
  script << "wait 0.5\n" << taps;
  // The completion panel opens 2 s later: claim the multiplier, let the coins fly, go on.
  script << "wait 2.5\nscreenshot " << (root / "complete.png").string() << "\nclick 270 688\nwait 3\n"
         << "screenshot " << (root / "claimed.png").string() << "\nclick 270 607\nwait 1\n";
  std::ofstream(root / "run.txt") << script.str();
  const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + RILLMARK_BINARY +
                          " --data-dir " + (root / "data").string() + " --scene PlayScene --script " +
                          (root / "run.txt").string() + " " + options + " > " + (root / "game.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(root / "game.txt");
}

// Progress comes first on a full disk: on a 64 KiB data folder that also holds
// the picture cache (the worst case), the cache writes nothing and the level,
// "Levels" and the coins are stored.
TEST(FirstLevel, ATinyDiskStillKeepsTheCompletedLevel) {
  const fs::path root = fs::temp_directory_path() / ("rillmark-tiny-" + std::to_string(::getpid()));
  fs::remove_all(root);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{root};
  SmallDisk disk(root / "data", "64k");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small file system here";
  playLevelOne(root, "--cache-dir " + (root / "data" / "cache").string());
  auto prefs = json::parse(slurp(root / "data" / "prefs.json"));
  ASSERT_TRUE(prefs) << slurp(root / "game.txt");
  EXPECT_EQ(storedInt(*prefs, "level1_1"), 1);
  EXPECT_EQ(storedInt(*prefs, "Levels"), 1);
  EXPECT_GE(storedInt(*prefs, "coins"), 600);
  EXPECT_TRUE(fs::exists(root / "complete.png"));
}

TEST(FirstLevel, SolvedByTheToolsTapsTakesTheRewardAndGoesOn) {
  const fs::path root = fs::temp_directory_path() / ("rillmark-level1-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data");
  playLevelOne(root);
  if (::testing::Test::HasFatalFailure()) return;

  auto prefs = json::parse(slurp(root / "data" / "prefs.json"));
  ASSERT_TRUE(prefs) << slurp(root / "data" / "prefs.json");
  EXPECT_EQ(storedInt(*prefs, "level1_1"), 1);
  EXPECT_EQ(storedInt(*prefs, "Levels"), 1);  // completed, then next level chosen
  EXPECT_EQ(storedInt(*prefs, "tutorial"), 1);
  // 100 per wet tile (three on level 1), then multiplied by 2 to 5.
  const int coins = storedInt(*prefs, "coins");
  EXPECT_EQ(coins % 300, 0) << coins;
  EXPECT_GE(coins, 600);
  EXPECT_LE(coins, 1500);
  EXPECT_TRUE(fs::exists(root / "complete.png"));
  EXPECT_NE(slurp(root / "data" / "analytics.jsonl").find("Level_Complete_1"), std::string::npos);
  EXPECT_NE(slurp(root / "data" / "analytics.jsonl").find("Level_Start_2"), std::string::npos);
  fs::remove_all(root);
}

}  // namespace
