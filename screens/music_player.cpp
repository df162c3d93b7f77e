#include "screens/music_player.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "core/sound_switches.h"

namespace rillmark {

MusicPlayer* MusicPlayer::Instance = nullptr;

void MusicPlayer::start() {
  if (!Instance) {
    Instance = this;
  } else if (Instance != this) {
    engine().destroy(gameObject());
    return;
  }
  // Only a root object can outlive a scene load.
  if (gameObject()->parent() != &engine().root()) gameObject()->setParent(nullptr, true);
  gameObject()->dontDestroyOnLoad = true;
  Play_core_music();
}

void MusicPlayer::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void MusicPlayer::Play_core_music() {
  if (sound::masterOn() && sound::musicOn() && bg_music && !bg_music->isPlaying()) bg_music->play();
}

void MusicPlayer::applyMusicSwitch() {
  if (!bg_music) return;
  if (sound::musicOn()) {
    Play_core_music();
  } else {
    bg_music->stop();
  }
}

}  // namespace rillmark
