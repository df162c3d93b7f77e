#pragma once
// The rules of water on a board as plain data: one level document read into
// bit sets, fast enough to search with. The solver, the level checks, hints and
// generated levels stand on it; the game's own evaluation (boxes meeting on the
// scene's tiles) is kept in step with it by tests on every built-in level.
//
//   const BoardModel m = BoardModel::fromDocument(doc);
//   Taps taps{};                  // taps per cell from the document's layout
//   taps[12] = 2;
//   uint64_t wet = m.evaluate(taps);   // bit i: cell i holds water
//   bool won = m.finishes(taps);
//   int r = m.orientation(12, taps);   // the "rotation" a document would write
//
// Pollution never decides whether a level is finished, so the search leaves
// it out; the game's own evaluation (`flowWater`) carries it with the same sweep.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/grid.h"
#include "platform/json.h"

namespace rillmark {

// Taps per cell counted from the document's layout, each below the cell's period.
using Taps = std::array<uint8_t, kCellCount>;

// Turns an edge set (bit e: a pipe end on edge e) by `taps` taps clockwise.
constexpr uint8_t turnEdges(uint8_t edges, int taps) {
  const int k = ((taps % 6) + 6) % 6;
  return uint8_t(((edges << k) | (edges >> (6 - k))) & 0x3f);
}

// A level document's cell as every board builds it, the play board, the
// preview and the model alike: a cell that cannot be built as written (see
// cellUsable) is an empty cell.
struct DocumentCell {
  bool usable = false;
  int tmpl = 0;       // template number (0: an empty cell)
  int rotation = -1;  // the document's orientation; below 0 the template's own is kept
  bool end = false;   // a sprout: only a fountain can be one
  bool wet = false;   // declared wet
  bool pump = false, purifier = false;
  int purifierID = 0, polutionID = 0;
};
// Cells 0..34 of `doc` (none: every cell empty) for a template table of `templates` entries.
std::array<DocumentCell, kCellCount> documentCells(const json::Value* doc, int templates);

struct ModelCell {
  int tmpl = 0;           // template number as built (0: an empty cell)
  int kind = kEmptyKind;  // the tile's kind
  int rotation = 0;       // the document's orientation, 0..5
  bool hidden = true;     // no tile: never holds or passes water
  bool source = false;    // keeps its water through every reset
  bool end = false;       // a sprout
  bool door = false;
  bool turnable = false;  // everything but a fountain that is not a sprout
  bool pump = false, purifier = false;
  int purifierID = 0, polutionID = 0;
  uint8_t openings = 0;   // hex edges in the document's orientation, as a bit set
  uint8_t marks = 0;      // dirt marks, one per opening: bit k-1 for opening k
  std::array<int8_t, 6> openingOn{};  // opening number on each edge in that orientation (0: none)
  int period = 1;         // taps after which the shape repeats (1, 2, 3 or 6)
  uint8_t at(int taps) const { return turnEdges(openings, taps); }
};

struct BoardModel {
  std::array<ModelCell, kCellCount> cells;
  uint64_t sources = 0, ends = 0, doors = 0;
  // A fountain that is neither a source nor an end keeps water it is given, so
  // the board would depend on the order of taps; the solver refuses such boards.
  std::vector<int> strayFountains;
  int turn = 0, time = 0;  // the document's move and time limits (0: none)

  // The board the game builds from this document: cells that cannot be built
  // as written are empty, and the first evaluation decides which fountains
  // are sources. Uses the built-in tile templates.
  static BoardModel fromDocument(const json::Value& doc);

  // Wet cells after a counted turn's evaluation with these taps applied.
  uint64_t evaluate(const Taps& taps) const;
  bool finishes(const Taps& taps) const { return (evaluate(taps) & ends) == ends; }
  // The orientation cell `cell` shows after these taps (the document's
  // "rotation" for that layout).
  int orientation(int cell, const Taps& taps) const {
    return (cells[size_t(cell)].rotation + taps[size_t(cell)]) % 6;
  }
  // Taps from the document's layout to orientation `rotation`, modulo the period.
  int tapsTo(int cell, int rotation) const;
  // Hex edges of the cell's tile after these taps, as a bit set.
  uint8_t edges(int cell, const Taps& taps) const { return cells[size_t(cell)].at(taps[size_t(cell)]); }

 private:
  uint64_t spread(uint64_t wet, const std::array<uint8_t, kCellCount>& open, int sweeps) const;
};

// ---- The game's evaluation: water with the colour it carries.

// One tile as the evaluation sees it. The board on screen fills these from its
// tiles before each evaluation.
struct FlowTile {
  int kind = kEmptyKind;
  bool shown = false;  // a hidden tile neither gives nor takes water
  bool pump = false, purifier = false;
  int purifierID = 0;
  uint8_t marks = 0;                // dirt marks it has: bit k-1 for opening k
  std::array<int8_t, 6> opening{};  // opening number on each hex edge now (0: none)
  bool turning = false;             // between orientations: `MidTurn` says what it meets
};

// What water leaves on each tile: wet, the colour carried ("polutionID") and
// the dirt marks shown (bit k-1 for opening k).
struct FlowState {
  uint64_t wet = 0;
  std::array<int, kCellCount> colour{};
  std::array<uint8_t, kCellCount> dirty{};
  bool doorReached = false;  // a door took water through a pipe (its fans keep turning)
  bool operator==(const FlowState&) const = default;
};

// The opening pairs (1-based, giver's first) that meet between tiles `from`
// and `to` when one of them is turning, in the order of their opening lists.
using MidTurn = std::function<void(int from, int to, std::vector<std::pair<int, int>>& pairs)>;

// Runs `sweeps` sweeps from `state` as it stands: every tile that takes water
// through a meeting pair gets the pollution steps of that pair first (a pump's
// entry arm stays clean, dirty water carries its colour out of dirty arms, a
// matching purifier shows dirt in its entry arm only, a purifier's clean arm
// gives clean water).
void flowWater(const std::array<FlowTile, kCellCount>& tiles, FlowState& state, int sweeps,
               const MidTurn& midTurn = {});

}  // namespace rillmark
