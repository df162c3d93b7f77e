// The --script parser: any text is a script or a line-numbered error, and a
// script's events lie in order inside its length, which stays within an hour.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto script = rillmark::app::parseScript(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!script) {
    if (error.rfind("script line ", 0) != 0) std::abort();
    return 0;
  }
  if (script->length < 0 || script->length > 60L * 60 * 60) std::abort();
  long previous = 0;
  for (const auto& e : script->events) {
    if (e.frame < previous || e.frame > script->length) std::abort();
    previous = e.frame;
  }
  return 0;
}
