// The game binary driven from outside, as a player's input and a shell would.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "app/play_scene.h"
#include "app/script.h"
#include "platform/json.h"
#include "tests/app/game_run.h"

using namespace rillmark;
using rillmark::testing::slurp;
namespace fs = std::filesystem;

namespace {

struct RunResult {
  int code;
  std::string out;
};

RunResult runGame(const std::string& args) {
  const fs::path out = fs::temp_directory_path() / ("rillmark-cli-" + std::to_string(::getpid()) + ".txt");
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " RILLMARK_BINARY " " + args + " > " +
                          out.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(out);
  return {WEXITSTATUS(status), text};
}

fs::path tempDir(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / ("rillmark-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(CommandLine, HelpListsTheOptionsAndBadInputIsRefused) {
  RunResult help = runGame("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* opt : {"--data-dir", "--scene", "--frames", "--script", "--screenshot"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  EXPECT_EQ(runGame("--frames").code, 2);
  EXPECT_EQ(runGame("--frames -3").code, 2);
  EXPECT_EQ(runGame("--bogus").code, 2);
  EXPECT_EQ(runGame("--headless --scene NoSuchScene --frames 1").code, 2);
  EXPECT_EQ(runGame("--headless --script /nonexistent/script.txt").code, 2);
}

// A kill during a save leaves the half-written copy beside the file; the next
// start clears those of processes that are gone, and nothing else.
TEST(CommandLine, StartRemovesTemporaryFilesOfInterruptedWrites) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
  const fs::path dir = tempDir("stale");
  const std::vector<std::string> stale = {"prefs.json.tmp-" + dead + "-0", "lv1_3.txt.tmp-" + dead + "-12",
                                          "lv4_30.txt.tmp-" + dead + "-7"};
  const std::vector<std::string> kept = {"prefs.json.tmp-" + alive + "-0", "lv1_3.txt.tmp-" + alive + "-1",
                                         "lv1_3.txt.tmp-" + dead + "-x", "notes.txt.tmp-" + dead + "-0",
                                         "lv1_3.txt.bak.tmp-" + dead + "-0", "prefs.json.damaged-1"};
  for (const auto& n : stale) std::ofstream(dir / n) << "{";
  for (const auto& n : kept) std::ofstream(dir / n) << "{";
  RunResult r = runGame("--headless --frames 1 --data-dir " + dir.string());
  EXPECT_EQ(r.code, 0) << r.out;
  for (const auto& n : stale) EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir / n)) << n;
  fs::remove_all(dir);
}

TEST(CommandLine, ParsesOptions) {
  std::string error;
  auto o = app::parseOptions({"--data-dir", "/d", "--scene", "PlayScene", "--frames", "12", "--screenshot", "s.png"},
                             error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->dataDir, "/d");
  EXPECT_EQ(o->scene, "PlayScene");
  EXPECT_EQ(o->frames, 12);
  EXPECT_EQ(o->screenshot, "s.png");
}

TEST(Scripts, CommandsLandOnTheirFrames) {
  std::string error;
  auto s = app::parseScript("# demo\nwait 0.5\nclick 10 20\nkey escape\nscreenshot a.png\nframes 3\nquit\n", error);
  ASSERT_TRUE(s) << error;
  using K = app::ScriptEvent::Kind;
  std::vector<std::pair<K, long>> got;
  for (auto& e : s->events) got.emplace_back(e.kind, e.frame);
  const std::vector<std::pair<K, long>> want = {{K::Move, 30},   {K::Press, 30},     {K::Release, 31},
                                                {K::KeyDown, 32}, {K::KeyUp, 33},      {K::Screenshot, 33},
                                                {K::Quit, 37}};
  EXPECT_EQ(got, want);
  const char* bad[] = {"click 10\n", "wait\n", "key nosuchkey\n", "fly 1 2\n", "frames -1\n", "state\n"};
  for (const char* b : bad) EXPECT_FALSE(app::parseScript(b, error)) << b;
}

TEST(Scripts, OtherButtonsALongPressAndAFingersTap) {
  std::string error;
  auto s = app::parseScript("rclick 10 20\nmclick 1 2\nlongpress 30 40\ntap 5 6\nquit\n", error);
  ASSERT_TRUE(s) << error;
  using K = app::ScriptEvent::Kind;
  std::vector<std::tuple<K, long, int>> got;
  for (auto& e : s->events) got.emplace_back(e.kind, e.frame, e.button);
  const std::vector<std::tuple<K, long, int>> want = {
      {K::Move, 0, 0},      {K::Press, 0, 1},      {K::Release, 1, 1}, {K::Move, 2, 0},
      {K::Press, 2, 2},     {K::Release, 3, 2},    {K::Move, 4, 0},    {K::TouchDown, 4, 0},
      {K::Press, 4, 0},     {K::TouchUp, 34, 0},   {K::Release, 34, 0}, {K::Move, 35, 0},
      {K::TouchDown, 35, 0}, {K::Press, 35, 0},    {K::TouchUp, 36, 0}, {K::Release, 36, 0},
      {K::Quit, 37, 0}};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(app::parseScript("longpress 3\n", error));
  EXPECT_FALSE(app::parseScript("tap 3\n", error));
}

// Numbers from a script file are bounded, so no total can overflow or turn
// negative, and no command can allocate without limit.
TEST(Scripts, NumbersOutsideTheirRangesAreRefusedWithTheirLine) {
  const char* bad[] = {
      "wait 1e300\n", "wait nan\n", "wait inf\n", "wait 3600.1\n", "wait 5x\n",
      "frames 9223372036854775807\n", "frames 216001\n", "frames 1.5\n", "frames 10 20\n",
      "drag 1 2 1 2 3922337203685\n", "drag 1 2 1 2 -1\n", "drag 1 2 1 2 fast\n",
      "click 1e30 5\n", "move 5 nan\n", "scroll 1e9\n", "scroll 1000.5\n", "scroll -1001\n", "click 1 2 3\n",
      "wait 3600\nwait 0.02\n", "frames 216000\nclick 1 2\n",
  };
  std::string error;
  for (const char* b : bad) {
    const std::string text = std::string("# header\n") + b;
    EXPECT_FALSE(app::parseScript(text, error)) << b;
    const int lastLine = int(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(error.rfind("script line " + std::to_string(lastLine) + ": ", 0), 0u) << b << error;
  }
  // The limits themselves are fine, and every event lies inside the script.
  for (const char* ok : {"wait 3600\nquit\n", "frames 215998\nclick 1 2\n", "drag 0 0 540 960 60\n",
                         "scroll -1000\nmove -100000 100000\ntype a b\n"}) {
    auto s = app::parseScript(ok, error);
    ASSERT_TRUE(s) << ok << error;
    EXPECT_LE(s->length, 216000);
    for (const auto& e : s->events) EXPECT_TRUE(e.frame >= 0 && e.frame <= s->length) << ok;
  }

  const fs::path dir = tempDir("badscript");
  std::ofstream(dir / "run.txt") << "click 1 2\nwait 1e300\n";
  RunResult r = runGame("--headless --data-dir " + dir.string() + " --script " + (dir / "run.txt").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("script line 2:"), std::string::npos) << r.out;
  fs::remove_all(dir);
}

TEST(EndToEnd, AScriptedClickTurnsTheDemoTileAndTheScreenshotsShowIt) {
  const fs::path dir = tempDir("e2e");
  const fs::path script = dir / "run.txt";
  std::ofstream(script) << "wait 0.2\nscreenshot " << (dir / "before.png").string()
                        << "\nclick 270 858\nwait 1.5\nscreenshot " << (dir / "after.png").string() << "\n";
  RunResult r = runGame("--data-dir " + dir.string() + " --scene DemoScene --script " + script.string());
  ASSERT_EQ(r.code, 0) << r.out;
  SDL_Surface* a = IMG_Load((dir / "before.png").c_str());
  SDL_Surface* b = IMG_Load((dir / "after.png").c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->w, 540);
  EXPECT_EQ(a->h, 960);
  // The picture changed where the board is, not in the title panel.
  long boardDiff = 0, titleDiff = 0;
  SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      const auto* pa = static_cast<const unsigned char*>(ca->pixels) + y * ca->pitch + x * 4;
      const auto* pb = static_cast<const unsigned char*>(cb->pixels) + y * cb->pitch + x * 4;
      const bool diff = std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 30;
      if (y > 250 && y < 700) boardDiff += diff;
      if (y < 60) titleDiff += diff;
    }
  EXPECT_GT(boardDiff, 500);
  EXPECT_EQ(titleDiff, 0);
  SDL_FreeSurface(ca);
  SDL_FreeSurface(cb);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  fs::remove_all(dir);
}

std::vector<int> ints(const json::Value* list) {
  std::vector<int> out;
  for (size_t k = 0; list && k < list->size(); ++k) out.push_back(json::parseInt32(list->at(k)->text()).value_or(-9));
  return out;
}

float num(const json::Value* v) { return v ? std::stof(std::string(v->text())) : -1; }

TEST(EndToEnd, StateFilesRecordTheScreenAndWhatATapDid) {
  const fs::path dir = tempDir("state");
  const vec2 tap = app::cellScreenPoint(12);
  std::ofstream(dir / "run.txt") << "wait 0.5\nstate " << (dir / "before.json").string() << "\nclick " << tap.x
                                 << " " << tap.y << "\nwait 1.5\nstate " << (dir / "after.json").string() << "\n";
  RunResult r = runGame("--data-dir " + dir.string() + " --scene PlayScene --script " + (dir / "run.txt").string());
  ASSERT_EQ(r.code, 0) << r.out;
  auto before = json::parse(slurp(dir / "before.json"));
  auto after = json::parse(slurp(dir / "after.json"));
  ASSERT_TRUE(before && after) << slurp(dir / "before.json");
  EXPECT_EQ(after->member("scene")->text(), "PlayScene");
  EXPECT_EQ(after->member("banner")->text(), "Level 1");
  EXPECT_EQ(after->member("coins")->text(), "0");
  EXPECT_TRUE(after->member("moves")->isNull());  // level 1 has no limit
  const json::Value* was = before->member("board")->member("cells");
  const json::Value* now = after->member("board")->member("cells");
  ASSERT_EQ(now->size(), 35u);
  for (size_t i = 0; i < 35; ++i) {
    const auto a = ints(was->at(i)->member("openings")), b = ints(now->at(i)->member("openings"));
    if (i != 12) {
      EXPECT_EQ(a, b) << "cell " << i << " turned";
      continue;
    }
    // One turn: every opening one edge on, clockwise.
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(b[k], (a[k] + 1) % 6) << k;
  }
  const json::Value& cell = *now->at(12);
  EXPECT_NEAR(num(cell.member("centre")->at(0)), tap.x, 0.5);
  EXPECT_NEAR(num(cell.member("centre")->at(1)), tap.y, 0.5);
  ASSERT_EQ(cell.member("corners")->size(), 6u);
  EXPECT_EQ(now->at(0)->member("centre"), nullptr);  // hidden cells have no place on screen
  fs::remove_all(dir);
}

TEST(EndToEnd, StateFilesNameTheSceneAndItsOpenPanel) {
  const fs::path dir = tempDir("state-menu");
  std::ofstream(dir / "prefs.json") << R"({"coins": {"i": 4200}, "intro": {"i": 1}})";
  std::ofstream(dir / "run.txt") << "wait 0.5\nstate " << (dir / "menu.json").string()
                                 << "\nclick 482 44\nwait 1\nstate " << (dir / "settings.json").string() << "\n";
  RunResult r = runGame("--data-dir " + dir.string() + " --scene MenuScene --script " + (dir / "run.txt").string());
  ASSERT_EQ(r.code, 0) << r.out;
  auto menu = json::parse(slurp(dir / "menu.json"));
  ASSERT_TRUE(menu) << slurp(dir / "menu.json");
  EXPECT_EQ(menu->member("scene")->text(), "MenuScene");
  EXPECT_EQ(menu->member("coins")->text(), "4200");
  EXPECT_TRUE(menu->member("panel")->isNull());
  EXPECT_EQ(menu->member("board"), nullptr);
  auto settings = json::parse(slurp(dir / "settings.json"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->member("panel")->text(), "setting_panel");
  fs::remove_all(dir);
}

}  // namespace

// Every file a player names (script states and screenshots, the last picture,
// the frame times, the level tool's outputs) is written as a file is: a pipe
// nobody reads is left as it is at once, never replaced or waited on, and a link
// to a file stays a link to the new content.
TEST(EndToEnd, NamedOutputsNeverReplaceAPipeAndKeepALink) {
  const fs::path dir = tempDir("outputs");
  const std::vector<std::string> outputs = {"state", "shot", "last", "times", "level", "render"};
  for (const auto& name : outputs) {
    ASSERT_EQ(::mkfifo((dir / (name + ".pipe")).c_str(), 0600), 0);
    fs::create_symlink(name + ".real", dir / (name + ".link"));
    std::ofstream(dir / (name + ".real")) << "old";
  }
  for (const std::string kind : {".pipe", ".link"}) {
    auto out = [&](const std::string& name) { return (dir / (name + kind)).string(); };
    std::ofstream(dir / "run.txt") << "wait 0.3\nstate " << out("state") << "\nscreenshot " << out("shot") << "\n";
    const std::string limit = "timeout 120 ";
    RunResult game = runGame("--data-dir " + (dir / "data").string() + " --scene PlayScene --script " +
                             (dir / "run.txt").string() + " --screenshot " + out("last") + " --frame-times " +
                             out("times"));
    EXPECT_EQ(game.code, 0) << game.out;
    const std::string tool = limit + RILLMARK_LEVEL_TOOL;
    std::system((tool + " generate --seed 3 --difficulty 2 --out " + out("level") + " >/dev/null 2>&1").c_str());
    std::system((tool + " render 1 " + out("render") + " >/dev/null 2>&1").c_str());
  }
  for (const auto& name : outputs) {
    EXPECT_TRUE(fs::is_fifo(dir / (name + ".pipe"))) << name;
    EXPECT_TRUE(fs::is_symlink(dir / (name + ".link"))) << name;
    const std::string now = slurp(dir / (name + ".real"));
    EXPECT_GT(now.size(), 3u) << name << " did not reach the link's file";
  }
  EXPECT_TRUE(json::parse(slurp(dir / "state.real"))) << "a whole state went through the link";
  EXPECT_EQ(slurp(dir / "shot.real").substr(1, 3), "PNG");
  fs::remove_all(dir);
}

// The level tool plays levels with the game's own code, which logs analytics
// and keeps files in the data folder: the tool writes none of that where a
// player's data lives, and leaves nothing behind in the temporary folder.
TEST(LevelTool, NeverWritesThePlayersDataFolder) {
  const fs::path dir = tempDir("tool-data");
  for (const char* sub : {"home", "xdg", "tmp"}) fs::create_directories(dir / sub);
  const std::string env = "env -u RILLMARK_DATA_DIR HOME=" + (dir / "home").string() + " XDG_DATA_HOME=" +
                          (dir / "xdg").string() + " TMPDIR=" + (dir / "tmp").string() + " ";
  for (const std::string& command :
       std::vector<std::string>{"solve 1", "eval 1 --tap 12", "render 1 " + (dir / "board.png").string(), "rating"}) {
    const std::string cmd = env + RILLMARK_LEVEL_TOOL + " " + command + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << command;
    for (const char* sub : {"home", "xdg", "tmp"})
      EXPECT_TRUE(fs::is_empty(dir / sub)) << command << " wrote into " << sub;
  }
  EXPECT_TRUE(fs::exists(dir / "board.png"));
  fs::remove_all(dir);
}
