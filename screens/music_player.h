#pragma once
// The background music: the first player to start survives every scene load
// and later players remove themselves, so the music never restarts.
#include "platform/object.h"

namespace rillmark {

class AudioSource;

class MusicPlayer : public Behaviour<MusicPlayer> {
 public:
  static MusicPlayer* Instance;
  AudioSource* bg_music = nullptr;

  void start() override;
  void onDestroy() override;
  void Play_core_music();
  // The music's own switch: off stops it, on starts it again (from its start).
  void applyMusicSwitch();
  void remap(const RefMap& m) override { m(bg_music); }
};

}  // namespace rillmark
