#pragma once
// Synthetic input for the headless engine: mouse drags, wheel notches, fingers
// and clicks on world objects, one engine frame at a time.
#include <optional>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"

namespace rillmark::testing {

inline constexpr float kDt = 1.0f / 60.0f;

class InputDriver {
 public:
  explicit InputDriver(Engine& engine) : engine_(engine), in_(engine.input()) {}

  void frame(int n = 1) { engine_.runFrames(n, kDt); }
  // Moves the pointer there in a frame of its own, so that the jump is no drag.
  void point(vec2 at) {
    in_.moveMouse(at);
    frame();
  }
  // Holds `key` (a frame of its own: the press frame's movement is a tap's
  // aim, not a drag) and moves the mouse by `step` in each of `frames` frames.
  void drag(KeyCode key, vec2 step, int frames) {
    in_.setKey(key, true);
    frame();
    for (int i = 0; i < frames; ++i) {
      in_.moveMouse(in_.mousePosition() + step);
      frame();
    }
    in_.setKey(key, false);
    frame();
  }
  void scroll(float notches) {
    in_.addScroll(notches);
    frame();
  }
  // Press and release of the primary button at a screen point, a frame each.
  void click(vec2 at) {
    press(at);
    release();
  }
  void press(vec2 at) {
    if (at != in_.mousePosition()) point(at);
    in_.setMouseButton(0, true);
    frame();
  }
  void release() {
    in_.setMouseButton(0, false);
    frame();
  }
  // One finger moved by `step` in each of `frames` frames, lifted afterwards.
  void swipe(int finger, vec2 from, vec2 step, int frames) {
    vec2 at = from;
    in_.touchDown(finger, at, engine_.time());
    frame();
    for (int i = 0; i < frames; ++i) {
      at += step;
      in_.touchMove(finger, at, engine_.time() + kDt);
      frame();
    }
    in_.touchUp(finger, at, engine_.time() + kDt);
    frame();
  }
  // Where the main camera shows a world point.
  std::optional<vec2> screenOf(vec3 world) {
    Camera* cam = Camera::main(engine_);
    if (!cam) return std::nullopt;
    auto p = cam->worldToScreen(world, in_.screenSize());
    if (!p) return std::nullopt;
    return vec2(p->x, p->y);
  }

 private:
  Engine& engine_;
  Input& in_;
};

}  // namespace rillmark::testing
