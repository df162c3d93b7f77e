// Sound through SDL2_mixer on the dummy audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "frame_check.h"
#include "platform/files.h"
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

// A tune of `frames` samples, each from `sample(i)`, written as the build writes one.
std::vector<int16_t> writeTune(const std::filesystem::path& path, size_t frames) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = int16_t(int(i * 37 % 30000) - 15000);
  const auto head = sdl::decodedMusicHeader(uint32_t(frames * 2));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), head.size());
  out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(frames * 2));
  return samples;
}

// Pulls `frames` samples through the music hook as the mixer does, a buffer at a time.
std::vector<int16_t> pull(sdl::DecodedMusic& music, size_t frames) {
  std::vector<int16_t> out(frames, 0);
  for (size_t at = 0; at < frames; at += 2048)
    sdl::DecodedMusic::mix(&music, reinterpret_cast<Uint8*>(out.data() + at), int(std::min<size_t>(2048, frames - at) * 2));
  return out;
}

TEST(DecodedMusic, PlaysItsSamplesAcrossBlocksAndLoopsOrEnds) {
  Scratch dir;
  const size_t frames = sdl::DecodedMusic::kBlock / 2 + 3001;  // two reads, the second short
  const auto tune = writeTune(dir / "tune.wav", frames);
  auto music = sdl::DecodedMusic::open((dir / "tune.wav"));
  ASSERT_TRUE(music);

  music->start(true);
  const auto looped = pull(*music, frames * 5 / 2);
  for (size_t i = 0; i < looped.size(); ++i) ASSERT_EQ(looped[i], tune[i % frames]) << "sample " << i;
  EXPECT_TRUE(music->playing());

  music->setVolume(SDL_MIX_MAXVOLUME / 2);
  music->start(false);  // from the top again
  const auto once = pull(*music, frames + 5000);
  for (size_t i = 0; i < frames; ++i) ASSERT_EQ(once[i], tune[i] / 2) << "sample " << i;
  for (size_t i = frames; i < once.size(); ++i) ASSERT_EQ(once[i], 0) << "after the end, sample " << i;
  EXPECT_FALSE(music->playing());

  music->start(true);
  music->stop();
  EXPECT_FALSE(music->playing());
  const auto stopped = pull(*music, 4096);
  EXPECT_TRUE(std::all_of(stopped.begin(), stopped.end(), [](int16_t v) { return v == 0; }));
}

TEST(DecodedMusic, OnlyAFileInTheMixersOwnFormatIsTaken) {
  Scratch dir;
  writeTune(dir / "good.wav", 1000);
  const auto head = sdl::decodedMusicHeader(2000);
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"stereo", [](std::string& f) { f[22] = 2; }},
      {"another rate", [](std::string& f) { f[25] = char(0xAC), f[24] = 0x44; }},
      {"8-bit", [](std::string& f) { f[34] = 8; }},
      {"cut short", [](std::string& f) { f.resize(f.size() - 100); }},
      {"half a sample more, counted", [](std::string& f) {
         f.push_back(0);
         const auto odd = sdl::decodedMusicHeader(2001);
         f.replace(0, sdl::kDecodedMusicHeaderBytes, std::string(odd.begin(), odd.end()));
       }},
      {"no samples", [](std::string& f) { f.resize(sdl::kDecodedMusicHeaderBytes); }},
      {"not a WAV", [](std::string& f) { f[0] = 'X'; }},
  };
  const std::string good = *files::readAll((dir / "good.wav"));
  ASSERT_EQ(good.compare(0, sdl::kDecodedMusicHeaderBytes, std::string(head.begin(), head.end())), 0);
  EXPECT_TRUE(sdl::DecodedMusic::open((dir / "good.wav")));
  for (const Case& c : cases) {
    std::string f = good;
    c.spoil(f);
    ASSERT_TRUE(files::writeAllBytes((dir / "bad.wav"), f));
    EXPECT_FALSE(sdl::DecodedMusic::open((dir / "bad.wav"))) << c.name;
  }
  EXPECT_FALSE(sdl::DecodedMusic::open((dir / "missing.wav")));
}

// The tune's file is a 38 s OGG; its decoded copy is a fifth of a second, so
// only the copy can have ended by the time the test looks.
TEST(SdlAudio, ATuneDecodedWhenTheGameWasBuiltPlaysFromItsCopy) {
  Scratch sounds, decoded;
  std::filesystem::copy_file(kSounds + "/music.ogg", sounds / "tune.ogg");
  writeTune(decoded / "tune.wav", sdl::kMixRate / 5);
  auto audio = sdl::SdlAudioDevice::open(sounds.path().string(), decoded.path().string());
  ASSERT_TRUE(audio);
  const int once = audio->play("tune", 1, false);
  ASSERT_GE(once, 0);
  EXPECT_TRUE(audio->playing(once));
  EXPECT_TRUE(waitFor([&] { return !audio->playing(once); })) << "the OGG was played, not its decoded copy";

  audio->setMasterVolume(0.5f);
  const int looped = audio->play("tune", 1, true);
  SDL_Delay(400);
  EXPECT_TRUE(audio->playing(looped));
  EXPECT_FALSE(audio->playing(once));
  audio->stop(looped);
  EXPECT_FALSE(audio->playing(looped));

  // Without a copy the tune is decoded as it plays.
  std::filesystem::copy_file(kSounds + "/music.ogg", sounds / "other.ogg");
  const int other = audio->play("other", 1, false);
  SDL_Delay(400);
  EXPECT_TRUE(audio->playing(other));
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
