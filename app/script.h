#pragma once
// Timed input for scripted runs: each line is a command at a frame of the run.
//   wait S | frames N | click X Y | rclick X Y | mclick X Y | tap X Y | longpress X Y
//   press X Y | release X Y | move X Y
//   drag X1 Y1 X2 Y2 S | scroll N | key NAME | keydown NAME | keyup NAME
//   type TEXT | screenshot FILE | state FILE | quit
// Points are logical screen pixels (540 x 960, origin top left). Scripted runs
// step 1/60 s per frame, so a run is the same every time.
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace rillmark::app {

struct ScriptEvent {
  enum Kind { Press, Release, Move, Scroll, KeyDown, KeyUp, Type, Screenshot, State, Quit, TouchDown, TouchUp } kind;
  long frame;
  vec2 point{0, 0};
  float amount = 0;
  KeyCode key = KeyCode::None;
  std::string text;
  int button = 0;  // mouse button of a press or release
};

struct Script {
  std::vector<ScriptEvent> events;  // in frame order
  long length = 0;                  // frames the script spans
};

std::optional<Script> parseScript(const std::string& text, std::string& error);
std::optional<KeyCode> keyByName(const std::string& name);

}  // namespace rillmark::app
