#include "platform/tasks.h"

#include <exception>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"

namespace rillmark {

void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::write(std::string("task ended by exception: ") + e.what());
  } catch (...) {
    log::write("task ended by unknown exception");
  }
  done = true;
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

void Task::await_suspend(Handle parent) noexcept {
  auto& p = parent.promise();
  p.wait = Wait::Child;
  p.child = handle_;
  handle_ = {};  // the parent's frame owns the child from here on
}

bool Task::stepHandle(Handle h, long long frame, double time) {
  auto& p = h.promise();
  if (p.done) return false;
  bool ready = false;
  switch (p.wait) {
    case Wait::None: ready = true; break;
    case Wait::NextFrame: ready = frame > p.frame; break;
    case Wait::Seconds: ready = time >= p.resumeAt; break;
    case Wait::Until: ready = !p.until || p.until(); break;
    case Wait::Child:
      if (p.child && stepHandle(p.child, frame, time)) return true;
      if (p.child) {
        p.child.destroy();
        p.child = {};
      }
      ready = true;
      break;
  }
  if (!ready) return true;
  p.wait = Wait::None;
  p.until = nullptr;
  h.resume();
  return !p.done;
}

bool Task::step(long long frame, double time) {
  if (!handle_) return false;
  return stepHandle(handle_, frame, time);
}

void NextFrame::await_suspend(Task::Handle h) const noexcept {
  h.promise().wait = Task::Wait::NextFrame;
  h.promise().frame = Engine::current().frameCount();
}

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
  h.promise().wait = Task::Wait::Seconds;
  h.promise().resumeAt = Engine::current().time() + seconds;
}

void WaitUntil::await_suspend(Task::Handle h) noexcept {
  h.promise().wait = Task::Wait::Until;
  h.promise().until = std::move(pred);
}

}  // namespace rillmark
