#include "app/runner.h"

#include <algorithm>
#include <atomic>

#include "app/scene_state.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"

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
}  // namespace

void requestQuit() { quitFlag = true; }

long run(Engine& engine, Backend& backend, const RunConfig& config) {
  quitFlag = false;
  const bool fixedStep = config.script || config.frames >= 0;
  long limit = config.frames;
  if (limit < 0 && config.script) limit = config.script->length + 1;
  size_t next = 0;
  double last = backend.now();
  long f = 0;
  bool quit = false;
  bool screenOn = device::keepScreenOn();
  backend.setKeepScreenOn(screenOn);
  for (; (limit < 0 || f < limit) && !quit && !quitFlag; ++f) {
    if (!backend.pumpEvents(engine.input())) break;
    if (config.script) {
      const auto& ev = config.script->events;
      for (size_t i = next; i < ev.size() && ev[i].frame == f; ++i)
        if (ev[i].kind != ScriptEvent::Screenshot && ev[i].kind != ScriptEvent::State)
          apply(ev[i], engine.input(), backend, quit);
    }
    double dt = 1.0 / 60.0;
    const double now = backend.now();
    if (!fixedStep) dt = std::clamp(now - last, 0.0, 0.1);  // a stall is not replayed
    last = now;
    engine.frame(float(dt));
    if (device::keepScreenOn() != screenOn) backend.setKeepScreenOn(screenOn = device::keepScreenOn());
    backend.render(engine);
    for (auto& req : engine.takeCaptureRequests()) {
      const bool ok = backend.capture(req.path);
      if (req.done) req.done(ok);
    }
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
  }
  if (!config.screenshot.empty() && backend.capture(config.screenshot))
    log::write("screenshot " + config.screenshot);
  return f;
}

}  // namespace rillmark::app
