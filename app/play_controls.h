#pragma once
// The play screen's other ways in: the secondary and middle mouse buttons, a
// long press and a two-finger tap on a touch screen, and the keyboard with its
// focus ring.
#include <string>

#include "platform/object.h"

namespace rillmark {
class GameScript;
class Input;
class Soil;
}  // namespace rillmark

namespace rillmark::app {

class PlayControls : public Behaviour<PlayControls> {
 public:
  static constexpr float kLongPress = 0.4f;  // seconds a touch rests on a tile
  // Two fingers down together and up again within this, neither moving far,
  // pin the tile between them (the middle button's pin).
  static constexpr float kTwoFingerTap = 0.5f;
  static constexpr float kTapSlop = 16;  // logical pixels a tapping finger may move

  GameScript* game = nullptr;
  GameObject* focusRing = nullptr;  // made on start under the board
  int focus = -1;                   // focused cell while the ring shows

  void start() override;
  void update() override;
  void remap(const RefMap& m) override;

  bool ringShown() const;
  // A dialog covers the board: its buttons take Tab and Enter.
  bool panelOpen() const;
  // Pays for a hint and shows it: a glow on the tile and, for a moment, the
  // tile as it should stand. False (with a toast) when none can be had.
  bool hint();
  static constexpr float kHintSeconds = 2.5f;
  GameObject* hintShown = nullptr;  // while it shows
  Soil* soilUnder(vec2 screen);

 private:
  void keys();
  void toast(const std::string& text);
  void pointers();
  void twoFingerTap(const Input& in);
  void showRing(int cell);
  void hideRing();
  bool visible(int cell) const;

  GameObject* backPressed_ = nullptr;
  GameObject* pinPressed_ = nullptr;
  Soil* touchSoil_ = nullptr;
  vec2 touchAt_{0, 0};
  double touchStart_ = 0;
  bool touchFired_ = false;
  bool touching_ = false;
  bool pairSeen_ = false;  // a second finger came down since the screen was last free
  bool pairTaps_ = false;  // and the two still make a tap
  double pairStart_ = 0;
  vec2 pairAt_[2]{};
};

}  // namespace rillmark::app
