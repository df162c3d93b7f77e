#pragma once
// The level table: the 30 level documents, each from its stored download when
// one is there and valid, else from the copy built into the game. Rebuilt every
// time the scene holding the loader starts.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/grid.h"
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
  static void buildTable();
  // The whole text with line breaks removed (a document is read as one line).
  static std::string readTextFile(const std::string& filePath);
};

// Reading members of the table by the value rules of level documents.
namespace level {
// Scalars as their text; booleans true only for exactly "true".
std::optional<int> cellInt(int level, int i, const char* member);
bool cellBool(int level, int i, const char* member);
int docInt(int level, const char* member);  // absent or unreadable: 0
const json::Value* document(int level);
const json::Value* cell(int level, int i);
// The same reads on a document outside the table.
const json::Value* cell(const json::Value& doc, int i);
std::optional<int> cellInt(const json::Value& doc, int i, const char* member);
bool cellBool(const json::Value& doc, int i, const char* member);
int docInt(const json::Value& doc, const char* member);
}  // namespace level

}  // namespace rillmark
