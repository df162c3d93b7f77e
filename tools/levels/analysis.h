#pragma once
// Everything the tool knows about one level: its structure, the search, and
// the proof of the search's answer on the game's own board.
#include <optional>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "tools/levels/level_source.h"
#include "rules/solver.h"

namespace rillmark::levels {

struct LevelAnalysis {
  std::string name;
  BoardModel model;
  SearchResult search;
  std::vector<std::string> structure;  // structure problems, with cell numbers
  bool finishedAtStart = false;
  // Where the fast model and the game's evaluation disagreed (a tool fault).
  std::vector<std::string> disagreements;
  // Why the level fails the tool's checks; empty for a good level.
  std::vector<std::string> problems;
};

// nullopt with a message when the text is not a JSON document.
std::optional<LevelAnalysis> analyse(const LevelSource& source, std::string& error,
                                     const SearchLimits& limits = {});

}  // namespace rillmark::levels
