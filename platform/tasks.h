#pragma once
// Cooperative tasks: C++20 coroutines resumed once per frame by the engine.
// A task runs at once up to its first wait; the engine steps it every frame
// afterwards. Tasks belong to the component that started them and end with it.
#include <coroutine>
#include <functional>
#include <memory>

namespace rillmark {

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class Wait { None, NextFrame, Seconds, Until, Child };

  struct promise_type {
    Wait wait = Wait::None;
    long long frame = 0;     // frame in which a NextFrame wait was made
    double resumeAt = 0;     // engine time for a Seconds wait
    std::function<bool()> until;
    Handle child;            // a nested task being awaited
    bool done = false;

    promise_type() = default;
    promise_type(const promise_type&) = delete;
    ~promise_type() {
      if (child) child.destroy();
    }
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool done() const { return !handle_ || handle_.promise().done; }
  // Resumes the task if its wait is over; returns true while it still runs.
  bool step(long long frame, double time);

  // co_await on a task runs it as a child: the parent resumes once it ends.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  static bool stepHandle(Handle h, long long frame, double time);
  Handle handle_;
};

// Awaitables. The engine's clock is read through the current engine.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  void await_suspend(Task::Handle h) noexcept;
  void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }
inline WaitSeconds seconds(double s) { return {s}; }
inline WaitUntil until(std::function<bool()> pred) { return {std::move(pred)}; }

}  // namespace rillmark
