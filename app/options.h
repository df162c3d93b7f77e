#pragma once
// Command line of the game binary.
#include <optional>
#include <string>
#include <vector>

namespace rillmark::app {

struct Options {
  std::string dataDir;      // empty: the default persistent data folder
  std::string cacheDir;     // empty: the default cache folder
  std::string scene;        // empty: the game's first scene
  int frames = -1;          // < 0: run until the window closes
  std::string script;       // timed input file
  std::string screenshot;   // PNG of the last frame
  std::string frameTimes;   // per-frame work times, written at exit
  bool headless = false;    // no window (tools, tests)
  bool hidden = false;      // a window that is never shown (dummy video)
  bool help = false;
  bool version = false;
  std::vector<std::string> extra;  // --set deployment settings (KEY=VALUE)
};

// nullopt and a message in `error` on bad input.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace rillmark::app
