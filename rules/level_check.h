#pragma once
// Structure checks of a level document, naming the cell and what is wrong.
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace rillmark {

struct LevelProblem {
  int cell = -1;  // -1: the document itself
  std::string what;
};

// templateCount: the number of tile templates (template numbers 0 .. count-1).
std::vector<LevelProblem> checkLevel(const json::Value& doc, int templateCount);
std::vector<LevelProblem> checkLevelText(std::string_view text, int templateCount);
std::string describe(const LevelProblem& p);
// Why a level text cannot be used with the built-in tile templates (its first
// problem), or "" when it can: what stored files and downloads must pass.
std::string levelFileProblem(std::string_view text);
// Whether one cell can be built as written (else it becomes an empty cell).
bool cellUsable(const json::Value& doc, int i, int templateCount);

inline constexpr int kMaxEndTiles = 10;

}  // namespace rillmark
