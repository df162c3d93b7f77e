#pragma once
// The desktop backend: an SDL2 window of any size, the portrait logical screen
// fitted into it (ScreenFit), its renderer, input events, clock and sound.
#include <SDL_events.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/screen_fit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace rillmark {

namespace sdl {
class SceneRenderer;
}

class SdlBackend : public Backend {
 public:
  struct Options {
    std::string contentDir;
    bool hidden = false;
    int windowWidth = 540, windowHeight = 960;
    std::string title = "Rillmark";
    // Sprite shown by the window manager and taskbar; empty for none.
    std::string icon = "app-icon";
    // Ties the window to its desktop entry (X11 class, Wayland app id).
    std::string appId = "net.rillmark.Rillmark";
    // Where rasterised sprites are kept between runs; empty: not kept.
    std::string rasterDir;
    // Threads that rasterise pictures while frames go on (a screen waits for
    // its pictures on its last frame); 0: made within the frame that draws them.
    int rasterThreads = 0;
  };

  explicit SdlBackend(Options options);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // False when no window or renderer could be made (the reason is logged).
  bool ok() const { return renderer_ != nullptr; }
  bool showing() const override { return rendered_; }
  bool atRest() const override { return rendered_ && !lastDrawn_ && !presentAgain_ && !preparing(); }
  bool preparing() const override;
  void waitForEvents(double seconds) override;
  // The renderer SDL picked ("opengl", "software", ...).
  std::string rendererName() const;
  SDL_Window* window() const { return window_; }
  // Frames drawn and presented; a frame equal to the last one is not.
  long framesDrawn() const { return framesDrawn_; }
  const sdl::SceneRenderer* scene() const { return scene_.get(); }

  bool pumpEvents(Input& input) override;
  void render(Engine& engine) override;
  // Writes the last rendered frame at the logical screen size.
  bool capture(const std::string& pngPath) override;
  // With `whole`, the whole window at its own size, scenery to the edges.
  bool capture(const std::string& pngPath, bool whole);
  const ScreenFit& screenFit() const { return fit_; }
  double now() override;
  std::unique_ptr<AudioDevice> makeAudio() override;
  void setKeepScreenOn(bool on) override;
  // Rumbles every attached game controller that can.
  bool vibrate(int milliseconds) override;
  bool canVibrate() const override;
  bool headless() const override { return false; }

 private:
  bool prepareFrame();
  // Rasters made when the game was built (the content folder's "rasters"), read before rasterDir.
  std::string shippedRasterDir() const;
  void setWindowIcon();
  // The window's icon and the game controllers, opened once the first frame is up.
  void openAfterFirstFrame();
  bool openedLater_ = false;
  bool pointerGuessed_ = false;

  Options options_;
  bool videoReady_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;  // only when the window cannot be drawn into
  // Frames are drawn here first, so a capture after presenting still has them;
  // unless they are drawn straight into the window's own pixels (`direct_`).
  SDL_Texture* frame_ = nullptr;
  SDL_Surface* direct_ = nullptr;
  std::thread mapWindowPixels_;  // see the constructor
  // The window's pixels, when the software renderer can draw them as it draws a texture.
  SDL_Surface* drawableWindowSurface();
  int frameWidth_ = 0, frameHeight_ = 0;
  ScreenFit fit_;
  bool rendered_ = false;
  bool shown_ = false;
  bool presentAgain_ = false;  // the window lost what it showed
  // Whether the screen may sleep is told to the desktop (a D-Bus call) once the
  // first frame is up, not before it.
  bool keepScreenOn_ = false;
  bool screenSaverPending_ = false;
  // When the frame being made began (its events read), for its wait for pictures.
  std::optional<std::chrono::steady_clock::time_point> frameBegan_;
  long framesDrawn_ = 0;
  bool lastDrawn_ = false;  // the last render drew a new frame
  // An event taken while waiting, handled first by the next pumpEvents.
  std::optional<SDL_Event> waited_;
  std::unique_ptr<sdl::SceneRenderer> scene_;
  Engine* engine_ = nullptr;  // the one last rendered, for a capture of a held frame
  unsigned long long clockStart_ = 0;
  bool controllersReady_ = false;
  std::vector<SDL_GameController*> controllers_;
  void openController(int deviceIndex);
  void closeController(int instanceId);
};

}  // namespace rillmark
