#pragma once
// Small level documents written in the tests, cell by cell.
#include <map>
#include <optional>
#include <string>

#include "core/board_harness.h"
#include "core/soil.h"
#include "platform/engine.h"

namespace rillmark::testing {

struct Cell {
  int soilID = 0;
  int rotation = 0;
  bool isEnd = false;
  bool hasWater = false;
  bool hasPurifier = false;
  bool hasPolution = false;
  int purifierID = 0;
  int polutionID = 0;
};

// Template numbers of the built-in tile set.
enum T { Empty = 0, Fountain = 1, Cap = 2, Bend = 3, WideBend = 4, Straight = 5, FanThree = 6, YThree = 7,
         ThreeLeft = 8, ThreeRight = 9, Cross = 10, Star = 11, Door = 12, DoorStraight = 13 };

inline Cell source(int rotation) { return {Fountain, rotation, false, true}; }
inline Cell sprout(int rotation) { return {Fountain, rotation, true, false}; }
inline Cell pipe(int tmpl, int rotation) { return {tmpl, rotation}; }
inline Cell pump(int tmpl, int rotation, int colour) { return {tmpl, rotation, false, false, false, true, 0, colour}; }
inline Cell purifier(int tmpl, int rotation, int colour) {
  return {tmpl, rotation, false, false, true, false, colour, 0};
}

inline std::string levelText(const std::map<int, Cell>& cells, std::optional<int> turn = {},
                             std::optional<int> time = {}) {
  std::string s = "{";
  if (turn) s += "\"turn\": " + std::to_string(*turn) + ", ";
  if (time) s += "\"time\": \"" + std::to_string(*time) + "\", ";
  s += "\"soilList\": [";
  for (int i = 0; i < 35; ++i) {
    auto it = cells.find(i);
    const Cell c = it == cells.end() ? Cell{} : it->second;
    auto b = [](bool v) { return v ? "true" : "false"; };
    s += (i ? ", " : "") + std::string("{\"soilID\": ") + std::to_string(c.soilID) +
         ", \"rotation\": " + std::to_string(c.rotation) + ", \"isEnd\": " + b(c.isEnd) +
         ", \"hasWater\": " + b(c.hasWater) + ", \"hasPurifier\": " + b(c.hasPurifier) +
         ", \"hasPolution\": " + b(c.hasPolution) + ", \"purifierID\": " + std::to_string(c.purifierID) +
         ", \"polutionID\": " + std::to_string(c.polutionID) + "}";
  }
  return s + "]}";
}

// An engine with a board of one fixture level.
struct Board {
  Engine engine;
  BoardHarness harness{engine};
  explicit Board(const std::map<int, Cell>& cells) { load(levelText(cells)); }
  explicit Board(const std::string& text) { load(text); }
  void load(const std::string& text) {
    std::string error;
    if (!harness.load(text, 0, &error)) ADD_FAILURE() << error;
  }
  Soil& at(int i) { return *harness.soil(i); }
  bool wet(int i) { return harness.soil(i)->hasWater; }
  GameScript& game() { return harness.game(); }
};

}  // namespace rillmark::testing

#include <set>
#include <vector>

#include "rules/grid.h"
#include "rules/tile_templates.h"

namespace rillmark::testing {

inline int edgeTowards(int from, int to) {
  for (int e = 0; e < 6; ++e)
    if (neighbour(from, e) == to) return e;
  ADD_FAILURE() << from << " and " << to << " are not neighbours";
  return 0;
}

// The pipe template and rotation whose openings are exactly these edges.
inline Cell shapeFor(const std::set<int>& edges) {
  for (const auto& t : tileTemplateInfos()) {
    if (t.fountain || t.door || t.openings.size() != edges.size()) continue;
    for (int r = 0; r < 6; ++r) {
      std::set<int> turned;
      for (int o : t.openings) turned.insert((o + r) % 6);
      if (turned == edges) return pipe(t.number, r);
    }
  }
  ADD_FAILURE() << "no template for these edges";
  return {};
}

// A source at path[0], pipes along the path, and a sprout at its end.
inline std::map<int, Cell> pathLevel(const std::vector<int>& path) {
  std::map<int, Cell> cells;
  cells[path.front()] = source(edgeTowards(path[0], path[1]));
  for (size_t k = 1; k + 1 < path.size(); ++k)
    cells[path[k]] = shapeFor({edgeTowards(path[k], path[k - 1]), edgeTowards(path[k], path[k + 1])});
  cells[path.back()] = sprout(edgeTowards(path.back(), path[path.size() - 2]));
  return cells;
}

}  // namespace rillmark::testing
