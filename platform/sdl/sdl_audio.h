#pragma once
// Sound through SDL2_mixer: clips by name from <dir>/<name>.wav or .ogg, one
// mixer channel per playing voice.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace rillmark::sdl {

class SdlAudioDevice : public AudioDevice {
 public:
  // nullptr (and one log line) when no audio device can be opened; the engine
  // then keeps its silent device.
  static std::unique_ptr<SdlAudioDevice> open(std::string soundDir);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  bool playing(int voice) const override;
  void setMasterVolume(float volume) override;

 private:
  explicit SdlAudioDevice(std::string soundDir);
  Mix_Chunk* chunk(const std::string& clip);
  // The voice's channel while that channel still plays this voice, else -1.
  int channelOf(int voice) const;

  struct Voice {
    int channel;
    unsigned generation;
  };
  std::string dir_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, logged
  std::unordered_map<int, Voice> voices_;
  // Bumped whenever a channel starts a new voice, so an old handle to a reused
  // channel is told apart from the voice now on it.
  std::vector<unsigned> generations_;
  std::vector<float> voiceVolumes_;  // per channel, before the master volume
  float master_ = 1;
  int nextVoice_ = 0;
};

}  // namespace rillmark::sdl
