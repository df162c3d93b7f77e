#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "platform/log.h"

namespace rillmark::sdl {
namespace {

constexpr int kChannels = 32;

#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
constexpr bool kHasMasterVolume = true;
#else
constexpr bool kHasMasterVolume = false;
#endif

int mixVolume(float v) { return int(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string soundDir) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::write(std::string("no sound: ") + SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::write(std::string("no sound: cannot open an audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(soundDir)));
}

SdlAudioDevice::SdlAudioDevice(std::string soundDir)
    : dir_(std::move(soundDir)),
      generations_(size_t(Mix_AllocateChannels(kChannels)), 0),
      voiceVolumes_(generations_.size(), 1) {}

SdlAudioDevice::~SdlAudioDevice() {
  Mix_HaltChannel(-1);
  for (auto& [name, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::chunk(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  bool found = false;
  for (const char* ext : {".wav", ".ogg"}) {
    const std::string path = dir_ + "/" + clip + ext;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
      found = true;
      c = Mix_LoadWAV_RW(rw, 1);
      if (!c) log::write("sound " + clip + ": cannot read " + path + " (" + Mix_GetError() + ")");
      break;
    }
  }
  if (!found) log::write("sound " + clip + " not found: no " + dir_ + "/" + clip + ".wav or .ogg");
  chunks_[clip] = c;
  return c;
}

int SdlAudioDevice::play(const std::string& clip, float volume, bool loop) {
  Mix_Chunk* c = chunk(clip);
  if (!c) return -1;
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || size_t(ch) >= generations_.size()) return -1;  // every channel busy
  voiceVolumes_[size_t(ch)] = clamp01(volume);
  Mix_Volume(ch, mixVolume(kHasMasterVolume ? volume : volume * master_));
  const int voice = nextVoice_++;
  voices_[voice] = {ch, ++generations_[size_t(ch)]};
  // Handles of voices whose channel moved on can never play again.
  if (voices_.size() > 4 * generations_.size()) {
    for (auto it = voices_.begin(); it != voices_.end();)
      it = channelOf(it->first) < 0 ? voices_.erase(it) : std::next(it);
  }
  return voice;
}

int SdlAudioDevice::channelOf(int voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return -1;
  const Voice& v = it->second;
  return generations_[size_t(v.channel)] == v.generation ? v.channel : -1;
}

void SdlAudioDevice::stop(int voice) {
  if (const int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
  voices_.erase(voice);
}

bool SdlAudioDevice::playing(int voice) const {
  const int ch = channelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudioDevice::setMasterVolume(float volume) {
  master_ = clamp01(volume);
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  Mix_MasterVolume(mixVolume(master_));
#else
  for (size_t ch = 0; ch < voiceVolumes_.size(); ++ch)
    Mix_Volume(int(ch), mixVolume(voiceVolumes_[ch] * master_));
#endif
}

}  // namespace rillmark::sdl
