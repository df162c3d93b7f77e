#pragma once
// The 3D garden: an island of hex tiles round a lake the player fills from the
// fountain, with trees, decorations, a windmill and a boat, seen through an
// orbiting perspective camera.
namespace rillmark {
class Engine;
}

namespace rillmark::app {

void buildGardenScene(Engine& engine);

}  // namespace rillmark::app
