#pragma once
// The backend for tests and tools: no window, no sound, a clock that only moves
// when frames are run.
#include "platform/backend.h"

namespace rillmark {

class HeadlessBackend : public Backend {
 public:
  bool pumpEvents(Input&) override { return true; }
  void render(Engine&) override { ++frames_; }
  bool capture(const std::string& pngPath) override;
  double now() override { return clock_ += 1.0 / 60.0; }
  std::unique_ptr<AudioDevice> makeAudio() override { return nullptr; }
  void setKeepScreenOn(bool) override {}
  bool headless() const override { return true; }
  int framesRendered() const { return frames_; }

 private:
  double clock_ = 0;
  int frames_ = 0;
};

}  // namespace rillmark
