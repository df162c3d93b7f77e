#pragma once
// A hint that names the gestures of the device in the player's hand: its
// label reads `touch` once a finger was the last to point, `mouse` once a
// mouse was; until either is known it keeps the text it was made with.
#include <string>

#include "platform/object.h"

namespace rillmark {

class GestureText : public Behaviour<GestureText> {
 public:
  std::string touch;
  std::string mouse;

  void start() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};

}  // namespace rillmark
