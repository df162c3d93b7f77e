#include "platform/analytics.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>
#endif

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

namespace rillmark::analytics {
namespace {
std::mutex fileMutex;
std::string fileOverride;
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

std::string statusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
#ifdef __EMSCRIPTEN__
  // No threads in the page: the answer comes on a later turn of its event loop.
  emscripten_async_call(
      [](void* p) {
        std::unique_ptr<std::function<void(DependencyStatus)>> f(static_cast<std::function<void(DependencyStatus)>*>(p));
        (*f)(DependencyStatus::Available);
      },
      new std::function<void(DependencyStatus)>(std::move(done)), 0);
  return;
#endif
  std::lock_guard lock(threadsMutex);
  threads.emplace_back([done = std::move(done)] {
    // The desktop needs nothing installed: the event file is all there is.
    done(DependencyStatus::Available);
  });
}

void waitForPendingChecks() {
  std::vector<std::thread> pending;
  {
    std::lock_guard lock(threadsMutex);
    pending.swap(threads);
  }
  for (auto& t : pending) t.join();
}

App defaultInstance() { return App{}; }

std::string eventFile() {
  std::lock_guard lock(fileMutex);
  return fileOverride.empty() ? files::persistentDataPath() + "/analytics.jsonl" : fileOverride;
}

void setEventFile(std::string path) {
  std::lock_guard lock(fileMutex);
  fileOverride = std::move(path);
}

void logEvent(const std::string& name) {
  const auto now = std::chrono::system_clock::now();
  const double t = std::chrono::duration<double>(now.time_since_epoch()).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", t);
  const std::string line = "{\"name\":" + json::jsonQuote(name) + ",\"time\":" + time + "}\n";
  const std::string path = eventFile();
#ifdef __EMSCRIPTEN__
  EM_ASM({ console.info("analytics event", UTF8ToString($0)); }, name.c_str());
#endif
  std::lock_guard lock(fileMutex);
  // Appending one whole line per write keeps the file readable line by line.
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    files::changed();
  } else {
    log::write("analytics: cannot append to " + path);
  }
}

}  // namespace rillmark::analytics
