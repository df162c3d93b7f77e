#pragma once
// The level table: the 30 level documents, each from its stored download when
// one is there and valid, else from the copy built into the game. Rebuilt every
// time the scene holding the loader starts.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rules/grid.h"
#include "rules/level_values.h"
#include "platform/json.h"
#include "platform/object.h"

namespace rillmark {

inline constexpr int kLevelCount = 30;

class MapHandler : public Behaviour<MapHandler> {
 public:
  static std::vector<std::optional<json::Value>> jsonMapList;

  // Texts kept while building, by level: built-in ones and stored ones.
  static std::vector<std::optional<std::string>> section1LevelList;
  static std::vector<std::optional<std::string>> section1LevelListText;
  static std::vector<std::optional<std::string>> currentLevelList;
  static std::vector<std::optional<std::string>> currentLevelListText;
  static std::optional<std::string> mytxtData;
  static std::optional<std::string> mytxtDataText;

  void start() override { buildTable(); }
  // A built-in document is parsed when it is first asked for (level::document):
  // a screen uses one or two of the thirty, and the whole table parsed is
  // about 1.5 MiB and 1.8 ms of every board screen's start.
  static void buildTable();
  static std::vector<bool> parseLater;
  // The whole text with line breaks removed (a document is read as one line).
  static std::string readTextFile(const std::string& filePath);
};

// Reading members of the table by the value rules of level documents (the
// same reads on one document are in level_values.h).
namespace level {
std::optional<int> cellInt(int level, int i, const char* member);
bool cellBool(int level, int i, const char* member);
int docInt(int level, const char* member);  // absent or unreadable: 0
const json::Value* document(int level);
const json::Value* cell(int level, int i);
}  // namespace level

}  // namespace rillmark
