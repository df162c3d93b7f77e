#pragma once
// Prepares the analytics service when its scene starts.
#include <atomic>
#include <optional>

#include "platform/analytics.h"
#include "platform/object.h"

namespace rillmark {

class AnalyticsManager : public Behaviour<AnalyticsManager> {
 public:
  AnalyticsManager() = default;
  AnalyticsManager(const AnalyticsManager&) : Behaviour() {}
  void start() override;
  void onDestroy() override;
  bool ready() const { return ready_; }

  std::optional<analytics::App> app;

 private:
  std::atomic<bool> ready_{false};
};

}  // namespace rillmark
