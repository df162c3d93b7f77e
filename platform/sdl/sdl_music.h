#pragma once
// Music decoded when the game is built: the tune's samples already in the
// mixer's format, in a plain WAV file beside the content. Played from it, the
// music costs a read every block instead of a decoder running for as long as
// it plays (a still menu with music would otherwise spend most of its CPU there).
#include <SDL_audio.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rillmark::sdl {

// The mixer's format, which is the clips' own: mono, 16-bit, 22.05 kHz.
inline constexpr int kMixRate = 22050;
inline constexpr int kMixChannels = 1;
inline constexpr SDL_AudioFormat kMixFormat = AUDIO_S16SYS;

// Whether a mixer that opened as this plays decoded tunes as they are.
constexpr bool isMixFormat(int rate, SDL_AudioFormat format, int channels) {
  return rate == kMixRate && format == kMixFormat && channels == kMixChannels;
}

inline constexpr size_t kDecodedMusicHeaderBytes = 44;
// The header of a decoded tune holding `dataBytes` bytes of samples.
std::array<uint8_t, kDecodedMusicHeaderBytes> decodedMusicHeader(uint32_t dataBytes);

class DecodedMusic {
 public:
  // nullptr unless `path` holds a header made above and the samples it counts.
  static std::unique_ptr<DecodedMusic> open(const std::string& path);
  ~DecodedMusic();
  DecodedMusic(const DecodedMusic&) = delete;
  DecodedMusic& operator=(const DecodedMusic&) = delete;

  // From the top.
  void start(bool loop);
  void stop();
  bool playing() const;
  // The mixer's volume, 0 to 128.
  void setVolume(int volume);

  // SDL_mixer's music hook (Mix_HookMusic, `self` a DecodedMusic): adds the
  // next samples to the stream on the mixer's thread.
  static void SDLCALL mix(void* self, Uint8* stream, int len);

  static constexpr uint32_t kBlock = 32 * 1024;  // about 0.75 s of samples a read

 private:
  DecodedMusic(int fd, uint32_t bytes) : fd_(fd), bytes_(bytes), block_(kBlock) {}
  void add(Uint8* stream, uint32_t len);

  const int fd_;
  const uint32_t bytes_;
  mutable std::mutex m_;  // between the game's thread and the mixer's
  uint32_t pos_ = 0;
  bool playing_ = false, loop_ = false;
  int volume_ = SDL_MIX_MAXVOLUME;
  std::vector<Uint8> block_;
  uint32_t blockAt_ = 0, blockLen_ = 0;
};

}  // namespace rillmark::sdl
