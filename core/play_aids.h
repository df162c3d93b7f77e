#pragma once
// Board walking for the keyboard focus.
#include <functional>

namespace rillmark::aids {

// Stars for a completed play: three within kThreeStarSlack taps of the fewest
// possible, two within twice the fewest plus kTwoStarSlack, else one. Three
// when the fewest is not known.
inline constexpr int kThreeStarSlack = 2;
inline constexpr int kTwoStarSlack = 4;
int starsFor(int taps, int fewest);

// What a hint costs in coins.
inline constexpr int kHintCost = 200;

// One tile off the nearest solution: turn it `turns` times, back when `back`.
struct Hint {
  int cell = -1;
  int turns = 0;
  bool back = false;
};

// The six hex edges (0 up, clockwise), then left and right along a row.
enum class FocusMove { Up, UpRight, DownRight, Down, DownLeft, UpLeft, Left, Right };

// The nearest cell `visible` accepts in that direction, or -1 when there is none.
// Left and right keep to the cell's row, so repeated presses run along it.
int focusMove(int from, FocusMove move, const std::function<bool(int)>& visible);

}  // namespace rillmark::aids
