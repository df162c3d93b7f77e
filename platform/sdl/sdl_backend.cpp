#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <filesystem>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_first_frame_memory.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_png.h"
#include "platform/sdl/sdl_raster_file.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_x11.h"

namespace rillmark {
namespace {

const int kLogicalW = int(kScreenSize.x), kLogicalH = int(kScreenSize.y);
// The frame that shows the window waits less for its pictures than a later
// one: showing it, and the first present into it, take a few milliseconds more.
constexpr std::chrono::milliseconds kWaitInShowingFrame{5};

KeyCode keyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return KeyCode(int(KeyCode::Alpha1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0: return KeyCode::Alpha0;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

int buttonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Looks for the window's first expose among the queued events, leaving them queued.
bool exposed() {
  SDL_PumpEvents();
  SDL_Event events[32];
  const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i)
    if (events[i].window.event == SDL_WINDOWEVENT_EXPOSED) return true;
  return false;
}

// SDL's own software renderer: asked for by the environment, or, without a
// GPU, the fastest there is (the window then needs no software OpenGL stack).
bool softwareRenderer() {
  if (const char* driver = std::getenv("SDL_RENDER_DRIVER"); driver && *driver)
    return SDL_strcasecmp(driver, "software") == 0;
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return false;
  }
  return true;
#else
  return false;
#endif
}

}  // namespace

SdlBackend::SdlBackend(Options options) : options_(std::move(options)) {
  clockStart_ = SDL_GetPerformanceCounter();
  // About what the first frame's pictures take: one and a half windows of pixels.
  const size_t windowBytes = size_t(std::max(0, options_.windowWidth)) * size_t(std::max(0, options_.windowHeight)) * 4;
  sdl::openFirstFrameMemory(std::min(windowBytes + windowBytes / 2, size_t(48) << 20));
  // Read when the video subsystem starts; a value from the environment wins.
  if (!options_.appId.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", options_.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.appId.c_str(), 0);
  }
  // X's input method reads the locale's whole compose table (thousands of
  // lines) when the video starts, only for dead-key compositions. The one text
  // the game takes is a player's name: keys that type a letter outright, an
  // input method (IBus, fcitx) and a player's own XCOMPOSEFILE still work.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  // The game says when the screen must stay awake (setKeepScreenOn); SDL would
  // otherwise keep every screen awake, asking the desktop before the first frame.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::write(std::string("no video: ") + SDL_GetError());
    return;
  }
  videoReady_ = true;
  const bool software = softwareRenderer();
  if (software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Its frames go straight to the window (X's shared memory), not through an
    // OpenGL texture: that costs a copy of every frame and a GL stack.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Shown once its first frame is drawn, so it never shows an empty window.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, options_.windowWidth), std::max(1, options_.windowHeight), flags);
  if (!window_) {
    log::write(std::string("cannot open a window: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(window_, kLogicalW / 4, kLogicalH / 4);
  sdl::watchX11Window(window_);
  // A hidden window is never shown, so it should not wait for vertical sync;
  // nor should the software renderer, which would only sleep: the frame loop paces itself.
  Uint32 accel = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  if (!options_.hidden && !software) accel |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = software ? nullptr : SDL_CreateRenderer(window_, -1, accel);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    // A window without a usable framebuffer still lets frames be drawn and captured.
    log::write(std::string("no window renderer (") + SDL_GetError() + "); drawing off screen");
    offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, options_.windowWidth),
                                                std::max(1, options_.windowHeight), 32, SDL_PIXELFORMAT_ARGB8888);
    if (offscreen_) renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
  }
  if (!renderer_) {
    log::write(std::string("cannot create a renderer: ") + SDL_GetError());
    return;
  }
  if (SDL_Surface* pixels = drawableWindowSurface()) {
    // The window's pixels are memory shared with the X server, touched first by
    // the first frame's drawing: 2 MiB of page faults there. Mapped in beside
    // the first frame's set-up instead; it leaves what they hold alone.
    const size_t bytes = size_t(pixels->pitch) * size_t(pixels->h);
    mapWindowPixels_ = std::thread([at = pixels->pixels, bytes] { sdl::faultInAhead(at, bytes); });
  }
  scene_ = std::make_unique<sdl::SceneRenderer>(renderer_, options_.contentDir, options_.rasterDir);
  if (!shippedRasterDir().empty()) scene_->readShippedFrom(shippedRasterDir());
  scene_->rasteriseAside(options_.rasterThreads);
}

std::string SdlBackend::shippedRasterDir() const {
  return options_.contentDir.empty() ? std::string() : options_.contentDir + "/rasters";
}

void SdlBackend::setWindowIcon() {
  if (options_.icon.empty()) return;
  // Large enough for a high-density taskbar; window managers scale it down.
  const int size = 128;
  const std::string file = options_.contentDir + "/sprites/" + options_.icon + ".svg";
  SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
  std::string svg;
  if (in) {
    svg.resize(size_t(std::max<Sint64>(0, SDL_RWsize(in))));
    svg.resize(SDL_RWread(in, svg.data(), 1, svg.size()));
    SDL_RWclose(in);
  }
  // Rasterised once, then read from the data folder at later starts.
  const std::string key = "icon|" + std::to_string(sdl::contentHash(svg)) + "|" + std::to_string(size);
  const std::string kept = options_.rasterDir.empty() ? "" : sdl::rasterFileName(options_.rasterDir, "icon", key);
  SDL_Surface* icon = nullptr;
  if (!shippedRasterDir().empty())
    icon = sdl::readRasterFile(sdl::rasterFileName(shippedRasterDir(), "icon", key), key, {size, size}, false);
  if (!icon && !kept.empty()) icon = sdl::readRasterFile(kept, key, {size, size});
  if (!icon && !svg.empty()) {
    SDL_RWops* mem = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    const sdl::ImageLibrary* img = sdl::imageLibrary();
    icon = mem && img ? img->IMG_LoadSizedSVG_RW(mem, size, size) : nullptr;
    if (mem) SDL_RWclose(mem);
    if (icon && !kept.empty()) sdl::writeRasterFile(kept, key, icon);
  }
  if (!icon) {
    log::write("no window icon: cannot read " + file);
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlBackend::openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* c : controllers_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

void SdlBackend::closeController(int id) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
      SDL_GameControllerClose(*it);
      controllers_.erase(it);
      return;
    }
}

bool SdlBackend::vibrate(int milliseconds) {
  bool any = false;
  for (SDL_GameController* c : controllers_)
    if (SDL_GameControllerHasRumble(c) && SDL_GameControllerRumble(c, 0x5000, 0xA000, Uint32(milliseconds)) == 0)
      any = true;
  return any;
}

bool SdlBackend::canVibrate() const {
  for (SDL_GameController* c : controllers_)
    if (SDL_GameControllerHasRumble(c)) return true;
  return false;
}

SdlBackend::~SdlBackend() {
  sdl::closeFirstFrameMemory();
  if (mapWindowPixels_.joinable()) mapWindowPixels_.join();
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // What neither the shipped rasters nor the raster cache had: a later start reads it.
  if (scene_ && (scene_->sprites().rasterisations() > 0 || scene_->texts().renders() > 0))
    log::write("made " + std::to_string(scene_->sprites().rasterisations()) + " pictures and " +
               std::to_string(scene_->texts().renders()) + " texts");
  scene_.reset();
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (offscreen_) SDL_FreeSurface(offscreen_);
  // A window another client destroyed is left alone: any request about it
  // fails, and with SDL's own handler back in place, ends the process.
  const bool gone = sdl::x11WindowGone();
  if (window_) sdl::stopWatchingX11Window();
  if (window_ && !gone) SDL_DestroyWindow(window_);
  if (videoReady_ && !gone) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlBackend::rendererName() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return {};
  return info.name;
}

void SdlBackend::openAfterFirstFrame() {
  openedLater_ = true;
  setWindowIcon();
  // Game controllers only serve vibration; without them the game still runs.
  controllersReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (controllersReady_)
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
}

bool SdlBackend::pumpEvents(Input& in) {
  frameBegan_ = std::chrono::steady_clock::now();
  if (!videoReady_) return true;
  // The first frame needs neither: they come with the next one.
  if (rendered_ && !openedLater_ && window_) openAfterFirstFrame();
  in.setScreenSize(kScreenSize);
  // Without a touch screen the player points with a mouse: hints say so from
  // the first frame, not from the first motion over the window a frame later.
  if (!std::exchange(pointerGuessed_, true) && SDL_GetNumTouchDevices() == 0 &&
      in.pointerDevice() == PointerDevice::Unknown)
    in.setPointerDevice(PointerDevice::Mouse);
  // Window coordinates to output pixels (more of them on a high-density
  // screen), then through the fit to logical pixels.
  int ow = 0, oh = 0, ww = 0, wh = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &ow, &oh) == 0 && ow > 0 && oh > 0)
    fit_ = ScreenFit::make(vec2(ow, oh));
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  const vec2 perPoint = ww > 0 && wh > 0 ? fit_.output / vec2(ww, wh) : vec2(1, 1);
  auto logical = [&](float x, float y) { return fit_.toLogical(vec2(x, y) * perPoint); };
  in.setScreenFit(fit_);
  bool open = true;
  SDL_Event e;
  while (waited_ ? (e = *std::exchange(waited_, std::nullopt), true) : SDL_PollEvent(&e) != 0) {
    sdl::noteX11Event(e);
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          presentAgain_ = true;
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) in.setPointerDevice(PointerDevice::Mouse);
        in.moveMouse(logical(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int b = buttonIndex(e.button.button);
        if (b < 0) break;
        if (e.button.which != SDL_TOUCH_MOUSEID) in.setPointerDevice(PointerDevice::Mouse);
        const vec2 at = logical(float(e.button.x), float(e.button.y));
        if (at != in.mousePosition()) in.moveMouse(at);
        in.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) in.setPointerDevice(PointerDevice::Mouse);
        in.addScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!e.key.repeat) in.setKey(keyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT: in.typeText(e.text.text); break;
      case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Fractions of the window.
        const vec2 at = fit_.toLogical(vec2(e.tfinger.x, e.tfinger.y) * fit_.output);
        const int id = int(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) in.touchDown(id, at, now());
        else if (e.type == SDL_FINGERMOTION) in.touchMove(id, at, now());
        else in.touchUp(id, at, now());
        break;
      }
      default: break;
    }
  }
  // Destroyed by another client: the same as a close.
  return open && !sdl::x11WindowGone();
}

SDL_Surface* SdlBackend::drawableWindowSurface() {
  SDL_RendererInfo info;
  if (offscreen_ || !window_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
    return nullptr;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return nullptr;
  // An X window's pixels are XRGB, and SDL's blitters round blends onto a
  // surface without alpha differently from blends onto the ARGB texture the
  // frames have always been drawn in. The fourth byte is there and ignored by
  // the display: called alpha, it is drawn into exactly as the texture was. A
  // surface SDL has just made, before anything is drawn on it (no blit is
  // mapped to its format yet: frames that once went through a texture never
  // come here again).
  if (s->format->format == SDL_PIXELFORMAT_RGB888 && s->format->BytesPerPixel == 4) {
    SDL_PixelFormat* argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    if (!argb) return nullptr;
    SDL_FreeFormat(s->format);
    s->format = argb;
  }
  return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : nullptr;
}

bool SdlBackend::prepareFrame() {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  // The frame is the whole window: scenery reaches its edges, the logical
  // screen sits where the fit puts it.
  fit_ = ScreenFit::make(vec2(ow, oh));
  const int w = ow, h = oh;
  if (!frame_) {
    // Straight into the window: no 2 MiB frame texture, no copy of every frame.
    SDL_Surface* window = drawableWindowSurface();
    if (window && window == direct_ && w == frameWidth_ && h == frameHeight_) return true;
    if (window) {
      // A new surface (the window was resized) holds nothing yet; the old one is gone.
      if (direct_ && mapWindowPixels_.joinable()) mapWindowPixels_.join();
      direct_ = window;
      rendered_ = false;
      frameWidth_ = w;
      frameHeight_ = h;
      return true;
    }
    direct_ = nullptr;
  }
  if (frame_ && w == frameWidth_ && h == frameHeight_) return true;
  if (frame_) SDL_DestroyTexture(frame_);
  rendered_ = false;
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!frame_) {
    log::write(std::string("cannot create the frame texture: ") + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
  frameWidth_ = w;
  frameHeight_ = h;
  return true;
}

void SdlBackend::render(Engine& engine) {
  if (!renderer_ || !prepareFrame()) return;
  engine_ = &engine;
  if (rendered_ && std::exchange(screenSaverPending_, false)) setKeepScreenOn(keepScreenOn_);
  if (rendered_) sdl::closeFirstFrameMemory();
  // Counted from the frame's start, so a frame that laid out a new screen or
  // rendered texts waits that much less.
  const bool showing = !shown_ && !options_.hidden;
  const auto waitUntil = frameBegan_.value_or(std::chrono::steady_clock::now()) +
                         (showing ? kWaitInShowingFrame : sdl::SceneRenderer::kWaitInFrame);
  frameBegan_.reset();
  SDL_SetRenderTarget(renderer_, frame_);
  const bool drawn = scene_->draw(engine, fit_, !rendered_, waitUntil);
  SDL_SetRenderTarget(renderer_, nullptr);
  lastDrawn_ = drawn;
  if (!drawn && !rendered_) {
    // Held for its pictures: the window waits for a whole first frame. Pictures
    // being rasterised take longer than faults; the unused pages go back now.
    sdl::closeFirstFrameMemory();
    return;
  }
  rendered_ = true;
  if (!drawn && !presentAgain_) return;  // the window still shows this frame
  presentAgain_ = false;
  if (drawn) ++framesDrawn_;
  if (!shown_ && !options_.hidden) {
    SDL_ShowWindow(window_);
    // On X, what is presented before the window is exposed is lost: wait for
    // that (briefly), so the first frame is on screen the moment the window is.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "x11")
      for (int waited = 0; waited < 100 && !exposed(); ++waited) SDL_Delay(1);
    shown_ = true;
  }
  if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool SdlBackend::capture(const std::string& pngPath) { return capture(pngPath, false); }

bool SdlBackend::capture(const std::string& pngPath, bool whole) {
  auto fail = [&](const std::string& why) {
    log::write("screenshot " + pngPath + " failed: " + why);
    return false;
  };
  if (scene_ && engine_ && (scene_->held() || !rendered_) && prepareFrame()) {
    // The screen as it is, not the frame kept up while its pictures were made.
    SDL_SetRenderTarget(renderer_, frame_);
    scene_->finish(*engine_, fit_);
    SDL_SetRenderTarget(renderer_, nullptr);
    rendered_ = true;
    presentAgain_ = true;
  }
  if (!rendered_) return fail("nothing has been drawn yet");
  // The logical screen only, unless the whole window is asked for.
  auto d = fit_.designPixels();
  SDL_Rect area{d[0], d[1], d[2], d[3]};
  if (whole) area = {0, 0, frameWidth_, frameHeight_};
  const SDL_Rect frame{0, 0, frameWidth_, frameHeight_};
  SDL_IntersectRect(&area, &frame, &area);
  SDL_Surface* full =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, area.w), std::max(1, area.h), 32, SDL_PIXELFORMAT_RGBA32);
  if (!full) return fail(SDL_GetError());
  SDL_SetRenderTarget(renderer_, frame_);
  const int read = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, full->pixels, full->pitch);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (read != 0) {
    SDL_FreeSurface(full);
    return fail(SDL_GetError());
  }
  SDL_Surface* out = full;
  // Captures are always logical size, whatever the window, so runs compare.
  if (!whole && (area.w != kLogicalW || area.h != kLogicalH)) {
    out = SDL_CreateRGBSurfaceWithFormat(0, kLogicalW, kLogicalH, 32, SDL_PIXELFORMAT_RGBA32);
    if (out && SDL_SoftStretchLinear(full, nullptr, out, nullptr) != 0) {
      SDL_FreeSurface(out);
      out = nullptr;
    }
    SDL_FreeSurface(full);
    if (!out) return fail(SDL_GetError());
  }
  std::string error;
  const bool saved = sdl::savePng(out, pngPath, error);
  SDL_FreeSurface(out);
  return saved || (!error.empty() && fail(error));
}

bool SdlBackend::preparing() const { return scene_ && scene_->held(); }

void SdlBackend::waitForEvents(double seconds) {
  if (seconds <= 0) return;
  if (!videoReady_ || waited_) {
    Backend::waitForEvents(seconds);
    return;
  }
  SDL_Event e;
  // SDL's own wait sleeps in the window system's poll, unless a joystick is
  // attached: then it polls every millisecond, and sleeping a frame at a time costs less.
  if (controllersReady_ && SDL_NumJoysticks() > 0) {
    for (double left = seconds; left > 0; left -= 1.0 / 60) {
      SDL_Delay(Uint32(std::ceil(std::min(left, 1.0 / 60) * 1000)));
      if (SDL_PollEvent(&e)) {
        waited_ = e;
        return;
      }
    }
    return;
  }
  if (SDL_WaitEventTimeout(&e, int(std::ceil(seconds * 1000))) == 1) waited_ = e;
}

double SdlBackend::now() {
  return double(SDL_GetPerformanceCounter() - clockStart_) / double(SDL_GetPerformanceFrequency());
}

std::unique_ptr<AudioDevice> SdlBackend::makeAudio() {
  return sdl::SdlAudioDevice::open(options_.contentDir + "/sounds", options_.contentDir + "/decoded");
}

void SdlBackend::setKeepScreenOn(bool on) {
  keepScreenOn_ = on;
  if (!rendered_) {
    screenSaverPending_ = true;
    return;
  }
  if (on) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

}  // namespace rillmark
