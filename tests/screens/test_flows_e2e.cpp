// Whole flows through the built game: scripted clicks on the real screens, then
// what the game stored and what it drew.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Screen points (logical pixels, origin top left) of the controls the flows use.
constexpr const char* kIntroSkip = "456 904";
constexpr const char* kMenuPlay = "270 786";
constexpr const char* kMenuSections = "208 900";
constexpr const char* kMenuSettings = "482 44";
constexpr const char* kSoundSwitch = "410 350";
constexpr const char* kMusicSwitch = "410 530";  // the effect sounds' "MusicState"
constexpr const char* kSettingsClose = "470 260";
constexpr const char* kSectionCard = "270 410";
constexpr const char* kSectionLeft = "44 410";
constexpr const char* kSectionRight = "496 410";
constexpr const char* kLevelBack = "48 50";
constexpr const char* kFirstLevel = "90 264";
constexpr const char* kSprout = "270 412";  // cell 12 of the play board
constexpr const char* kTutorialClose = "270 680";
constexpr const char* kCompleteLevels = "270 782";

class Flow : public ::testing::Test {
 protected:
  fs::path dir;
  std::string log;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("rillmark-flow-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A one-tap level: the fountain at 17 faces the sprout at 12, which needs one turn.
    std::string cells;
    for (int i = 0; i < 35; ++i) {
      const int id = i == 17 || i == 12 ? 1 : 0;
      const int rotation = i == 12 ? 2 : 0;
      cells += std::string(i ? ", " : "") + "{\"soilID\": " + std::to_string(id) +
               ", \"rotation\": " + std::to_string(rotation) + ", \"isEnd\": " + (i == 12 ? "true" : "false") +
               ", \"hasWater\": " + (i == 17 ? "true" : "false") +
               ", \"hasPurifier\": false, \"hasPolution\": false, \"purifierID\": 0, \"polutionID\": 0}";
    }
    std::ofstream(dir / "lv1_1.txt") << "{\"soilList\": [" << cells << "]}";
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  void store(const std::map<std::string, int>& keys) {
    std::ofstream out(dir / "prefs.json");
    out << "{";
    bool first = true;
    for (const auto& [k, v] : keys) {
      out << (first ? "" : ",") << "\n\"" << k << "\": {\"i\": " << v << "}";
      first = false;
    }
    out << "\n}\n";
  }

  // Runs the game on a script; `scene` empty: the game picks the first scene.
  void run(const std::string& script, const std::string& scene = "") {
    const fs::path file = dir / "run.txt";
    std::ofstream(file) << script;
    const fs::path out = dir / "out.txt";
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " RILLMARK_BINARY " --data-dir " +
                            dir.string() + (scene.empty() ? "" : " --scene " + scene) + " --script " +
                            file.string() + " > " + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_EQ(WEXITSTATUS(status), 0) << log;
  }
  std::string shot(const std::string& name) { return "screenshot " + (dir / name).string() + "\n"; }

  // A stored integer, or nullopt when the key was never written.
  std::optional<int> stored(const std::string& key) {
    std::ifstream in(dir / "prefs.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\"" + key + "\": \\{\"i\": (-?[0-9]+)\\}"))) return std::nullopt;
    return std::stoi(m[1]);
  }

  struct Rgb {
    double r = 0, g = 0, b = 0;
  };
  // Mean colour of a square of side 2 * half around (x, y) in a screenshot.
  Rgb mean(const std::string& name, int x, int y, int half) {
    SDL_Surface* raw = IMG_Load((dir / name).c_str());
    EXPECT_NE(raw, nullptr) << name;
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    Rgb sum;
    int n = 0;
    for (int yy = y - half; yy < y + half; ++yy)
      for (int xx = x - half; xx < x + half; ++xx) {
        const auto* p = static_cast<const unsigned char*>(s->pixels) + yy * s->pitch + xx * 4;
        sum.r += p[0];
        sum.g += p[1];
        sum.b += p[2];
        ++n;
      }
    SDL_FreeSurface(s);
    SDL_FreeSurface(raw);
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  static double brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }
};

TEST_F(Flow, FirstRunPlaysTheIntroThenALevelWithoutPassingTheMenu) {
  run(std::string("wait 1\nclick ") + kIntroSkip + "\nwait 1.2\nclick " + kFirstLevel + "\nwait 1\nclick " + kSprout +
      "\nwait 4\nclick " + kCompleteLevels + "\nwait 1.2\n" + shot("levels.png"));
  EXPECT_EQ(stored("intro"), 1);
  EXPECT_EQ(stored("level1_1"), 1);
  EXPECT_EQ(stored("Levels"), 1);
  // The settings panel was never applied, so its keys were never written.
  EXPECT_EQ(stored("SoundState"), std::nullopt);
  EXPECT_EQ(stored("MusicState"), std::nullopt);
  // Back on the level select, level 2 is open (blue) and level 3 still locked (grey).
  const Rgb second = mean("levels.png", 180, 264, 14), third = mean("levels.png", 270, 264, 14);
  EXPECT_GT(second.b - second.r, 60) << second.r << " " << second.g << " " << second.b;
  EXPECT_LT(third.b - third.r, 20) << third.r << " " << third.g << " " << third.b;

  // The next run starts in the menu, which applies and stores the settings.
  run("wait 0.5\n");
  EXPECT_EQ(stored("SoundState"), 1);
  EXPECT_EQ(stored("VibrateState"), 1);
}

TEST_F(Flow, SectionTwoOpensOnceLevel15OfASectionIsOpen) {
  store({{"intro", 1}, {"level1_14", 1}});
  // The map opens on section 1 (section 2 is still locked); one step right shows section 2.
  run(std::string("wait 0.5\nclick ") + kMenuSections + "\nwait 1\nclick " + kSectionRight + "\nwait 1.5\n" +
      shot("locked.png") + "click " + kSectionCard + "\nwait 0.6\n" + shot("toast.png") + "click " + kSectionLeft +
      "\nwait 1.5\nclick " + kSectionCard + "\nwait 1\nclick " + kLevelBack + "\nwait 1.5\nclick " + kSectionRight +
      "\nwait 1.5\n" + shot("open.png") + "click " + kSectionCard + "\nwait 0.5\n");
  EXPECT_EQ(stored("buy_section_2"), 1);
  EXPECT_EQ(stored("sectionID"), 2);
  // The section 2 card is greyed and covered while closed, bright once open.
  EXPECT_GT(brightness(mean("open.png", 270, 380, 60)), brightness(mean("locked.png", 270, 380, 60)) + 40);
  // The refusal's toast shows over the lower part of the map.
  EXPECT_LT(brightness(mean("toast.png", 270, 780, 30)), brightness(mean("locked.png", 270, 780, 30)) - 60);
}

TEST_F(Flow, SettingsSwitchesAreStoredAndShownAgainInTheNextRun) {
  store({{"intro", 1}});
  run(std::string("wait 0.5\nclick ") + kMenuSettings + "\nwait 0.8\n" + shot("on.png") + "click " + kSoundSwitch +
      "\nclick " + kMusicSwitch + "\nwait 0.3\n" + shot("off.png") + "click " + kSettingsClose + "\nwait 0.3\n");
  EXPECT_EQ(stored("SoundState"), 0);
  EXPECT_EQ(stored("MusicState"), 0);
  EXPECT_EQ(stored("VibrateState"), 1);
  const auto green = [](Rgb c) { return c.g - (c.r + c.b) / 2; };
  for (int y : {350, 530}) {
    EXPECT_GT(green(mean("on.png", 380, y, 10)), 30) << y;
    EXPECT_LT(green(mean("off.png", 380, y, 10)), 15) << y;
  }
  EXPECT_GT(green(mean("off.png", 380, 440, 10)), 30) << "the music's own switch stays on";
  // Nothing here can vibrate: that switch is greyed, not shown on.
  EXPECT_LT(green(mean("on.png", 380, 620, 10)), 15) << "the vibration switch is drawn off";

  run(std::string("wait 0.5\nclick ") + kMenuSettings + "\nwait 0.8\n" + shot("again.png"));
  EXPECT_LT(green(mean("again.png", 380, 350, 10)), 15);
  EXPECT_EQ(stored("SoundState"), 0);
}

TEST_F(Flow, PlayResumesThroughTheLoadingPanelInTheSectionOpenedLast) {
  store({{"intro", 1}, {"sectionID", 3}, {"tutorial", 1}});
  run(std::string("wait 0.5\n") + shot("menu.png") + "click " + kMenuPlay + "\nwait 0.5\n" + shot("loading.png") +
      "wait 2\nclick " + kTutorialClose + "\nwait 0.5\nclick " + kSprout + "\nwait 4\n");
  EXPECT_EQ(stored("level3_1"), 1);
  EXPECT_EQ(stored("Levels"), 1);
  // The loading panel dims the menu while the play screen loads behind it.
  EXPECT_LT(brightness(mean("loading.png", 270, 480, 200)), brightness(mean("menu.png", 270, 480, 200)) - 30);
}

}  // namespace
