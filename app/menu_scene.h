#pragma once
// The main menu, and the music player that every screen carries.
namespace rillmark {
class Engine;
class GameObject;
}  // namespace rillmark

namespace rillmark::app {

void buildMenuScene(Engine& engine);
// The looping background music; the first one to start survives, later ones leave.
GameObject* addMusicPlayer(Engine& engine);
// The orthographic camera looking down on the x-z plane: world (x, z) shows at
// screen (270 + x, 480 - z), as on the play screen.
GameObject* addTopCamera(Engine& engine, int r, int g, int b);

}  // namespace rillmark::app
