#pragma once
// Sound through SDL2_mixer: clips by name from <dir>/<name>.wav or .ogg. The
// .wav effects are read when the device opens, and each playing one has its own
// mixer channel; an .ogg clip is music, one tune at a time, played from its
// copy decoded at build time (<decodedDir>/<name>.wav) when there is one and
// the device took the mixer's format, else decoded as it plays.
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl/sdl_music.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace rillmark::sdl {

class SdlAudioDevice : public AudioDevice {
 public:
  // nullptr (and one log line) when no audio device can be opened; the engine
  // then keeps its silent device.
  static std::unique_ptr<SdlAudioDevice> open(std::string soundDir, std::string decodedDir = {});
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  bool playing(int voice) const override;
  void setMasterVolume(float volume) override;
  // Waits for the effects read since the device opened (the first effect played waits too).
  void takePreloaded();

 private:
  SdlAudioDevice(std::string soundDir, std::string decodedDir);
  Mix_Chunk* chunk(const std::string& clip);
  int playMusic(const std::string& clip, const std::string& path, float volume, bool loop);
  void dropMusic();
  bool musicPlaying() const;
  void applyMusicVolume();
  // The voice's channel while that channel still plays this voice, else -1.
  int channelOf(int voice) const;

  struct Voice {
    int channel;
    unsigned generation;
  };
  std::string dir_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, logged
  std::thread preloader_;
  struct Preloaded {
    std::string clip, path, error;
    Mix_Chunk* chunk = nullptr;
  };
  std::vector<Preloaded> preloaded_;  // the loading thread's, until it is joined
  std::string decodedDir_;
  bool mixerFormat_ = false;  // the device plays the mixer's format, as decoded tunes are
  std::unique_ptr<DecodedMusic> decoded_;
  Mix_Music* music_ = nullptr;
  std::string musicClip_;
  float musicVolume_ = 1;
  unsigned musicGeneration_ = 0;
  std::unordered_map<int, Voice> voices_;
  // Bumped whenever a channel starts a new voice, so an old handle to a reused
  // channel is told apart from the voice now on it.
  std::vector<unsigned> generations_;
  float master_ = 1;
  int nextVoice_ = 0;
};

}  // namespace rillmark::sdl
