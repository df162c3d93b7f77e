#pragma once
// Audio: a global listener volume, clips by name and sources that play them.
// The backend supplies the device; without one, plays are only recorded and a
// clip counts as playing for a nominal length (tests, tools).
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace rillmark {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Returns a voice handle, or -1 when the clip cannot be played.
  virtual int play(const std::string& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual bool playing(int voice) const = 0;
  virtual void setMasterVolume(float volume) = 0;
};

class AudioSystem {
 public:
  AudioSystem();
  ~AudioSystem();
  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }

  float listenerVolume() const { return volume_; }
  void setListenerVolume(float v);

  int play(const std::string& clip, float volume, bool loop);
  void stop(int voice) { device_->stop(voice); }
  bool playing(int voice) const { return voice >= 0 && device_->playing(voice); }

  // Every clip started, in order, for tests and logs.
  const std::vector<std::string>& played() const { return played_; }

 private:
  std::unique_ptr<AudioDevice> device_;
  float volume_ = 1;
  std::vector<std::string> played_;
};

class AudioSource : public Behaviour<AudioSource> {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  AudioSource() = default;
  AudioSource(const AudioSource& o)
      : Behaviour(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnAwake(o.playOnAwake) {}

  void play();
  void stop();
  bool isPlaying() const;
  void playOneShot(const std::string& oneShotClip, float volumeScale = 1);

  void onEnable() override;
  void onDisable() override;

 private:
  int voice_ = -1;
};

}  // namespace rillmark
