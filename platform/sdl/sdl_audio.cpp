#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cmath>
#include <filesystem>

#include "platform/log.h"
#include "platform/sdl/sdl_libraries.h"

namespace rillmark::sdl {
namespace {

constexpr int kChannels = 32;
constexpr int kMusic = -2;  // the channel number of the music stream's voices

// Only called while a device is open, and one opens only with the library.
const SoundLibrary& mix() { return *soundLibrary(); }

int mixVolume(float v) { return int(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string soundDir, std::string decodedDir) {
  if (!soundLibrary()) {
    log::write("no sound: SDL_mixer cannot be opened");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::write(std::string("no sound: ") + SDL_GetError());
    return nullptr;
  }
  // The clips' own format: effects are kept as read rather than converted to
  // eight times their size, and the music plays without a resampler. Each
  // buffer wakes a thread: 2048 frames (93 ms) are as long as effects may lag.
  if (mix().Mix_OpenAudio(kMixRate, kMixFormat, kMixChannels, 2048) != 0) {
    log::write(std::string("no sound: cannot open an audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(soundDir), std::move(decodedDir)));
}

SdlAudioDevice::SdlAudioDevice(std::string soundDir, std::string decodedDir)
    : dir_(std::move(soundDir)),
      decodedDir_(std::move(decodedDir)),
      generations_(size_t(mix().Mix_AllocateChannels(kChannels)), 0) {
  // A device that would not take the mixer's rate gets the tunes decoded as they play.
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mixerFormat_ = mix().Mix_QuerySpec(&rate, &format, &channels) != 0 && isMixFormat(rate, format, channels);
  // SDL picks its sample converters the first time one is needed, and two
  // threads doing that at once can find none ("No conversion from source
  // format"): the choice is made here, before the reader starts.
  SDL_AudioCVT cvt;
  SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 44100, kMixFormat, kMixChannels, kMixRate);
  // Effects are short and must start the instant they are asked for; they are
  // read beside the first frames rather than before them.
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(dir_, ec))
    if (f.path().extension() == ".wav") preloaded_.push_back({f.path().stem().string(), f.path().string(), {}, nullptr});
  preloader_ = std::thread([this] {
    for (Preloaded& p : preloaded_) {
      p.chunk = mix().Mix_LoadWAV(p.path.c_str());
      if (!p.chunk) p.error = Mix_GetError();
    }
  });
}

void SdlAudioDevice::takePreloaded() {
  if (!preloader_.joinable()) return;
  preloader_.join();
  for (Preloaded& p : preloaded_) {
    if (!p.chunk) log::write("sound " + p.clip + ": cannot read " + p.path + " (" + p.error + ")");
    chunks_[p.clip] = p.chunk;
  }
  preloaded_.clear();
}

SdlAudioDevice::~SdlAudioDevice() {
  takePreloaded();
  mix().Mix_HaltChannel(-1);
  dropMusic();
  for (auto& [name, c] : chunks_)
    if (c) mix().Mix_FreeChunk(c);
  mix().Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::chunk(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  const std::string path = dir_ + "/" + clip + ".wav";
  if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
    c = mix().Mix_LoadWAV_RW(rw, 1);
    if (!c) log::write("sound " + clip + ": cannot read " + path + " (" + Mix_GetError() + ")");
  } else {
    log::write("sound " + clip + " not found: no " + dir_ + "/" + clip + ".wav or .ogg");
  }
  chunks_[clip] = c;
  return c;
}

void SdlAudioDevice::dropMusic() {
  if (decoded_) {
    mix().Mix_HookMusic(nullptr, nullptr);  // waits out a mix in progress
    decoded_.reset();
  }
  if (music_) {
    mix().Mix_HaltMusic();
    mix().Mix_FreeMusic(music_);
    music_ = nullptr;
  }
}

bool SdlAudioDevice::musicPlaying() const {
  if (decoded_) return decoded_->playing();
  return mix().Mix_PlayingMusic() != 0;
}

void SdlAudioDevice::applyMusicVolume() {
  // SDL_mixer's master volume leaves music alone: it is applied here.
  const int v = mixVolume(musicVolume_ * master_);
  if (decoded_) decoded_->setVolume(v);
  else mix().Mix_VolumeMusic(v);
}

int SdlAudioDevice::playMusic(const std::string& clip, const std::string& path, float volume, bool loop) {
  if (clip != musicClip_ || (!music_ && !decoded_)) {
    dropMusic();
    musicClip_ = clip;
    if (mixerFormat_ && !decodedDir_.empty()) decoded_ = DecodedMusic::open(decodedDir_ + "/" + clip + ".wav");
    if (decoded_) {
      mix().Mix_HookMusic(&DecodedMusic::mix, decoded_.get());
    } else if (!(music_ = mix().Mix_LoadMUS(path.c_str()))) {
      log::write("sound " + clip + ": cannot read " + path + " (" + Mix_GetError() + ")");
      return -1;
    }
  }
  musicVolume_ = clamp01(volume);
  applyMusicVolume();
  if (decoded_) decoded_->start(loop);
  else if (mix().Mix_PlayMusic(music_, loop ? -1 : 1) != 0) return -1;
  const int voice = nextVoice_++;
  voices_[voice] = {kMusic, ++musicGeneration_};
  return voice;
}

int SdlAudioDevice::play(const std::string& clip, float volume, bool loop) {
  if (!chunks_.count(clip)) {
    // A .wav wins over an .ogg of the same name, as an effect.
    const std::string ogg = dir_ + "/" + clip + ".ogg";
    std::error_code ec;
    if (!std::filesystem::exists(dir_ + "/" + clip + ".wav", ec) && std::filesystem::is_regular_file(ogg, ec))
      return playMusic(clip, ogg, volume, loop);
  }
  takePreloaded();
  Mix_Chunk* c = chunk(clip);
  if (!c) return -1;
  const int ch = mix().Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || size_t(ch) >= generations_.size()) return -1;  // every channel busy
  mix().Mix_Volume(ch, mixVolume(volume));  // the master volume is the mixer's own
  const int voice = nextVoice_++;
  voices_[voice] = {ch, ++generations_[size_t(ch)]};
  // Handles of voices whose channel moved on can never play again.
  if (voices_.size() > 4 * generations_.size()) {
    for (auto it = voices_.begin(); it != voices_.end();)
      it = channelOf(it->first) == -1 ? voices_.erase(it) : std::next(it);
  }
  return voice;
}

int SdlAudioDevice::channelOf(int voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return -1;
  const Voice& v = it->second;
  if (v.channel == kMusic) return v.generation == musicGeneration_ ? kMusic : -1;
  return generations_[size_t(v.channel)] == v.generation ? v.channel : -1;
}

void SdlAudioDevice::stop(int voice) {
  const int ch = channelOf(voice);
  if (ch == kMusic) {
    if (decoded_) decoded_->stop();
    else mix().Mix_HaltMusic();
  } else if (ch >= 0) {
    mix().Mix_HaltChannel(ch);
  }
  voices_.erase(voice);
}

bool SdlAudioDevice::playing(int voice) const {
  const int ch = channelOf(voice);
  if (ch == kMusic) return musicPlaying();
  return ch >= 0 && mix().Mix_Playing(ch) != 0;
}

void SdlAudioDevice::setMasterVolume(float volume) {
  master_ = clamp01(volume);
  applyMusicVolume();
  mix().Mix_MasterVolume(mixVolume(master_));
}

}  // namespace rillmark::sdl
