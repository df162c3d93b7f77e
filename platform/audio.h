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

// A device that opens a moment after the start: opening the sound system (and
// loading its library) would otherwise hold back the first frame. Until then it
// keeps what is asked of it; open() starts what is still meant to sound on the
// real device, a frame or so late, and from then on every call goes there.
class LaterAudioDevice : public AudioDevice {
 public:
  // `real` may be null (no sound could be opened): clips then last nominally.
  void open(std::unique_ptr<AudioDevice> real);
  bool opened() const { return real_ != nullptr; }

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  bool playing(int voice) const override;
  void setMasterVolume(float volume) override;

 private:
  struct Asked {
    std::string clip;
    float volume;
    bool loop;
    bool stopped = false;
  };
  std::unique_ptr<AudioDevice> real_;
  std::vector<Asked> asked_;      // before open(), by voice
  std::vector<int> realVoices_;   // the real device's voice for each of ours
  float master_ = 1;
  bool masterSet_ = false;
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
