/*
 * Refuses each screenshot with a log line, since nothing is drawn here.
 */
#include "platform/headless/headless.h"

#include "platform/log.h"

namespace rillmark {

bool HeadlessBackend::capture(const std::string& pngPath) {
  log::write("screenshot skipped (no renderer in headless mode): " + pngPath);
  return false;
}

}  // namespace rillmark
