#pragma once
// A built board read back as JSON, cell by cell: what the level tool prints
// and what scripted runs of the game record.
#include <string>
#include <vector>

namespace rillmark {

class GameScript;
class Soil;

// The hex edges (0 toward the row above, clockwise) on which the tile's opening
// boxes sit now.
std::vector<int> tileOpeningEdges(const Soil& soil);

// Cell `cell` of the board built from level table slot `level`, as one JSON
// object; `extra` (", \"name\": value" pairs) is added before its closing brace.
std::string cellStateJson(const GameScript& game, int level, int cell, const std::string& extra = {});

}  // namespace rillmark
