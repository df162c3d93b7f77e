// The browser's analytics service: no threads in the page, so the dependency
// check answers on a later turn of its event loop; events show in the console.
#include <emscripten.h>

#include <memory>

#include "platform/analytics.h"

namespace rillmark::analytics {

void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  emscripten_async_call(
      [](void* p) {
        std::unique_ptr<std::function<void(DependencyStatus)>> f(static_cast<std::function<void(DependencyStatus)>*>(p));
        (*f)(DependencyStatus::Available);
      },
      new std::function<void(DependencyStatus)>(std::move(done)), 0);
}

void waitForPendingChecks() {}

void announce(const std::string& name) {
  EM_ASM({ console.info("analytics event", UTF8ToString($0)); }, name.c_str());
}

}  // namespace rillmark::analytics
