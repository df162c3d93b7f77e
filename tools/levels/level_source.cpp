/*
 * Turns one LEVEL argument into the text of a level. An argument made only of digits is looked up
 * among the built-in resources, and anything else is taken as a path, so a file named 12 needs a
 * form such as ./12. Each failure fills error and returns nullopt.
 */
#include "tools/levels/level_source.h"

#include <algorithm>
#include <cctype>

#include "core/map_handler.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace rillmark::levels {

std::optional<std::string> builtInLevelText(int number) {
  auto text = resources::load("Level/lv1_" + std::to_string(number));
  return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

std::optional<LevelSource> loadLevelSource(const std::string& arg, std::string& error) {
  if (arg.empty()) {
    error = "empty LEVEL argument";
    return std::nullopt;
  }
  const bool digits = std::all_of(arg.begin(), arg.end(), [](unsigned char c) { return std::isdigit(c); });
  if (digits) {
    // More than three digits become 0 before std::stoi runs, so a long number cannot overflow and
    // throw; the range test then rejects it. 007 loads level 7, 0007 is refused.
    const int n = arg.size() > 3 ? 0 : std::stoi(arg);
    if (n < 1 || n > kLevelCount) {
      error = "level number " + arg + " is out of range (1 to " + std::to_string(kLevelCount) + ")";
      return std::nullopt;
    }
    auto text = builtInLevelText(n);
    if (!text) {
      error = "level " + arg + " is not built into this program (no resource Level/lv1_" + arg + ")";
      return std::nullopt;
    }
    return LevelSource{"level " + arg, n, std::move(*text)};
  }
  if (!files::exists(arg)) {
    error = "no such level file: " + arg;
    return std::nullopt;
  }
  // Read the way the game reads a stored level: line breaks removed.
  auto text = files::readTextJoined(arg);
  if (!text) {
    error = "cannot read level file: " + arg;
    return std::nullopt;
  }
  return LevelSource{arg, 0, std::move(*text)};
}

}  // namespace rillmark::levels
