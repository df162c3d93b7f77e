#pragma once
// The section map: the four sections in a list that scrolls sideways.
namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildSectionScene(Engine& engine);

}  // namespace rillmark::app
