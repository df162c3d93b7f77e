#include "screens/setting.h"

#include "platform/audio.h"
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
}

void Setting::check_states() {
  checkSoundState();
  checkMusicState();
  checkVibrateState();
  isQuickTurnsOn = Prefs::getInt(Soil::QuickTurnsKey, 0) == 1;
  showSwitch(quick_on, quick_of, isQuickTurnsOn);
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
  showSwitch(vibrate_on, vibrate_of, isVibrateOn);
  if (vibrate_note)
    vibrate_note->text = device::canVibrate() ? "Buzzes at every turn" : "Nothing can vibrate";
  store(VibrateStateKey, isVibrateOn);
}

}  // namespace rillmark
