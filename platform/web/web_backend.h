#pragma once
// The browser backend: a WebGL canvas over the whole page, the portrait logical
// screen fitted into it (ScreenFit) clear of notches, pointer, touch, wheel and
// key events, Web Audio, and the page's services (IndexedDB storage, sharing,
// wake lock, vibration) behind the engine's own interfaces.
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/screen_fit.h"

namespace rillmark {

namespace web {
class SceneRenderer;
}

class WebBackend : public Backend {
 public:
  // `wholeFrames`: every frame is drawn with all its pictures, never held back
  // for them (runs of a fixed number of frames, whose last frame must show).
  explicit WebBackend(std::string contentDir, bool wholeFrames = false);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool ok() const { return ok_; }
  bool pumpEvents(Input& input) override;
  void render(Engine& engine) override;
  // Writes the last rendered frame at the logical screen size (drawn again).
  bool capture(const std::string& pngPath) override;
  double now() override;
  std::unique_ptr<AudioDevice> makeAudio() override;
  void setKeepScreenOn(bool on) override;
  // navigator.vibrate, where the browser has it (phones).
  bool vibrate(int milliseconds) override;
  bool canVibrate() const override;
  bool headless() const override { return false; }
  // The last frame showed nothing new, the canvas keeps its size and safe area
  // and the store holds every value: the page may skip frames until something happens.
  bool atRest() const override;

 private:
  std::string contentDir_;
  bool ok_ = false;
  bool wholeFrames_ = false;
  bool rendered_ = false;
  bool lastDrawn_ = true;
  int width_ = 0, height_ = 0;
  float insets_[4] = {0, 0, 0, 0};  // the safe area the last frame was fitted to
  Engine* engine_ = nullptr;
  double frameStart_ = 0;
  double lastSave_ = 0;
  // The fit of the last frame drawn: where the player saw what they touch.
  ScreenFit fit_;
  std::unique_ptr<web::SceneRenderer> scene_;
};

}  // namespace rillmark
