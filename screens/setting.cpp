#include "screens/setting.h"

#include "platform/audio.h"
#include "platform/ui.h"
#include "platform/engine.h"
#include "core/soil.h"
#include "core/sound_switches.h"
#include "platform/device.h"
#include "platform/render.h"
#include "platform/prefs.h"
#include "screens/music_player.h"

namespace rillmark {
namespace {

void showSwitch(GameObject* on, GameObject* off, bool state) {
  if (on) on->setActive(state);
  if (off) off->setActive(!state);
}

void store(const std::string& key, bool state) {
  Prefs::setInt(key, state ? 1 : 0);
  Prefs::save();
}

}  // namespace

void Setting::remap(const RefMap& m) {
  m(sound_on);
  m(sound_of);
  m(music_on);
  m(music_of);
  m(vibrate_on);
  m(vibrate_of);
  m(vibrate_note);
  m(quick_on);
  m(quick_of);
  m(vibrate_switch);
  m(bgmusic_on);
  m(bgmusic_of);
}

void Setting::check_states() {
  checkSoundState();
  checkMusicState();
  checkVibrateState();
  isQuickTurnsOn = Prefs::getInt(Soil::QuickTurnsKey, 0) == 1;
  showSwitch(quick_on, quick_of, isQuickTurnsOn);
  isBackgroundMusicOn = sound::musicOn();
  showSwitch(bgmusic_on, bgmusic_of, isBackgroundMusicOn);
}

void Setting::checkSoundState() {
  isSoundOn = sound::masterOn();
  UpdateSoundState();
}

void Setting::checkMusicState() {
  isMusicOn = sound::effectsOn();
  UpdateMusicState();
}

void Setting::checkVibrateState() {
  isVibrateOn = sound::vibrationOn();
  UpdateVibrateState();
}

void Setting::ToggleSound() {
  isSoundOn = !isSoundOn;
  UpdateSoundState();
}

void Setting::ToggleMusic() {
  isMusicOn = !isMusicOn;
  UpdateMusicState();
}

void Setting::ToggleVibrate() {
  isVibrateOn = !isVibrateOn;
  UpdateVibrateState();
}

void Setting::ToggleQuickTurns() {
  isQuickTurnsOn = !isQuickTurnsOn;
  showSwitch(quick_on, quick_of, isQuickTurnsOn);
  store(Soil::QuickTurnsKey, isQuickTurnsOn);
}

void Setting::ToggleBackgroundMusic() {
  isBackgroundMusicOn = !isBackgroundMusicOn;
  showSwitch(bgmusic_on, bgmusic_of, isBackgroundMusicOn);
  store(sound::kMusicKey, isBackgroundMusicOn);
  if (MusicPlayer::Instance) MusicPlayer::Instance->applyMusicSwitch();
}

void Setting::UpdateSoundState() {
  engine().audio().setListenerVolume(isSoundOn ? 1 : 0);
  showSwitch(sound_on, sound_of, isSoundOn);
  store(SoundStateKey, isSoundOn);
  // Only starts music that has never started: nothing stops it, the volume mutes it.
  if (MusicPlayer::Instance) MusicPlayer::Instance->Play_core_music();
}

void Setting::UpdateMusicState() {
  showSwitch(music_on, music_of, isMusicOn);
  store(MusicStateKey, isMusicOn);
}

void Setting::UpdateVibrateState() {
  // With nothing to vibrate the switch is shown off and greyed, whatever is stored.
  const bool can = device::canVibrate();
  showSwitch(vibrate_on, vibrate_of, isVibrateOn && can);
  if (vibrate_switch) {
    vibrate_switch->interactable = can;
    for (GameObject* o : {vibrate_on, vibrate_of})
      if (auto* img = o ? o->getComponent<Image>() : nullptr) img->color = can ? Color{1, 1, 1, 1} : vibrate_switch->disabledColor;
  }
  if (vibrate_note) vibrate_note->text = can ? "Buzzes at every turn" : "Nothing can vibrate";
  store(VibrateStateKey, isVibrateOn);
}

}  // namespace rillmark
