#pragma once
// A level document written the way the built-in levels are: one cell entry a
// line, every member in the same order, limits in front of the cells. A level
// written here can go into content/levels/ as it is and be edited by hand.
#include <array>
#include <string>

#include "rules/grid.h"
#include "platform/json.h"

namespace rillmark {

struct LevelCell {
  int soilID = 0, rotation = 0;
  bool isEnd = false, hasWater = false, hasPurifier = false, hasPolution = false;
  int purifierID = 0, polutionID = 0;
};

struct LevelDocument {
  std::array<LevelCell, kCellCount> cells{};
  int turn = 0, time = 0;  // 0: no limit (and no member)
};

std::string writeLevelDocument(const LevelDocument& doc);
// The members the game reads, as they are written (a member that is not an
// integer reads as 0).
LevelDocument readLevelDocument(const json::Value& doc);

}  // namespace rillmark
