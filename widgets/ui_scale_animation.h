#pragma once
// Pops a panel open (a delayed growth that overshoots) and closes it at once.
#include "platform/ui.h"

namespace rillmark {

class UIScaleAnimation : public Behaviour<UIScaleAnimation> {
 public:
  GameObject* popupTarget = nullptr;
  float duration = 0.3f;
  float startDelay = 0.2f;
  vec3 scaleTo{1, 1, 1};
  AnimationCurve animationCurve{{{0, 0, 0, 1}, {0.7f, 1.2f, 1, 1}, {1, 1, 1, 0}}};

  void open() { init(); }
  void close() { setDisable(); }
  void init();
  void setDisable();

  void onEnable() override { init(); }
  void onDisable() override { setDisable(); }
  void remap(const RefMap& m) override { m(popupTarget); }
};

// A one-line message in a popup that closes itself 3 seconds after the last show.
class ToastMessage : public Behaviour<ToastMessage> {
 public:
  GameObject* msg = nullptr;

  void show(const std::string& text);
  void closeToast();
  void remap(const RefMap& m) override { m(msg); }
};

}  // namespace rillmark
