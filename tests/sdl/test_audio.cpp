// Sound through SDL2_mixer on the dummy audio driver.
#include <gtest/gtest.h>

#include "frame_check.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"

namespace rillmark::test {
namespace {

const std::string kSounds = std::string(RILLMARK_CONTENT_DIR) + "/sounds";

// Waits (in real time: the mixer runs on its own thread) until `done` holds.
bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) SDL_Delay(10);
  return done();
}

TEST(SdlAudio, ClipsPlayUntilStoppedOrFinished) {
  auto audio = sdl::SdlAudioDevice::open(kSounds);
  ASSERT_TRUE(audio) << "the dummy audio driver should open";
  const int once = audio->play("demo-click", 1, false);
  const int looped = audio->play("demo-click", 0.5f, true);
  ASSERT_GE(once, 0);
  ASSERT_GE(looped, 0);
  EXPECT_NE(once, looped);
  EXPECT_TRUE(audio->playing(once));
  EXPECT_TRUE(waitFor([&] { return !audio->playing(once); })) << "a one-shot never ends";
  EXPECT_TRUE(audio->playing(looped));
  audio->stop(looped);
  EXPECT_FALSE(audio->playing(looped));
}

TEST(SdlAudio, AStoppedVoiceStaysStoppedWhenItsChannelIsReused) {
  auto audio = sdl::SdlAudioDevice::open(kSounds);
  ASSERT_TRUE(audio);
  const int first = audio->play("demo-click", 1, true);
  ASSERT_GE(first, 0);
  audio->stop(first);
  const int second = audio->play("demo-click", 1, true);  // takes the freed channel
  ASSERT_GE(second, 0);
  EXPECT_FALSE(audio->playing(first));
  EXPECT_TRUE(audio->playing(second));
  audio->stop(first);  // an old handle must not stop the new voice
  EXPECT_TRUE(audio->playing(second));
}

TEST(SdlAudio, MissingClipIsLoggedOnceAndNotPlayed) {
  auto audio = sdl::SdlAudioDevice::open(kSounds);
  ASSERT_TRUE(audio);
  log::LogCapture logs;
  EXPECT_EQ(audio->play("no-such-sound", 1, false), -1);
  EXPECT_EQ(audio->play("no-such-sound", 1, false), -1);
  EXPECT_EQ(std::count_if(logs.lines().begin(), logs.lines().end(),
                          [](const std::string& l) { return l.find("no-such-sound") != std::string::npos; }),
            1);
  EXPECT_FALSE(audio->playing(-1));
}

TEST(SdlAudio, EffectsAreReadWhenTheDeviceOpens) {
  Scratch dir;
  std::filesystem::copy_file(kSounds + "/click.wav", dir / "click.wav");
  auto audio = sdl::SdlAudioDevice::open(dir.path().string());
  ASSERT_TRUE(audio);
  audio->takePreloaded();
  std::filesystem::remove(dir / "click.wav");
  EXPECT_GE(audio->play("click", 1, false), 0);
}

TEST(SdlAudio, MusicStreamsBesideEffectsAndOneTuneReplacesAnother) {
  Scratch dir;
  std::filesystem::copy_file(kSounds + "/music.ogg", dir / "tune.ogg");
  std::filesystem::copy_file(kSounds + "/music.ogg", dir / "other.ogg");
  std::filesystem::copy_file(kSounds + "/demo-click.wav", dir / "demo-click.wav");
  auto audio = sdl::SdlAudioDevice::open(dir.path().string());
  ASSERT_TRUE(audio);
  const int tune = audio->play("tune", 1, true);
  const int effect = audio->play("demo-click", 1, true);
  ASSERT_GE(tune, 0);
  ASSERT_GE(effect, 0);
  EXPECT_TRUE(audio->playing(tune));
  EXPECT_TRUE(audio->playing(effect));
  audio->setMasterVolume(0.5f);
  const int other = audio->play("other", 1, true);
  ASSERT_GE(other, 0);
  EXPECT_FALSE(audio->playing(tune));
  audio->stop(tune);  // an old tune's handle must not stop the new one
  EXPECT_TRUE(audio->playing(other));
  EXPECT_TRUE(audio->playing(effect));
  audio->stop(other);
  EXPECT_FALSE(audio->playing(other));
  EXPECT_TRUE(audio->playing(effect));
}

TEST(SdlAudio, TheBackendGivesTheEngineARealDevice) {
  SdlBackend backend(hiddenWindow());
  auto device = backend.makeAudio();
  ASSERT_TRUE(device);
  Engine engine;
  engine.audio().setDevice(std::move(device));
  // The engine's silent stand-in would accept any name; a real device needs the file.
  EXPECT_EQ(engine.audio().play("no-such-sound", 1, false), -1);
  const int voice = engine.audio().play("demo-click", 1, true);
  EXPECT_TRUE(engine.audio().playing(voice));
  engine.audio().stop(voice);
  EXPECT_FALSE(engine.audio().playing(voice));
}

}  // namespace
}  // namespace rillmark::test
