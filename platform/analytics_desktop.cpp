// The desktop's analytics service (SDL and headless alike): it needs nothing
// installed, and answers its dependency check from a thread of its own.
#include <mutex>
#include <thread>
#include <vector>

#include "platform/analytics.h"

namespace rillmark::analytics {
namespace {
std::mutex threadsMutex;
// Joined at exit, too: a process that ends through exit() (a library giving
// up, say) must not abort on a thread still joinable.
struct Threads : std::vector<std::thread> {
  ~Threads() {
    for (auto& t : *this)
      if (t.joinable()) t.join();
  }
};
Threads threads;
}  // namespace

void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  std::lock_guard lock(threadsMutex);
  threads.emplace_back([done = std::move(done)] { done(DependencyStatus::Available); });
}

void waitForPendingChecks() {
  std::vector<std::thread> pending;
  {
    std::lock_guard lock(threadsMutex);
    pending.swap(threads);
  }
  for (auto& t : pending) t.join();
}

void announce(const std::string&) {}

}  // namespace rillmark::analytics
