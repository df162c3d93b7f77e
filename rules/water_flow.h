#pragma once
// How water spreads over a board: the one implementation the game's turn
// evaluation, the solver, hints, stars and generated levels all run.
//
// `sweepWater` visits the cells in the board's fixed order; what a cell holds
// and how a pair of cells meets is the board type's business, so the same sweep
// serves a bare wet set (search) and a board with pollution (play):
//
//   struct B {
//     bool wet(int i);              // i holds water
//     bool gives(int i);            // i holds water and can pass it on (a hidden tile cannot)
//     bool takes(int n);            // n can receive water now
//     bool faces(int i, int e, int n);  // cheap: whether i and n could meet across edge e at all
//     template <class F> void meetings(int i, int e, int n, F each);  // each(a, b): opening numbers that meet
//     void receive(int i, int a, int n, int b);                      // n gets i's water through that pair
//     bool isDoor(int i);
//     void shareDoors(int from);         // a wet door's water (and colour) reaches every door
//     auto snapshot();                   // equality-comparable state, for the early stop
//   };
#include <array>
#include <cstdint>

#include "rules/grid.h"

namespace rillmark {

namespace water {

struct Neighbours {
  std::array<std::array<int8_t, 6>, kCellCount> of{};
  constexpr Neighbours() {
    for (int i = 0; i < kCellCount; ++i)
      for (int e = 0; e < 6; ++e) of[size_t(i)][size_t(e)] = int8_t(neighbour(i, e));
  }
};
inline constexpr Neighbours kNeighbours;

// Water from cell i into each dry neighbour whose openings meet i's; then, if i
// is a wet door, into every door of the board.
template <class Board>
void visit(Board& b, int i) {
  if (b.gives(i)) {
    for (int e = 0; e < 6; ++e) {
      const int n = kNeighbours.of[size_t(i)][size_t(e)];
      // Whether n can take water is asked once, before its pairs: once wet it
      // goes on taking through every further pair that meets.
      if (n < 0 || !b.faces(i, e, n) || !b.takes(n)) continue;
      b.meetings(i, e, n, [&](int a, int o) { b.receive(i, a, n, o); });
    }
  }
  if (b.isDoor(i) && b.wet(i)) b.shareDoors(i);
}

}  // namespace water

// `sweeps` times forward over the cells then back (cell 0 is not visited on
// the way back): water travels any distance along rising cell numbers in a
// forward pass and along falling ones in a backward pass, and no further.
template <class Board>
void sweepWater(Board& b, int sweeps) {
  for (int s = 0; s < sweeps; ++s) {
    const auto before = b.snapshot();
    for (int k = 0; k < kCellCount; ++k) water::visit(b, k);
    for (int k = kCellCount - 1; k >= 1; --k) water::visit(b, k);
    // A sweep is a function of the board's state: one that changes nothing is
    // followed by the same.
    if (b.snapshot() == before) break;
  }
}

}  // namespace rillmark
