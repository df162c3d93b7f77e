#include "platform/analytics.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

// What every backend shares: the event file and its lines. How a dependency
// check answers and where else an event shows is the backend's
// (analytics_desktop.cpp, web/web_analytics.cpp).
namespace rillmark::analytics {
namespace {
std::mutex fileMutex;
std::string fileOverride;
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
  announce(name);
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
