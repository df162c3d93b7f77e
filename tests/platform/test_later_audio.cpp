#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"

namespace rillmark::test {
namespace {

// Remembers every call, so what reaches the real device can be checked.
class RecordingDevice : public AudioDevice {
 public:
  struct Voice {
    std::string clip;
    float volume;
    bool loop;
    bool on = true;
  };
  std::vector<Voice>* voices;
  float* master;
  RecordingDevice(std::vector<Voice>* v, float* m) : voices(v), master(m) {}
  int play(const std::string& clip, float volume, bool loop) override {
    if (clip == "missing") return -1;
    voices->push_back({clip, volume, loop});
    return int(voices->size()) - 1 + 100;  // not the caller's numbers
  }
  void stop(int voice) override { (*voices)[size_t(voice - 100)].on = false; }
  bool playing(int voice) const override { return (*voices)[size_t(voice - 100)].on; }
  void setMasterVolume(float volume) override { *master = volume; }
};

TEST(LaterAudioDevice, WhatIsAskedBeforeItOpensSoundsOnTheRealDeviceAfterwards) {
  std::vector<RecordingDevice::Voice> voices;
  float master = -1;
  LaterAudioDevice later;
  const int music = later.play("theme", 0.5f, true);
  const int click = later.play("click", 1, false);
  const int stopped = later.play("chime", 1, false);
  later.stop(stopped);
  later.setMasterVolume(0.25f);
  EXPECT_TRUE(later.playing(music));
  EXPECT_FALSE(later.playing(stopped));
  EXPECT_FALSE(later.opened());

  later.open(std::make_unique<RecordingDevice>(&voices, &master));
  ASSERT_EQ(voices.size(), 2u) << "a stopped voice is not started";
  EXPECT_EQ(voices[0].clip, "theme");
  EXPECT_EQ(voices[0].volume, 0.5f);
  EXPECT_TRUE(voices[0].loop);
  EXPECT_EQ(voices[1].clip, "click");
  EXPECT_EQ(master, 0.25f);

  // The handles given out before still reach their voices.
  EXPECT_TRUE(later.playing(music));
  later.stop(music);
  EXPECT_FALSE(voices[0].on);
  EXPECT_FALSE(later.playing(music));
  EXPECT_TRUE(later.playing(click));
  EXPECT_FALSE(later.playing(stopped));

  const int after = later.play("splash", 1, false);
  ASSERT_GE(after, 0);
  EXPECT_EQ(voices.back().clip, "splash");
  later.stop(after);
  EXPECT_FALSE(voices.back().on);
  EXPECT_EQ(later.play("missing", 1, false), -1);
  later.setMasterVolume(1);
  EXPECT_EQ(master, 1);
}

TEST(LaterAudioDevice, WithoutARealDeviceClipsStillEnd) {
  LaterAudioDevice later;
  const int music = later.play("theme", 1, true);
  later.open(nullptr);
  EXPECT_TRUE(later.opened());
  EXPECT_TRUE(later.playing(music));
  later.stop(music);
  EXPECT_FALSE(later.playing(music));
}

}  // namespace
}  // namespace rillmark::test
