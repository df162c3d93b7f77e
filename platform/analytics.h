#pragma once
// The analytics service. Events go as JSON lines to "analytics.jsonl" in the
// persistent data folder, safely from any thread; each backend answers the
// dependency check its own way (analytics_desktop.cpp, web/web_analytics.cpp).
#include <functional>
#include <string>

namespace rillmark::analytics {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };
std::string statusName(DependencyStatus s);

struct App {
  std::string name = "[DEFAULT]";
};

// The callback runs on the service's own thread.
void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
// Blocks until every pending dependency check has answered (tests, shutdown).
void waitForPendingChecks();
App defaultInstance();

void logEvent(const std::string& name);
// The backend's own showing of an event, besides the file.
void announce(const std::string& name);
// Where events go; defaults to the persistent data folder.
std::string eventFile();
void setEventFile(std::string path);

}  // namespace rillmark::analytics
