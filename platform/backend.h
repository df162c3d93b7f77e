#pragma once
// What a backend supplies to the frame loop: events in, pictures and sound out.
// The desktop backend lives in platform/sdl, the test backend in platform/headless.
#include <chrono>
#include <memory>
#include <thread>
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
  // True when the last frame rendered showed nothing new and nothing is being
  // made for the next (pictures, texts): the screen is at rest.
  virtual bool atRest() const { return true; }
  // True while a frame is held back for pictures still being made.
  virtual bool preparing() const { return false; }
  // Returns when an input or window event arrives, or after `seconds`.
  virtual void waitForEvents(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

}  // namespace rillmark
