#pragma once
// The play screen: the board of GameScript::selectedLevel and what stands around it.
namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildPlayScene(Engine& engine);

}  // namespace rillmark::app
