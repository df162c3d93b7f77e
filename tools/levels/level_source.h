#pragma once
// A LEVEL argument of the level tool: a built-in level number or a document path.
#include <optional>
#include <string>

namespace rillmark::levels {

struct LevelSource {
  std::string name;  // "level 7" or the path, for messages
  int number = 0;    // 1..30 for a built-in level, 0 for a file
  std::string text;
};

// nullopt with a message for a number out of range or a file that cannot be read.
std::optional<LevelSource> loadLevelSource(const std::string& arg, std::string& error);
// The built-in document of level 1..30, if the program carries it.
std::optional<std::string> builtInLevelText(int number);

}  // namespace rillmark::levels
