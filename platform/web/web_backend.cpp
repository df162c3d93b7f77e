#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <map>

#include "platform/android.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/web/web_js.h"
#include "platform/web/web_renderer.h"

namespace rillmark {
namespace {

struct Event {
  int kind, id;
  float x, y, value;
  char text[24];
  char pad[4];
};
static_assert(sizeof(Event) == 48);

// Points are canvas pixels. Device: id 0 a real mouse, 1 a finger or pen.
enum Kind {
  Move = 1, Button = 2, Wheel = 3, TouchDown = 4, TouchMove = 5, TouchUp = 6, Key = 7, Text = 9, Device = 10
};

// DOM key codes, which name keys by place rather than by layout.
KeyCode keyFromCode(const std::string& c) {
  if (c.size() == 4 && c.rfind("Key", 0) == 0 && c[3] >= 'A' && c[3] <= 'Z')
    return KeyCode(int(KeyCode::A) + (c[3] - 'A'));
  for (const char* prefix : {"Digit", "Numpad"}) {
    const std::string p = prefix;
    if (c.size() == p.size() + 1 && c.rfind(p, 0) == 0 && c.back() >= '0' && c.back() <= '9')
      return KeyCode(int(KeyCode::Alpha0) + (c.back() - '0'));
  }
  static const std::map<std::string, KeyCode> named = {
      {"Space", KeyCode::Space},          {"Escape", KeyCode::Escape},         {"Enter", KeyCode::Return},
      {"NumpadEnter", KeyCode::Return},   {"Tab", KeyCode::Tab},               {"Backspace", KeyCode::Backspace},
      {"ShiftLeft", KeyCode::LeftShift},  {"ShiftRight", KeyCode::RightShift}, {"ControlLeft", KeyCode::LeftControl},
      {"ControlRight", KeyCode::RightControl}, {"AltLeft", KeyCode::LeftAlt}, {"AltRight", KeyCode::RightAlt},
      {"ArrowUp", KeyCode::UpArrow},      {"ArrowDown", KeyCode::DownArrow},   {"ArrowLeft", KeyCode::LeftArrow},
      {"ArrowRight", KeyCode::RightArrow}};
  auto it = named.find(c);
  return it == named.end() ? KeyCode::None : it->second;
}

// The phone's share intent, as the game builds it through the Java bridge,
// becomes the browser's share sheet (or a download).
class ShareHost {
 public:
  void operator()(const std::string& cls, int id, const std::string& member, const std::vector<android::Arg>& args,
                  int resultId) {
    auto str = [&](size_t i) -> std::string {
      if (i >= args.size()) return {};
      if (auto* s = std::get_if<std::string>(&args[i])) return *s;
      return {};
    };
    auto obj = [&](size_t i) -> const android::JavaObject* {
      if (i >= args.size()) return nullptr;
      auto* o = std::get_if<const android::JavaObject*>(&args[i]);
      return o ? *o : nullptr;
    };
    if (cls == "android.net.Uri" && member == "parse") {
      uris_[resultId] = str(0);
    } else if (cls == "android.content.Intent" && id) {
      Intent& in = intents_[id];
      if (member == "setAction") in.action = str(0);
      if (member == "putExtra") {
        const std::string key = str(0);
        if (key.ends_with("EXTRA_STREAM")) {
          if (auto* u = obj(1)) in.stream = uris_[u->id()];
        } else if (key.ends_with("EXTRA_TEXT")) {
          in.text = str(1);
        } else if (key.ends_with("EXTRA_SUBJECT")) {
          in.subject = str(1);
        }
      }
    } else if (member == "startActivity") {
      const android::JavaObject* target = obj(0);
      auto it = target ? intents_.find(target->id()) : intents_.end();
      if (it == intents_.end() || !it->second.action.ends_with("ACTION_SEND")) return;
      std::string path = it->second.stream;
      if (path.rfind("file://", 0) == 0) path = path.substr(7);
      rm_share(path.c_str(), it->second.subject.c_str(), it->second.text.c_str());
      intents_.erase(it);
    } else if (cls == "android.os.Vibrator" && member == "vibrate") {
      // Only where the player left vibration on.
      if (Prefs::getInt("VibrateState", 1) != 1) return;
      int ms = 200;
      if (!args.empty())
        if (auto* i = std::get_if<int>(&args[0])) ms = *i;
      rm_vibrate(ms);
    }
  }

 private:
  struct Intent {
    std::string action, stream, text, subject;
  };
  std::map<int, std::string> uris_;
  std::map<int, Intent> intents_;
};

class WebAudioDevice : public AudioDevice {
 public:
  int play(const std::string& clip, float volume, bool loop) override {
    return rm_audio_play(clip.c_str(), volume, loop);
  }
  void stop(int voice) override { rm_audio_stop(voice); }
  bool playing(int voice) const override { return rm_audio_playing(voice) != 0; }
  void setMasterVolume(float volume) override { rm_audio_volume(volume); }
};

}  // namespace

// A page that is hidden or left may never come back: what the desktop saves at
// exit is saved then (the store's change goes to IndexedDB at once).
extern "C" EMSCRIPTEN_KEEPALIVE void rm_save_prefs() { Prefs::save(); }
// Another tab saved the store: its keys are taken in, this tab's changes kept.
extern "C" EMSCRIPTEN_KEEPALIVE void rm_prefs_refresh() { Prefs::refresh(); }

WebBackend::WebBackend(std::string contentDir, bool wholeFrames)
    : contentDir_(std::move(contentDir)), wholeFrames_(wholeFrames) {
  ok_ = rm_gl_init() != 0;
  if (!ok_) log::write("no WebGL 2 in this browser: nothing can be drawn");
  scene_ = std::make_unique<web::SceneRenderer>();
  rm_input_start();
  files::setChangeObserver([] { rm_storage_changed(); });
  android::setHost(ShareHost());
}

WebBackend::~WebBackend() {
  files::setChangeObserver(nullptr);
  android::setHost(nullptr);
}

bool WebBackend::pumpEvents(Input& in) {
  frameStart_ = rm_now();
  in.setScreenSize(kScreenSize);
  in.setScreenFit(fit_);
  Event events[64];
  int n = 0;
  while ((n = rm_input_take(events, 64)) > 0) {
    for (int i = 0; i < n; ++i) {
      const Event& e = events[i];
      const vec2 at = fit_.toLogical(vec2(e.x, e.y));
      switch (e.kind) {
        case Move: in.moveMouse(at); break;
        case Button: in.setMouseButton(e.id, e.value != 0); break;
        case Wheel: in.addScroll(e.value); break;
        case TouchDown: in.touchDown(e.id, at, now()); break;
        case TouchMove: in.touchMove(e.id, at, now()); break;
        case TouchUp: in.touchUp(e.id, at, now()); break;
        case Key: in.setKey(keyFromCode(e.text), e.id != 0); break;
        case Text: in.typeText(e.text); break;
        case Device: in.setPointerDevice(e.id ? PointerDevice::Touch : PointerDevice::Mouse); break;
        default: break;
      }
    }
    if (n < 64) break;
  }
  return true;
}

bool WebBackend::atRest() const {
  if (!ok_ || !rendered_ || lastDrawn_ || scene_->held() || Prefs::hasUnsavedChanges()) return false;
  // A resize may change the safe area alone (the canvas keeping its size).
  int w = 0, h = 0;
  rm_frame_size(&w, &h);
  float safe[4] = {0, 0, 0, 0};
  rm_safe_area(safe);
  return w == width_ && h == height_ && std::equal(safe, safe + 4, insets_);
}

void WebBackend::render(Engine& engine) {
  if (!ok_) return;
  engine_ = &engine;
  int w = 0, h = 0;
  rm_frame_size(&w, &h);
  float safe[4] = {0, 0, 0, 0};
  rm_safe_area(safe);
  std::copy(safe, safe + 4, insets_);
  const ScreenFit fit = ScreenFit::make(vec2(w, h), Insets{safe[0], safe[1], safe[2], safe[3]});
  // A resized canvas has lost its picture.
  const bool resized = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  fit_ = fit;
  // Until a first whole frame the page's loading screen covers the canvas; a
  // resized canvas, blank, cannot wait for its pictures.
  const bool drawn = scene_->draw(engine, fit_, resized || !rendered_, wholeFrames_ || (resized && rendered_));
  rendered_ = rendered_ || drawn;
  lastDrawn_ = drawn;
  // A page is often closed without warning, and the store is otherwise saved
  // only where the game asks (and at exit, which a page does not have): what is
  // left unsaved goes to the store within a second.
  if (Prefs::hasUnsavedChanges() && frameStart_ - lastSave_ >= 1.0) {
    lastSave_ = frameStart_;
    Prefs::save();
  }
  rm_frame_done((rm_now() - frameStart_) * 1000, drawn);
}

bool WebBackend::capture(const std::string& pngPath) {
  if (!engine_) {
    log::write("screenshot " + pngPath + " failed: nothing has been drawn yet");
    return false;
  }
  // The canvas keeps no copy of its picture: the frame is drawn once more, into
  // a picture of its own, at twice the logical size for smooth edges.
  constexpr int kCaptureScale = 2;
  if (!rm_capture_begin(int(kScreenSize.x) * kCaptureScale, int(kScreenSize.y) * kCaptureScale)) {
    log::write("screenshot " + pngPath + " failed: no picture to draw into");
    return false;
  }
  // The logical screen alone, as a screen of its own shape.
  scene_->drawAside(*engine_, ScreenFit::make(kScreenSize * float(kCaptureScale)));
  if (!rm_capture_end(pngPath.c_str())) {
    log::write("screenshot " + pngPath + " failed: the picture could not be read");
    return false;
  }
  return true;
}

double WebBackend::now() { return rm_now(); }

bool WebBackend::vibrate(int milliseconds) {
  if (!canVibrate()) return false;
  rm_vibrate(milliseconds);
  return true;
}

bool WebBackend::canVibrate() const { return rm_can_vibrate() == 1; }

std::unique_ptr<AudioDevice> WebBackend::makeAudio() {
  if (!rm_audio_start()) {
    log::write("no Web Audio in this browser: the game is silent");
    return nullptr;
  }
  return std::make_unique<WebAudioDevice>();
}

void WebBackend::setKeepScreenOn(bool on) { rm_keep_awake(on); }

}  // namespace rillmark
