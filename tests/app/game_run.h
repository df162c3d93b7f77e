#pragma once
// Helpers of the tests that run the built game and read back what it left.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/play_scene.h"
#include "platform/json.h"

namespace rillmark::testing {

// A game's data folder and a server's beside it, under a fresh temporary
// folder named for the test program.
struct GameAndServerFolder {
  std::filesystem::path root;
  explicit GameAndServerFolder(const std::string& name)
      : root(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "server");
  }
  ~GameAndServerFolder() { std::filesystem::remove_all(root); }
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An integer of the preference store's file, -1 when it is not there.
inline int storedInt(const json::Value& prefs, const std::string& key) {
  const json::Value* v = prefs.member(key);
  const json::Value* i = v ? v->member("i") : nullptr;
  return i ? json::parseInt32(i->text()).value_or(-1) : -1;
}

// Script lines that tap the solution of `rillmark-levels solve`, each turn
// given time to land; empty when the answer has no solution.
inline std::string solutionClicks(const std::string& solveAnswer) {
  auto doc = json::parse(solveAnswer);
  if (!doc || !doc->member("solution")) return "";
  const json::Value& sol = *doc->member("solution");
  std::ostringstream out;
  for (size_t i = 0; i < sol.size(); ++i) {
    const vec2 p = app::cellScreenPoint(*json::parseInt32(sol.at(i)->member("cell")->text()));
    const int taps = *json::parseInt32(sol.at(i)->member("taps")->text());
    for (int t = 0; t < taps; ++t) out << "click " << p.x << " " << p.y << "\nwait 1.2\n";
  }
  return out.str();
}

}  // namespace rillmark::testing
