#include "app/runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/scene_state.h"
#include "online/score_queue.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rillmark::app {
namespace {
std::atomic<bool> quitFlag{false};

void apply(const ScriptEvent& e, Input& in, Backend& backend, bool& quit) {
  switch (e.kind) {
    case ScriptEvent::Move: in.moveMouse(e.point); break;
    case ScriptEvent::Press: in.setMouseButton(e.button, true); break;
    case ScriptEvent::Release: in.setMouseButton(e.button, false); break;
    case ScriptEvent::TouchDown: in.touchDown(0, e.point, double(e.frame) / 60); break;
    case ScriptEvent::TouchUp: in.touchUp(0, e.point, double(e.frame) / 60); break;
    case ScriptEvent::Scroll: in.addScroll(e.amount); break;
    case ScriptEvent::KeyDown: in.setKey(e.key, true); break;
    case ScriptEvent::KeyUp: in.setKey(e.key, false); break;
    case ScriptEvent::Type: in.typeText(e.text); break;
    case ScriptEvent::Quit: quit = true; break;
    case ScriptEvent::Screenshot:
    case ScriptEvent::State: (void)backend; break;
  }
}

// One run of the loop, advanced a frame at a time: the desktop calls it in a
// loop, the browser once per animation frame.
struct Loop {
  Engine& engine;
  Backend& backend;
  const RunConfig config;
  bool fixedStep;
  long limit;
  size_t next = 0;
  double last;
  long f = 0;
  bool quit = false;
  bool screenOn;
  // Live frames come at most 60 times a second, whether or not presenting waits
  // for the display; a frame with nothing new is not drawn at all.
  static constexpr double kPeriod = 1.0 / 60.0;
  double due;
  // A still screen waits for events or its next timed call, at most this long
  // (a change made with time alone that no component owns up to is that late:
  // a retried save or score). Each wake is a frame's update and draw list, and
  // with music playing a wake a second was a fifth of the screen's idle CPU.
  static constexpr double kLongestStill = 5.0;
  // Scenery that moves for ever pauses once the player has left the screen alone this long.
  static constexpr double kPauseSceneryAfter = 3.0;
  bool waited = false;
  double lastInput;
  unsigned long long inputChanges = 0;
  bool stillAfterFrame = false;
  std::vector<double> workMs;
  std::function<void()> onceShowing;

  Loop(Engine& e, Backend& b, const RunConfig& c)
      : engine(e), backend(b), config(c), fixedStep(c.script || c.frames >= 0), limit(c.frames),
        last(b.now()), screenOn(device::keepScreenOn()), due(last), lastInput(last), onceShowing(c.onceShowing) {
    if (limit < 0 && c.script) limit = c.script->length + 1;
    backend.setKeepScreenOn(screenOn);
    device::setVibrator([&b](int ms) { return b.vibrate(ms); }, [&b] { return b.canVibrate(); });
  }

  // False once the run is over.
  bool step() {
    if ((limit >= 0 && f >= limit) || quit || quitFlag) return false;
    const auto workStart = std::chrono::steady_clock::now();
    if (!backend.pumpEvents(engine.input())) return false;
    // In the frame after the first one shown, not in it; after its events, so
    // the frame's wait for pictures counts this too.
    if (onceShowing && backend.showing()) std::exchange(onceShowing, {})();
    if (config.script) {
      const auto& ev = config.script->events;
      for (size_t i = next; i < ev.size() && ev[i].frame == f; ++i)
        if (ev[i].kind != ScriptEvent::Screenshot && ev[i].kind != ScriptEvent::State)
          apply(ev[i], engine.input(), backend, quit);
    }
    const double now = backend.now();
#ifdef __EMSCRIPTEN__
    // The browser calls every animation frame; a screen at rest lets them pass
    // without a frame, as the desktop waits for events.
    if (!fixedStep && resting(now)) {
      waited = true;
      const double wakeIn = std::min(engine.nextCallIn(), kLongestStill) - (now - last);
      emscripten_pause_main_loop();
      EM_ASM({ Module.rm.sleep($0); }, wakeIn * 1000);
      return true;
    }
#endif
    double dt = 1.0 / 60.0;
    // A stall is not replayed; a wait for events is: nothing moved meanwhile,
    // and timed calls come due on time.
    if (!fixedStep) dt = std::exchange(waited, false) ? std::max(0.0, now - last) : std::clamp(now - last, 0.0, 0.1);
    last = now;
    if (!fixedStep) {
      if (engine.input().changes() != inputChanges) {
        inputChanges = engine.input().changes();
        lastInput = now;
      }
      engine.pauseScenery(now - lastInput >= kPauseSceneryAfter);
    }
    engine.frame(float(dt));
    // Only a frame changes what moves: between frames the answer stands (an
    // answer on its way keeps the engine live until it is taken in).
    stillAfterFrame = engine.motion() == Engine::Motion::Still;
    // A save that failed (a full disk) is tried again; the values wait in memory.
    Prefs::retryFailedSave();
    scores::tick(now);
    if (device::keepScreenOn() != screenOn) backend.setKeepScreenOn(screenOn = device::keepScreenOn());
    backend.render(engine);
    if (!config.frameTimes.empty())
      workMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart).count());
    for (auto& req : engine.takeCaptureRequests()) {
      const bool ok = backend.capture(req.path);
      if (req.done) req.done(ok);
    }
#ifndef __EMSCRIPTEN__
    // The browser paces its own animation frames.
    if (!fixedStep) pace();
#endif
    if (config.script) {
      const auto& ev = config.script->events;
      while (next < ev.size() && ev[next].frame <= f) {
        if (ev[next].kind == ScriptEvent::Screenshot && backend.capture(ev[next].text))
          log::write("screenshot " + ev[next].text);
        if (ev[next].kind == ScriptEvent::State && !files::writeAllBytes(ev[next].text, sceneStateJson(engine)))
          log::write("state file " + ev[next].text + " could not be written");
        ++next;
      }
    }
    ++f;
    return true;
  }

  // Nothing moves, nothing was touched since the last frame and no timed call
  // is due: the next frame would show the same.
  bool resting(double now) const {
    return stillAfterFrame && engine.input().changes() == inputChanges && !engine.input().anyHeld() &&
           now - last < std::min(engine.nextCallIn(), kLongestStill) && backend.atRest();
  }

  // Live frames come at most 60 a second. A screen at rest waits for input
  // (or its next timed call) in the backend instead; scenery that only moves
  // for its own sake is paused once the player has left it alone a while.
  void pace() {
    const double t = backend.now();
    if (!engine.input().anyHeld() && engine.motion() == Engine::Motion::Still && backend.atRest()) {
      const double wait = std::min(engine.nextCallIn(), kLongestStill);
      if (wait > 0) {
        backend.waitForEvents(wait);
        waited = true;
        due = backend.now();
        return;
      }
    }
    due += kPeriod;
    if (t < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - t));
    else if (t - due > kPeriod) due = t;  // behind: start again from now rather than rush
  }

  void finish() {
    // Cleared here, not at the start: a kill while the game was still starting
    // must end this run, not be forgotten.
    quitFlag = false;
    device::setVibrator({}, {});
    if (!config.screenshot.empty() && backend.capture(config.screenshot))
      log::write("screenshot " + config.screenshot);
    if (config.frameTimes.empty()) return;
    std::string text;
    char line[32];
    for (double ms : workMs) text.append(line, size_t(std::snprintf(line, sizeof line, "%.3f\n", ms)));
    if (!files::writeAllBytes(config.frameTimes, text)) log::write("cannot write frame times to " + config.frameTimes);
  }
};
}  // namespace

void requestQuit() { quitFlag = true; }

#ifdef __EMSCRIPTEN__
// The page wakes a resting loop (an input, a resize, the timer it set).
extern "C" EMSCRIPTEN_KEEPALIVE void rm_wake() { emscripten_resume_main_loop(); }
#endif

long run(Engine& engine, Backend& backend, const RunConfig& config) {
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: frames run on its animation frames, and this
  // never returns (the page keeps the last frame when the run ends). The
  // caller's stack is gone by then, so the loop lives on the heap.
  static Loop* running = nullptr;
  running = new Loop(engine, backend, config);
  emscripten_set_main_loop(
      [] {
        if (running->step()) return;
        running->finish();
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.onRunEnd) Module.onRunEnd(); });
      },
      0, 1);
  return running->f;
#else
  Loop loop(engine, backend, config);
  while (loop.step()) {
  }
  loop.finish();
  return loop.f;
#endif
}

}  // namespace rillmark::app
