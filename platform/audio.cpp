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
