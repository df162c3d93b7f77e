#pragma once
// Board walking for the keyboard focus.
#include <functional>

namespace rillmark::aids {

// The six hex edges (0 up, clockwise), then left and right along a row.
enum class FocusMove { Up, UpRight, DownRight, Down, DownLeft, UpLeft, Left, Right };

// The nearest cell `visible` accepts in that direction, or -1 when there is none.
// Left and right keep to the cell's row, so repeated presses run along it.
int focusMove(int from, FocusMove move, const std::function<bool(int)>& visible);

}  // namespace rillmark::aids
