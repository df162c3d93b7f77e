#pragma once
// The in-screen sound button of the section map and the play screen: a second
// master switch, stored under "soundOn", that sets the listener volume.
namespace rillmark {
class Engine;
class GameObject;
}

namespace rillmark::soundbutton {

// Applies the stored switch (on when absent) to the volume and the button picture.
int check(Engine& engine, GameObject* button);
// Flips the stored switch and applies it; the store is not saved here.
int change(Engine& engine, GameObject* button);

}  // namespace rillmark::soundbutton
