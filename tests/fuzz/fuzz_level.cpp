// Level documents, as a download or a shipped file brings them: the structure
// checks, then the board built from the document and its first evaluation.
#include <cstdint>
#include <string>

#include "core/board_harness.h"
#include "rules/level_check.h"
#include "rules/tile_templates.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "screens/level_script.h"

using namespace rillmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Engine* engine = [] {
    log::setQuiet(true);
    LevelScript::checkLevelOnlineTime = 1 << 20;  // boards here never ask the network
    return new Engine();
  }();
  static BoardHarness board(*engine);
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& problem : checkLevelText(text, tileTemplateCount())) (void)describe(problem);
  (void)board.load(text);  // refusing is a fine answer; crashing is not
  return 0;
}
