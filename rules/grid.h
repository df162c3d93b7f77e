#pragma once
// The board's fixed shape. Cells are numbered row by row from the top left,
// 7 rows of 5; odd columns sit half a cell lower. Hex edges are numbered
// clockwise from the top: 0 up, 1 upper right, 2 lower right, 3 down,
// 4 lower left, 5 upper left.
#include <cstdlib>

#include "platform/math.h"

namespace rillmark {

inline constexpr int kColumns = 5;
inline constexpr int kRows = 7;
inline constexpr int kCellCount = kColumns * kRows;

// Tile kinds the rules single out (the kind a template gives its tiles).
inline constexpr int kEmptyKind = -1;
inline constexpr int kFountainKind = 0;  // a source, or a sprout when it is an end
inline constexpr int kDoorKind = 14;     // every door shares a wet door's water

// Every tile turns but a fountain that gives water.
constexpr bool turnableKind(int kind, bool isEnd) { return isEnd || kind != kFountainKind; }

constexpr int rowOf(int cell) { return cell / kColumns; }
constexpr int columnOf(int cell) { return cell % kColumns; }
constexpr bool onBoard(int cell) { return cell >= 0 && cell < kCellCount; }

// The bottom row has three tiles; the two gaps are never built.
constexpr bool isPlaceholder(int cell) { return cell == 31 || cell == 33; }

constexpr int oppositeEdge(int edge) { return (edge + 3) % 6; }

// The cell across hex edge `edge` of `cell`, or -1 off the board.
constexpr int neighbour(int cell, int edge) {
  constexpr int even[] = {-5, -4, 1, 5, -1, -6};
  constexpr int odd[] = {-5, 1, 6, 5, 4, -1};
  const int c = columnOf(cell);
  const int n = cell + (c % 2 ? odd : even)[edge];
  if (!onBoard(n)) return -1;
  const int dc = columnOf(n) - c;
  return dc >= -1 && dc <= 1 ? n : -1;  // not the far side of the next row
}

// Where a cell's tile sits in the board plane (x right, z toward the top row).
inline vec3 cellPosition(int cell) {
  const int c = columnOf(cell), r = rowOf(cell);
  return {-230.0f + 115.0f * float(c), 0, float((c % 2 ? 302 : 365) - 131 * r)};
}

}  // namespace rillmark
