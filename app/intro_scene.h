#pragma once
// The intro story, shown until it has been seen once.
namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildIntroScene(Engine& engine);

}  // namespace rillmark::app
