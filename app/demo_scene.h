#pragma once
// A small scene that exercises every layer end to end: a top-down board of hex
// tiles seen through an orthographic camera, a title, and a button that turns
// the centre tile with the tile tween and a click sound.
namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildDemoScene(Engine& engine);

}  // namespace rillmark::app
