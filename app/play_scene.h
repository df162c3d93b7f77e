#pragma once
// The play screen: the board of GameScript::selectedLevel and what stands around it.
#include "platform/math.h"

namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildPlayScene(Engine& engine);
// Where a board cell appears on the logical screen (pixels, origin top left).
vec2 cellScreenPoint(int cell);

}  // namespace rillmark::app
