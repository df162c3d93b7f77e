#pragma once
// The frame loop: events, script input, one engine frame, drawing, captures.
#include <functional>
#include <optional>
#include <string>

#include "app/script.h"
#include "platform/backend.h"
#include "platform/engine.h"

namespace rillmark::app {

struct RunConfig {
  int frames = -1;  // < 0: until closed (or until the script ends)
  std::optional<Script> script;
  std::string screenshot;  // last frame
  std::string frameTimes;  // when set, each frame's work time in ms is written here
  // Called once, after the first frame the screen shows: work a start should
  // not wait for before it.
  std::function<void()> onceShowing;
};

// Returns the number of frames run.
long run(Engine& engine, Backend& backend, const RunConfig& config);
// Asks the loop to stop after the current frame (signal handlers, quit buttons).
void requestQuit();

}  // namespace rillmark::app
