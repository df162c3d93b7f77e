#pragma once
// Every scene of the game, registered by name and number.
#include <string>

namespace rillmark {
class Engine;
}

namespace rillmark::app {

void registerScenes(Engine& engine);
// The scene a run starts in when none is asked for.
std::string firstScene();
// Where sprites, sounds and fonts are read from.
std::string contentDir();

}  // namespace rillmark::app
