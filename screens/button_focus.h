#pragma once
// Keys for a screen of buttons: Tab and Shift+Tab move a focus frame over the
// buttons a click could reach now, Enter presses the framed one, Esc closes
// the open panel or goes back. The frame shows on the first key and hides on
// the first mouse or touch input.
#include <functional>
#include <vector>

#include "platform/object.h"

namespace rillmark {

class Button;

class ButtonFocus : public Behaviour<ButtonFocus> {
 public:
  GameObject* frame = nullptr;  // made on start in a canvas of its own
  Button* focused = nullptr;
  // A screen with keys of its own lends them only while this says so, and keeps Esc.
  std::function<bool()> activeWhen;
  bool handlesEscape = true;

  void start() override;
  void update() override;
  void onDestroy() override;
  void remap(const RefMap& m) override;

  // Buttons a click could reach now (not under a panel), top to bottom, left to right.
  std::vector<Button*> reachable();
  bool frameShown() const;

 private:
  void show(Button* b);
  bool reaches(Button& b, vec2& centre, vec2& size);
};

}  // namespace rillmark
