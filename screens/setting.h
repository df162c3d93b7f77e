#pragma once
// The settings panel of the main menu: the sound, music and vibration switches.
// "SoundState" is the master volume, "MusicState" gates the effect sounds and
// "VibrateState" lets a tile turn rumble a game controller. The switches keep
// their stored names; their labels say what they do. The background music has
// a switch of its own under the master.
#include <string>

#include "platform/object.h"

namespace rillmark {

class Button;
class Label;

class Setting : public Behaviour<Setting> {
 public:
  bool isSoundOn = true;
  static inline const std::string SoundStateKey = "SoundState";
  GameObject* sound_on = nullptr;
  GameObject* sound_of = nullptr;
  bool isMusicOn = true;
  static inline const std::string MusicStateKey = "MusicState";
  GameObject* music_on = nullptr;
  GameObject* music_of = nullptr;
  bool isVibrateOn = true;
  static inline const std::string VibrateStateKey = "VibrateState";
  GameObject* vibrate_on = nullptr;
  GameObject* vibrate_of = nullptr;
  Label* vibrate_note = nullptr;  // says when nothing here can vibrate
  Button* vibrate_switch = nullptr;  // disabled while nothing can vibrate
  // The background music alone; on unless the player turns it off.
  bool isBackgroundMusicOn = true;
  GameObject* bgmusic_on = nullptr;
  GameObject* bgmusic_of = nullptr;
  // Off unless the player turns it on; stored only when switched.
  bool isQuickTurnsOn = false;
  GameObject* quick_on = nullptr;
  GameObject* quick_of = nullptr;

  void start() override { check_states(); }

  void check_states();
  void checkSoundState();
  void checkMusicState();
  void checkVibrateState();
  void ToggleSound();
  void ToggleMusic();
  void ToggleVibrate();
  void ToggleQuickTurns();
  void ToggleBackgroundMusic();
  void UpdateSoundState();
  void UpdateMusicState();
  void UpdateVibrateState();

  void remap(const RefMap& m) override;
};

}  // namespace rillmark
