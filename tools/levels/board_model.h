#pragma once
// A compact picture of one built board, read off the game's own board after its
// build, and the turn evaluation replayed on it fast enough to search with.
// Everything the search finds is confirmed on the real board afterwards.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rillmark {
class BoardHarness;
class Soil;
}

namespace rillmark::levels {

inline constexpr int kCells = 35;

struct ModelCell {
  int tmpl = 0;           // template number from the document (0 when not built)
  int kind = -1;          // the tile's own kind
  bool hidden = true;
  bool source = false;    // keeps its water through every reset
  bool end = false;
  bool door = false;
  bool turnable = false;
  bool pump = false, purifier = false;
  int purifierID = 0, polutionID = 0;
  uint8_t openings = 0;   // hex edges at the start orientation, as a bit set
  int period = 1;         // taps after which the shape repeats
  uint8_t at(int taps) const {  // the edge set after `taps` taps
    const int k = taps % 6;
    return uint8_t(((openings << k) | (openings >> (6 - k))) & 0x3f);
  }
};

struct BoardModel {
  std::array<ModelCell, kCells> cells;
  uint64_t sources = 0, ends = 0, doors = 0;
  // A fountain that is neither a source nor an end keeps water it is given, so
  // the board would depend on the order of taps; the search refuses such boards.
  std::vector<int> strayFountains;
  int turn = 0, time = 0;
};

using Taps = std::array<uint8_t, kCells>;  // taps per cell, each below its period

// Hex edge e of cell i leads to this cell, or -1 off the board.
int neighbourCell(int i, int e);
// The hex edges (0 toward i-5, clockwise) on which the tile's opening boxes sit now.
std::vector<int> openingEdges(const Soil& soil);

// Reads the board the harness has built (level index `level` of the table).
BoardModel readModel(BoardHarness& harness, int level);

// Wet cells after a counted turn's evaluation with these taps applied.
uint64_t wetAfterTurn(const BoardModel& m, const Taps& taps);
inline bool finishes(const BoardModel& m, const Taps& taps) {
  return (wetAfterTurn(m, taps) & m.ends) == m.ends;
}

}  // namespace rillmark::levels
