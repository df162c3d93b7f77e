#pragma once
// The play screen's other ways in: the secondary and middle mouse buttons, a
// long press on a touch screen, and the keyboard with its focus ring.
#include <string>

#include "platform/object.h"

namespace rillmark {
class GameScript;
class Soil;
}  // namespace rillmark

namespace rillmark::app {

class PlayControls : public Behaviour<PlayControls> {
 public:
  static constexpr float kLongPress = 0.4f;  // seconds a touch rests on a tile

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
};

}  // namespace rillmark::app
