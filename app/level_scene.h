#pragma once
// The level select: the 30 level buttons of the section in effect.
namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildLevelScene(Engine& engine);

}  // namespace rillmark::app
