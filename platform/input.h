#pragma once
// Input state for one frame: keys, mouse, wheel and touches. The backend (or a
// test) writes it; game code reads it; the engine clears the per-frame parts
// at the end of every frame. Pointer actions are also queued for the UI event layer.
#include <array>
#include <string>
#include <vector>

#include "platform/math.h"

namespace rillmark {

enum class KeyCode {
  None, Mouse0, Mouse1, Mouse2,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Escape, Return, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  vec2 position{0, 0};       // logical screen pixels, origin top left, y down
  vec2 deltaPosition{0, 0};  // since the previous position
  float deltaTime = 0;       // seconds since the previous position
  TouchPhase phase = TouchPhase::Began;
};

struct PointerAction {
  enum Kind { Move, Down, Up } kind;
  vec2 position;
  int button;
};

class Input {
 public:
  // Reading.
  bool getKey(KeyCode k) const;
  bool getKeyDown(KeyCode k) const;
  bool getKeyUp(KeyCode k) const;
  bool getMouseButton(int b) const { return getKey(mouseKey(b)); }
  bool getMouseButtonDown(int b) const { return getKeyDown(mouseKey(b)); }
  bool getMouseButtonUp(int b) const { return getKeyUp(mouseKey(b)); }
  vec2 mousePosition() const { return mouse_; }
  vec2 mouseDelta() const { return mouseDelta_; }
  float scrollDelta() const { return scroll_; }
  int touchCount() const { return int(touches_.size()); }
  const Touch& touch(int i) const { return touches_.at(size_t(i)); }
  vec2 screenSize() const { return screen_; }
  // Counts every change written in, so a reader can tell when the player last did something.
  unsigned long long changes() const { return changes_; }
  // A key, button or finger is down.
  bool anyHeld() const;

  // Writing (backend, scripts, tests).
  void setScreenSize(vec2 s) { screen_ = s; }
  void setKey(KeyCode k, bool down);
  void moveMouse(vec2 pos);
  void setMouseButton(int b, bool down);
  void addScroll(float amount) {
    scroll_ += amount;
    ++changes_;
  }
  void touchDown(int id, vec2 pos, double time);
  void touchMove(int id, vec2 pos, double time);
  void touchUp(int id, vec2 pos, double time);

  void typeText(const std::string& utf8) {
    typed_ += utf8;
    ++changes_;
  }
  // Text typed this frame (UTF-8), for the focused text field.
  const std::string& typedText() const { return typed_; }

  std::vector<PointerAction> takePointerActions();
  void endFrame();

  static KeyCode mouseKey(int b) {
    return b == 0 ? KeyCode::Mouse0 : b == 1 ? KeyCode::Mouse1 : KeyCode::Mouse2;
  }

 private:
  static constexpr size_t N = size_t(KeyCode::Count);
  std::array<bool, N> held_{};
  std::array<bool, N> down_{};
  std::array<bool, N> up_{};
  vec2 mouse_{0, 0};
  vec2 mouseDelta_{0, 0};
  float scroll_ = 0;
  vec2 screen_{540, 960};
  std::vector<Touch> touches_;
  std::vector<double> touchTimes_;
  std::vector<PointerAction> actions_;
  std::string typed_;
  unsigned long long changes_ = 0;
};

}  // namespace rillmark
