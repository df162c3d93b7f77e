// The game's window closed from outside it, under a private X server: by a
// client destroying it (a window manager's close, `xdotool windowclose`) and by
// the display connection being cut (`xdotool windowkill`). Either is a normal
// quit: the store saved, status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/json.h"
#include "tests/app/game_run.h"

// Last: Xlib's macros (Bool, None) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace rillmark;
using rillmark::testing::slurp;

namespace {

class PrivateDisplay {
 public:
  PrivateDisplay() {
    if (std::system("command -v Xvfb > /dev/null") != 0) return;
    for (int n = 90 + ::getpid() % 400; n < 600 && !display_; n += 7) {
      name_ = ":" + std::to_string(n);
      server_ = ::fork();
      if (server_ == 0) {
        ::execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "800x1000x24", "-nolisten", "tcp", nullptr);
        _exit(127);
      }
      for (int i = 0; i < 100 && !display_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::waitpid(server_, nullptr, WNOHANG) == server_) break;  // that number is taken
        display_ = XOpenDisplay(name_.c_str());
      }
      if (!display_) stop();
    }
  }
  ~PrivateDisplay() {
    if (display_) XCloseDisplay(display_);
    stop();
  }
  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

  // The top-level window whose _NET_WM_PID is `pid`, once it is mapped.
  Window windowOf(pid_t pid) {
    const Atom wmPid = XInternAtom(display_, "_NET_WM_PID", False);
    for (int tries = 0; tries < 200; ++tries) {
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      Window found = 0;
      if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
          Atom type;
          int format;
          unsigned long items, after;
          unsigned char* data = nullptr;
          XWindowAttributes attrs;
          if (XGetWindowProperty(display_, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                 &after, &data) == Success &&
              data && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid &&
              XGetWindowAttributes(display_, children[i], &attrs) && attrs.map_state == IsViewable)
            found = children[i];
          if (data) XFree(data);
        }
        if (children) XFree(children);
      }
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

 private:
  void stop() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    server_ = -1;
  }
  std::string name_;
  pid_t server_ = -1;
  Display* display_ = nullptr;
};

TEST(WindowClosedFromOutside, IsANormalQuitThatSavesTheStore) {
  PrivateDisplay x;
  if (!x.display()) GTEST_SKIP() << "no X server to run under";
  const fs::path dir = fs::temp_directory_path() / ("rillmark-close-" + std::to_string(::getpid()));
  for (const bool cutConnection : {false, true}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A tap on the play screen passes the tutorial, which is stored only at the end.
    std::ofstream(dir / "run.txt") << "wait 0.5\nclick 270 480\nwait 3500\n";
    // D-Bus, started by SDL's X11 video for the screen saver, keeps a buffer to
    // the end (a sanitized build reports it); the window gone, nothing shuts it.
    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
    const pid_t game = ::fork();
    if (game == 0) {
      ::setenv("DISPLAY", x.name().c_str(), 1);
      ::unsetenv("SDL_VIDEODRIVER");
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::setenv("LSAN_OPTIONS", ("suppressions=" + (dir / "lsan.supp").string()).c_str(), 1);
      const std::string log = (dir / "game.txt").string();
      std::freopen(log.c_str(), "w", stdout);
      std::freopen(log.c_str(), "a", stderr);
      ::execl(RILLMARK_BINARY, RILLMARK_BINARY, "--data-dir", (dir / "data").c_str(), "--scene", "PlayScene",
              "--script", (dir / "run.txt").c_str(), nullptr);
      _exit(127);
    }
    const Window w = x.windowOf(game);
    ASSERT_NE(w, 0u) << slurp(dir / "game.txt");
    // Let the tap land (the script runs faster than real time).
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    if (cutConnection)
      XKillClient(x.display(), w);
    else
      XDestroyWindow(x.display(), w);
    XSync(x.display(), False);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(game, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(game, &status, WNOHANG) == 0) {
      ::kill(game, SIGKILL);
      ::waitpid(game, &status, 0);
      ADD_FAILURE() << "the game went on without its window";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (cutConnection ? "cut: " : "destroyed: ") << status << "\n" << slurp(dir / "game.txt");
    auto prefs = json::parse(slurp(dir / "data" / "prefs.json"));
    ASSERT_TRUE(prefs) << slurp(dir / "game.txt");
    EXPECT_EQ(rillmark::testing::storedInt(*prefs, "tutorial"), 1) << slurp(dir / "game.txt");
  }
  fs::remove_all(dir);
}

}  // namespace
