#pragma once
// What a backend supplies to the frame loop: events in, pictures and sound out.
// The desktop backend lives in platform/sdl, the test backend in platform/headless.
#include <memory>
#include <string>

#include "platform/audio.h"

namespace rillmark {

class Engine;
class Input;

class Backend {
 public:
  virtual ~Backend() = default;
  // Moves pending device events into the input state; false when the player closed the window.
  virtual bool pumpEvents(Input& input) = 0;
  virtual void render(Engine& engine) = 0;
  // Writes the last rendered frame as a PNG; false (and a log line) when it cannot.
  virtual bool capture(const std::string& pngPath) = 0;
  // Seconds from an arbitrary start, for the live frame clock.
  virtual double now() = 0;
  virtual std::unique_ptr<AudioDevice> makeAudio() = 0;
  virtual void setKeepScreenOn(bool on) = 0;
  // A short buzz of whatever the device has that can vibrate; false when nothing did.
  virtual bool vibrate(int milliseconds) {
    (void)milliseconds;
    return false;
  }
  virtual bool canVibrate() const { return false; }
  virtual bool headless() const = 0;
  // True once the screen shows a frame; without a window, from the start.
  virtual bool showing() const { return true; }
};

}  // namespace rillmark
