#pragma once
// The analytics service. The desktop stand-in answers its dependency check from
// a thread of its own and appends events as JSON lines to "analytics.jsonl" in
// the persistent data folder, safely from any thread.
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
// Where events go; defaults to the persistent data folder.
std::string eventFile();
void setEventFile(std::string path);

}  // namespace rillmark::analytics
