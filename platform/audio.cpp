#include "platform/audio.h"

#include "platform/engine.h"

namespace rillmark {
namespace {
// Records plays; a clip is "playing" for one second, a loop until stopped.
class SilentDevice : public AudioDevice {
 public:
  int play(const std::string&, float, bool loop) override {
    voices_.push_back({now() + (loop ? 1e30 : 1.0), true});
    return int(voices_.size()) - 1;
  }
  void stop(int voice) override {
    if (voice >= 0 && size_t(voice) < voices_.size()) voices_[size_t(voice)].on = false;
  }
  bool playing(int voice) const override {
    if (voice < 0 || size_t(voice) >= voices_.size()) return false;
    const auto& v = voices_[size_t(voice)];
    return v.on && now() < v.until;
  }
  void setMasterVolume(float) override {}

 private:
  static double now() { return Engine::hasCurrent() ? Engine::current().time() : 0; }
  struct Voice {
    double until;
    bool on;
  };
  std::vector<Voice> voices_;
};
}  // namespace

void LaterAudioDevice::open(std::unique_ptr<AudioDevice> real) {
  if (real_) return;
  real_ = real ? std::move(real) : std::make_unique<SilentDevice>();
  if (masterSet_) real_->setMasterVolume(master_);
  for (const Asked& a : asked_) realVoices_.push_back(a.stopped ? -1 : real_->play(a.clip, a.volume, a.loop));
  asked_.clear();
}

int LaterAudioDevice::play(const std::string& clip, float volume, bool loop) {
  if (!real_) {
    asked_.push_back({clip, volume, loop});
    return int(asked_.size()) - 1;
  }
  realVoices_.push_back(real_->play(clip, volume, loop));
  return realVoices_.back() < 0 ? -1 : int(realVoices_.size()) - 1;
}

void LaterAudioDevice::stop(int voice) {
  if (voice < 0) return;
  if (!real_) {
    if (size_t(voice) < asked_.size()) asked_[size_t(voice)].stopped = true;
  } else if (size_t(voice) < realVoices_.size() && realVoices_[size_t(voice)] >= 0) {
    real_->stop(realVoices_[size_t(voice)]);
  }
}

bool LaterAudioDevice::playing(int voice) const {
  if (voice < 0) return false;
  // Until the device opens, what was asked for and not stopped counts as sounding.
  if (!real_) return size_t(voice) < asked_.size() && !asked_[size_t(voice)].stopped;
  return size_t(voice) < realVoices_.size() && realVoices_[size_t(voice)] >= 0 &&
         real_->playing(realVoices_[size_t(voice)]);
}

void LaterAudioDevice::setMasterVolume(float volume) {
  master_ = volume;
  masterSet_ = true;
  if (real_) real_->setMasterVolume(volume);
}

AudioSystem::AudioSystem() : device_(std::make_unique<SilentDevice>()) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<SilentDevice>();
  device_->setMasterVolume(volume_);
}

void AudioSystem::setListenerVolume(float v) {
  volume_ = clamp01(v);
  device_->setMasterVolume(volume_);
}

int AudioSystem::play(const std::string& clip, float volume, bool loop) {
  if (clip.empty()) return -1;
  played_.push_back(clip);
  return device_->play(clip, volume, loop);
}

void AudioSource::play() {
  auto& a = engine().audio();
  if (voice_ >= 0) a.stop(voice_);
  voice_ = a.play(clip, volume, loop);
}

void AudioSource::stop() {
  if (voice_ >= 0) engine().audio().stop(voice_);
  voice_ = -1;
}

bool AudioSource::isPlaying() const { return engine().audio().playing(voice_); }

void AudioSource::playOneShot(const std::string& oneShotClip, float volumeScale) {
  engine().audio().play(oneShotClip, volume * volumeScale, false);
}

void AudioSource::onEnable() {
  if (playOnAwake && voice_ < 0) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace rillmark
