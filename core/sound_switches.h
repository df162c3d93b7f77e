#pragma once
// The stored sound switches as every screen reads them. An absent key is on:
// a first run has sound, music and effects before any settings are stored.
#include "platform/prefs.h"

namespace rillmark::sound {

// "SoundState": the master switch (listener volume, the start of the music).
inline bool masterOn() { return Prefs::getInt("SoundState", 1) == 1; }
// "MusicState": despite its name, it gates the short effect sounds.
inline bool effectsOn() { return Prefs::getInt("MusicState", 1) == 1; }
// "VibrateState": a short rumble on a tile turn where something can vibrate.
inline bool vibrationOn() { return Prefs::getInt("VibrateState", 1) == 1; }
// The background music's own switch, under the master: stored only when switched.
inline constexpr const char* kMusicKey = "BackgroundMusic";
inline bool musicOn() { return Prefs::getInt(kMusicKey, 1) == 1; }

}  // namespace rillmark::sound
