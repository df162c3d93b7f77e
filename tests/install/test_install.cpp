// The game as a player gets it: installed under a staging root or from the
// Debian package, started from some other folder, never from the build tree.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../sdl/frame_check.h"

using namespace rillmark;
using namespace rillmark::test;
namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string out;  // stdout and stderr
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Result sh(const std::string& command) {
  Result r;
  FILE* p = ::popen(("( " + command + " ) 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool have(const std::string& program) { return sh("command -v " + program).code == 0; }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The prefix as it lands under a staging root.
fs::path staged(const fs::path& root, const std::string& prefix) { return root / fs::path(prefix).relative_path(); }

// A fresh player's menu after 30 frames, started in `cwd`, with its own data folder.
Result shootMenu(const std::string& binary, const fs::path& cwd, const fs::path& png) {
  fs::create_directories(cwd / "data");
  return sh("cd " + quoted(cwd.string()) +
            " && env -u RILLMARK_CONTENT_DIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quoted(binary) +
            " --frames 30 --scene MenuScene --data-dir data --screenshot " + quoted(png.string()));
}

// Checks that `binary`, installed with its content in `contentDir`, draws the
// same menu as the build tree's game (the menu art, not the bare-colour
// screen a run without its content shows).
void expectMenuLikeBuildTree(const std::string& binary, const fs::path& contentDir, const Scratch& scratch) {
  const fs::path elsewhere = scratch.path() / "elsewhere";
  const Result game = shootMenu(binary, elsewhere, elsewhere / "menu.png");
  ASSERT_EQ(game.code, 0) << game.out;
  EXPECT_NE(game.out.find("content folder: " + contentDir.lexically_normal().string() + "\n"), std::string::npos)
      << game.out;
  // A first start (an empty data folder): the menu's pictures and texts come
  // rasterised with the game, none is made.
  EXPECT_EQ(game.out.find("made "), std::string::npos) << game.out;
  const Result ref = shootMenu(RILLMARK_BINARY, scratch.path() / "reference", scratch.path() / "reference.png");
  ASSERT_EQ(ref.code, 0) << ref.out;

  auto shot = loadPicture((elsewhere / "menu.png").string());
  auto want = loadPicture((scratch.path() / "reference.png").string());
  ASSERT_TRUE(shot && want);
  ASSERT_EQ(shot->width(), want->width());
  ASSERT_EQ(shot->height(), want->height());
  std::set<int> colours;
  int differing = 0;
  for (int y = 0; y < want->height(); ++y)
    for (int x = 0; x < want->width(); ++x) {
      const Rgba c = want->at(x, y);
      colours.insert((c.r << 16) | (c.g << 8) | c.b);
      if (shot->at(x, y).distance(c) > 2) ++differing;
    }
  // Without sprites the menu is a flat field with a few words: some dozens of colours.
  EXPECT_GT(colours.size(), 2000u) << "the reference menu itself looks blank";
  EXPECT_EQ(differing, 0) << "pixels unlike the build tree's menu";
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    const Result r = sh("DESTDIR=" + quoted(root().string()) + " " + quoted(CMAKE_COMMAND) + " --install " +
                     quoted(BUILD_DIR));
    ASSERT_EQ(r.code, 0) << r.out;
  }
  fs::path root() const { return scratch.path() / "root"; }
  fs::path prefix() const { return staged(root(), INSTALL_PREFIX); }
  fs::path bin(const std::string& name) const {
    return prefix() / (name == "rillmark" ? INSTALL_GAMEDIR : INSTALL_BINDIR) / name;
  }
  fs::path data() const { return prefix() / INSTALL_DATADIR; }

  Scratch scratch;
};

TEST_F(Install, LaysOutTheFilesADesktopExpectsAndTheyValidate) {
  const std::string id = "net.rillmark.Rillmark";
  for (const fs::path& p : {bin("rillmark"), bin("rillmark-levels"), bin("rillmark-level-service"),
                            data() / "rillmark/sprites/menu-bg.svg", data() / "rillmark/sounds/click.wav",
                            data() / "rillmark/decoded/music.wav",
                            data() / "rillmark/fonts/Comfortaa-Bold.ttf", data() / "rillmark/levels/lv1_1",
                            data() / ("applications/" + id + ".desktop"), data() / ("metainfo/" + id + ".metainfo.xml"),
                            data() / ("icons/hicolor/scalable/apps/" + id + ".svg"),
                            prefix() / INSTALL_MANDIR / "man6/rillmark.6.gz",
                            prefix() / INSTALL_MANDIR / "man1/rillmark-levels.1.gz",
                            prefix() / INSTALL_MANDIR / "man1/rillmark-level-service.1.gz",
                            data() / "doc/rillmark/copyright", data() / "doc/rillmark/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
  for (int size : {48, 128, 256}) {
    const fs::path png = data() / ("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" +
                                   id + ".png");
    auto icon = loadPicture(png.string());
    ASSERT_TRUE(icon) << png;
    EXPECT_EQ(icon->width(), size);
    EXPECT_EQ(icon->height(), size);
    // A drawn emblem: the corners are clear, the middle is not.
    EXPECT_EQ(icon->at(0, 0).a, 0) << png;
    EXPECT_EQ(icon->at(size / 2, size / 2).a, 255) << png;
  }
  for (const auto& page : {"man6/rillmark.6.gz", "man1/rillmark-levels.1.gz", "man1/rillmark-level-service.1.gz"}) {
    const Result r = sh("gzip -dc " + quoted((prefix() / INSTALL_MANDIR / page).string()));
    EXPECT_EQ(r.code, 0) << page;
    EXPECT_NE(r.out.find(".SH NAME"), std::string::npos) << page;
    EXPECT_NE(r.out.find(PROJECT_VERSION), std::string::npos) << page;
  }

  const Result desktop = sh("desktop-file-validate " + quoted((data() / ("applications/" + id + ".desktop")).string()));
  EXPECT_EQ(desktop.code, 0) << desktop.out;
  EXPECT_EQ(desktop.out, "") << "warnings count too";
  // The entry starts the program just installed, wherever the prefix put it.
  const std::string entry = slurp(data() / ("applications/" + id + ".desktop"));
  const std::string exec = (fs::path(INSTALL_PREFIX) / INSTALL_GAMEDIR / "rillmark").lexically_normal().string();
  EXPECT_NE(entry.find("\nExec=" + exec + "\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::is_regular_file(staged(root(), exec))) << exec;
  const Result meta =
      sh("appstreamcli validate --no-net --pedantic " + quoted((data() / ("metainfo/" + id + ".metainfo.xml")).string()));
  EXPECT_EQ(meta.code, 0) << meta.out;
}

// The installed game makes its requests through the helper installed with it
// (GNU's libexec folder): it is the only one it can reach from there, so a
// published level reaching the data folder shows that it was found and ran.
TEST_F(Install, GameFetchesThroughTheInstalledNetworkHelper) {
  const fs::path helper = prefix() / "libexec/rillmark/rillmark-fetch";
  ASSERT_TRUE(fs::is_regular_file(helper)) << helper;
  const fs::path dir = scratch.path() / "fetch";
  fs::create_directories(dir / "levels");
  fs::create_directories(dir / "data");
  fs::copy_file(data() / "rillmark/levels/lv1_2", dir / "levels/lv1_1.txt");
  std::ofstream(dir / "data/prefs.json") << "{\"intro\": {\"i\": 1}}\n";
  std::ofstream(dir / "run.txt") << "wait 600\n";  // scripted frames outrun the real download
  const std::string script =
      "cd " + quoted(dir.string()) + "; " + quoted(bin("rillmark-level-service").string()) +
      " --dir levels --port 0 > service.txt & service=$!; "
      "for i in $(seq 200); do grep -q 'http://.*' service.txt && break; sleep 0.05; done; "
      "base=$(grep -o 'http://[^ ]*' service.txt | head -n 1); "
      "env -u RILLMARK_CONTENT_DIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
      quoted(bin("rillmark").string()) +
      " --data-dir data --scene PlayScene --set service_base=$base --script run.txt; code=$?; "
      "kill $service; wait $service; exit $code";
  const Result r = sh(script);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("network helper"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(dir / "data/lv1_1.txt"), slurp(dir / "levels/lv1_1.txt")) << r.out << slurp(dir / "service.txt");
}

TEST_F(Install, EveryProgramPrintsTheProjectVersion) {
  for (const std::string name : {"rillmark", "rillmark-levels", "rillmark-level-service"}) {
    const Result r = sh(quoted(bin(name).string()) + " --version");
    EXPECT_EQ(r.code, 0) << name;
    EXPECT_EQ(r.out, name + " " PROJECT_VERSION "\n");
  }
}

// The manual page names every option and command the program's --help lists.
TEST_F(Install, ManualPagesCoverWhatHelpLists) {
  const std::pair<std::string, std::string> pages[] = {{"rillmark", "man6/rillmark.6.gz"},
                                                       {"rillmark-levels", "man1/rillmark-levels.1.gz"},
                                                       {"rillmark-level-service", "man1/rillmark-level-service.1.gz"}};
  for (const auto& [name, page] : pages) {
    const Result help = sh(quoted(bin(name).string()) + " --help");
    Result man = sh("gzip -dc " + quoted((prefix() / INSTALL_MANDIR / page).string()));
    ASSERT_EQ(man.code, 0) << page;
    std::string text;
    for (size_t i = 0; i < man.out.size(); ++i) {
      if (man.out.compare(i, 2, "\\-") == 0) continue;  // roff's escaped hyphen
      text += man.out[i];
    }
    std::set<std::string> words;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      // A command: the first word of a line indented by two.
      if (line.rfind("  ", 0) == 0 && line.size() > 2 && std::isalpha(static_cast<unsigned char>(line[2])))
        words.insert(line.substr(2, line.find(' ', 2) - 2));
      for (size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-')) ++end;
        if (end > at + 2) words.insert(line.substr(at, end - at));
      }
    }
    EXPECT_GE(words.size(), 3u) << name << " --help:\n" << help.out;
    for (const std::string& w : words) EXPECT_NE(text.find(w), std::string::npos) << w << " missing from " << page;
  }
}

TEST_F(Install, GameStartedFromAnotherFolderShowsTheMenu) {
  expectMenuLikeBuildTree(bin("rillmark").string(), data() / "rillmark", scratch);
}

// Under a real X server the window manager gets the icon and the class that
// ties the window to its desktop entry.
TEST_F(Install, WindowCarriesTheIconAndTheDesktopEntryClass) {
  if (!have("xvfb-run") || !have("xprop")) GTEST_SKIP() << "needs xvfb-run and xprop (scripts/setup.sh)";
  fs::create_directories(scratch.path() / "data");
  const std::string script =
      "cd " + quoted(scratch.path().string()) + "; SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
      "LSAN_OPTIONS=suppressions=" + quoted(INSTALL_TEST_DIR "/lsan.supp") + " " +
      quoted(bin("rillmark").string()) +
      " --data-dir data --scene MenuScene & game=$!; "
      "for i in $(seq 1200); do xprop -name Rillmark WM_CLASS _NET_WM_ICON > props.txt 2>/dev/null "
      "&& grep -q 'Icon (' props.txt && break; sleep 0.05; done; "
      // A kill right after start-up ends the game normally; a sanitized build on
      // a busy machine may take a while to start and to check for leaks at exit.
      "kill $game; for i in $(seq 300); do kill -0 $game 2>/dev/null || break; sleep 0.1; done; "
      "if kill -0 $game 2>/dev/null; then kill -9 $game; echo 'the game ignored SIGTERM'; fi; wait $game";
  const Result r = sh("xvfb-run -a -s '-screen 0 1024x1024x24' sh -c " + quoted(script));
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string props = slurp(scratch.path() / "props.txt");
  EXPECT_NE(props.find("\"net.rillmark.Rillmark\""), std::string::npos) << props.substr(0, 400);
  EXPECT_NE(props.find("Icon (128 x 128)"), std::string::npos) << props.substr(0, 400);
}

#if RILLMARK_PACKAGE_TEST
// The .deb, unpacked by dpkg into an empty root with its own package database.
TEST(DebianPackage, InstallsIntoAFreshRootAndRunsFromThere) {
  for (const char* tool : {"dpkg", "dpkg-deb", "dpkg-shlibdeps", "file"})
    if (!have(tool)) GTEST_SKIP() << "needs " << tool << " (scripts/setup.sh)";
  Scratch scratch;
  const fs::path out = scratch.path() / "package";
  const Result pack = sh(quoted(CPACK_COMMAND) + " -G DEB --config " + quoted(BUILD_DIR "/CPackConfig.cmake") + " -B " +
                      quoted(out.string()));
  ASSERT_EQ(pack.code, 0) << pack.out;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << pack.out;
  EXPECT_EQ(deb.filename().string().rfind("rillmark_" PROJECT_VERSION "_", 0), 0u) << deb;

  const Result fields = sh("dpkg-deb -f " + quoted(deb.string()) + " Package Version Section Maintainer Depends");
  ASSERT_EQ(fields.code, 0) << fields.out;
  for (const char* want : {"Package: rillmark\n", "Version: " PROJECT_VERSION "\n", "Section: games\n",
                           "Maintainer: The Rillmark developers <", "libsdl2-2.0-0", "libsdl2-image-2.0-0",
                           "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0", "libcurl4", "libc6"})
    EXPECT_NE(fields.out.find(want), std::string::npos) << want << " in\n" << fields.out;

  const fs::path root = scratch.path() / "root";
  fs::create_directories(root / "var/lib/dpkg/info");
  fs::create_directories(root / "var/lib/dpkg/updates");
  std::ofstream(root / "var/lib/dpkg/status").flush();
  // The root has no libraries of its own, so its database cannot satisfy the
  // dependencies; the programs then run on the host's.
  const std::string dpkg = "dpkg --root=" + quoted(root.string()) + " --force-not-root --force-depends --log=/dev/null";
  const Result in = sh(dpkg + " -i " + quoted(deb.string()));
  if (in.code != 0 && in.out.find("ermission") != std::string::npos)
    GTEST_SKIP() << "this machine does not let dpkg install into a folder:\n" << in.out;
  ASSERT_EQ(in.code, 0) << in.out;

  const fs::path game = staged(root, INSTALL_PREFIX) / INSTALL_GAMEDIR / "rillmark";
  EXPECT_EQ(sh(quoted(game.string()) + " --version").out, "rillmark " PROJECT_VERSION "\n");
  const fs::path content = staged(root, INSTALL_PREFIX) / INSTALL_DATADIR / "rillmark";
  expectMenuLikeBuildTree(game.string(), content, scratch);

  const Result removed = sh(dpkg + " -r rillmark");
  EXPECT_EQ(removed.code, 0) << removed.out;
  EXPECT_FALSE(fs::exists(game));
  EXPECT_FALSE(fs::exists(content));
}
#endif

}  // namespace
