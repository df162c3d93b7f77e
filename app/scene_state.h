#pragma once
// The running scene as JSON, for scripted runs and the tests that check what a
// tap did: scene name, open panels, coins and, on the play screen, the board
// with where each visible tile sits on screen.
#include <string>

namespace rillmark {
class Engine;
}

namespace rillmark::app {

std::string sceneStateJson(Engine& engine);

}  // namespace rillmark::app
