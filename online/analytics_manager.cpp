#include "online/analytics_manager.h"

#include "platform/log.h"

namespace rillmark {

void AnalyticsManager::start() {
  // The answer comes on the service's thread: it only stores the handle or logs.
  analytics::checkAndFixDependenciesAsync([this](analytics::DependencyStatus status) {
    if (status == analytics::DependencyStatus::Available) {
      app = analytics::defaultInstance();
      ready_ = true;
    } else {
      RILLMARK_WARN("Could not resolve all analytics dependencies: " + analytics::statusName(status));
    }
  });
}

void AnalyticsManager::onDestroy() {
  // The answer must not arrive after this component is gone.
  analytics::waitForPendingChecks();
}

}  // namespace rillmark
