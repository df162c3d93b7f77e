/*
 * Reads the soundOn setting, then sets the listener volume and the button's two sprites to match.
 * With a null button the volume still changes.
 */
#include "widgets/sound_button.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace rillmark::soundbutton {
namespace {
void apply(Engine& engine, GameObject* button, bool on) {
  engine.audio().setListenerVolume(on ? 1 : 0);
  if (!button) return;
  const char* sprite = on ? "buuton-sound-1" : "button-sound-2";
  if (auto* img = button->getComponent<Image>()) img->sprite = sprite;
  if (auto* b = button->getComponent<Button>()) b->setNormalSprite(sprite);
}
}  // namespace

int check(Engine& engine, GameObject* button) {
  const int soundOn = Prefs::getInt("soundOn", 1);
  apply(engine, button, soundOn != 0);
  return soundOn;
}

int change(Engine& engine, GameObject* button) {
  const int soundOn = Prefs::getInt("soundOn", 1);
  Prefs::setInt("soundOn", soundOn == 1 ? 0 : 1);
  apply(engine, button, soundOn != 1);
  // Returns the value from before the flip: a stored 1 writes 0, mutes and returns 1; any other
  // value turns sound on.
  return soundOn;
}

}  // namespace rillmark::soundbutton
