// Prints the scripted session frame_times.sh measures: the intro, the level
// select, the menu, the section map, level 1 solved with the completion panel,
// the claim, the next level, then the garden. Reads the level tool's
// `solve 1` answer on standard input for the taps. With a folder argument it
// also saves a screenshot at the end of every step, once what it started has
// come to rest, for comparing runs.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "app/play_scene.h"
#include "platform/json.h"

using namespace rillmark;

namespace {
std::string shots;
int shot = 0;

void step(const char* what, const char* input, double wait) {
  std::printf("%s\nwait %g\n", input, wait);
  if (!shots.empty()) std::printf("wait 1.5\nscreenshot %s/%02d-%s.png\n", shots.c_str(), ++shot, what);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) shots = argv[1];
  const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  auto solve = json::parse(text);
  const json::Value* sol = solve ? solve->member("solution") : nullptr;
  if (!sol) {
    std::fprintf(stderr, "session_script: no solution on standard input\n");
    return 1;
  }
  step("intro", "wait 0", 2);
  step("intro-page", "click 270 480", 1.5);
  step("level-select", "click 456 904", 1.5);  // skip
  step("menu", "click 492 50", 2);             // home
  step("section-map", "click 208 900", 1.5);
  step("section-1", "click 44 410", 1);
  step("levels-1", "click 270 410", 1.5);
  step("level-1", "click 90 264", 1);
  for (size_t i = 0; i < sol->size(); ++i) {
    const vec2 p = app::cellScreenPoint(json::parseInt32(sol->at(i)->member("cell")->text()).value_or(0));
    const int taps = json::parseInt32(sol->at(i)->member("taps")->text()).value_or(0);
    for (int t = 0; t < taps; ++t) {
      char click[64];
      std::snprintf(click, sizeof click, "click %g %g", p.x, p.y);
      step("turn", click, 1.2);
    }
  }
  step("complete", "wait 0", 2.5);
  step("claimed", "click 270 648", 3);
  step("level-2", "click 270 648", 2);  // next level
  step("paused", "click 70 904", 1);
  step("menu-again", "click 140 580", 2);  // home
  step("garden", "click 482 130", 4);
  std::printf("quit\n");
  return 0;
}
