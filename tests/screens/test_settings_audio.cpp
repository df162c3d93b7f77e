// The settings panel's switches, the surviving music player and the in-screen
// sound button, on the real menu and section map.
#include "screens_fixture.h"
#include "platform/device.h"
#include "screens/setting.h"

namespace rillmark::testing {
namespace {

using SettingsAudio = ScreensTest;

TEST_F(SettingsAudio, FirstRunMenuStoresEverySwitchOnAndStartsTheMusicOnce) {
  open("MenuScene");
  for (const char* key : {"SoundState", "MusicState", "VibrateState"}) EXPECT_EQ(Prefs::getInt(key, -1), 1) << key;
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  EXPECT_EQ(engine.audio().listenerVolume(), 1);
  EXPECT_EQ(plays("music"), 1);
  ASSERT_NE(MusicPlayer::Instance, nullptr);
  EXPECT_TRUE(MusicPlayer::Instance->bg_music->isPlaying());
  click("Canvas/menu_panel/sections");
  EXPECT_EQ(plays("click"), 1);
}

// A first run has its sound from the first scene on, menu or not; what the
// player stored holds from the start of the next run.
TEST_F(SettingsAudio, StoredSwitchesHoldFromTheFirstSceneOfARun) {
  app::applyStoredSound(engine);
  open("IntroScene");
  EXPECT_EQ(engine.audio().listenerVolume(), 1);
  EXPECT_EQ(plays("music"), 1);
  ASSERT_NE(MusicPlayer::Instance, nullptr);
  engine.scenes().load("MenuScene");
  step(0.1);
  EXPECT_EQ(plays("music"), 1);  // the same music goes on
  // The menu's own player was the second one and removed itself.
  int players = 0;
  engine.root().visit([&](GameObject& o) { players += o.getComponent<MusicPlayer>() != nullptr; });
  EXPECT_EQ(players, 1);

  // Stored off: silent from the start, and the music waits for the switch.
  engine.destroy(MusicPlayer::Instance->gameObject());
  engine.runFrames(1);
  Prefs::setInt("SoundState", 0);
  app::applyStoredSound(engine);
  EXPECT_EQ(engine.audio().listenerVolume(), 0);
  open("IntroScene");
  step(0.1);
  EXPECT_EQ(plays("music"), 1);
}

TEST_F(SettingsAudio, SoundSwitchMutesWithoutRestartingTheMusic) {
  open("MenuScene");
  click("Canvas/menu_panel/settings");
  step(0.1);
  click("Canvas/setting_panel/sound/switch");
  EXPECT_EQ(engine.audio().listenerVolume(), 0);
  EXPECT_EQ(Prefs::getInt("SoundState", -1), 0);
  EXPECT_FALSE(find("Canvas/setting_panel/sound/switch/on")->activeSelf());
  EXPECT_TRUE(find("Canvas/setting_panel/sound/switch/off")->activeSelf());
  click("Canvas/setting_panel/sound/switch");
  EXPECT_EQ(engine.audio().listenerVolume(), 1);
  EXPECT_EQ(plays("music"), 1);
  EXPECT_TRUE(MusicPlayer::Instance->bg_music->isPlaying());
}

// The labels say what each switch does; the vibration row says when nothing
// can vibrate, and finds a controller plugged in since the panel last opened.
TEST_F(SettingsAudio, SwitchesSayWhatTheyDoAndWhetherAnythingCanVibrate) {
  open("MenuScene");
  click("Canvas/menu_panel/settings");
  step(0.1);
  EXPECT_EQ(component<Label>("Canvas/setting_panel/sound/label")->text, "All sound");
  EXPECT_EQ(component<Label>("Canvas/setting_panel/music/label")->text, "Effect sounds");
  EXPECT_EQ(component<Label>("Canvas/setting_panel/vibrate/label")->text, "Vibration");
  EXPECT_EQ(component<Label>("Canvas/setting_panel/backgroundMusic/label")->text, "Music");
  auto* note = component<Label>("Canvas/setting_panel/vibrate/note");
  auto* vibrate = component<Button>("Canvas/setting_panel/vibrate/switch");
  // Nothing to vibrate: the switch is greyed and shows off, and a click keeps what is stored.
  EXPECT_EQ(note->text, "Nothing can vibrate");
  EXPECT_FALSE(vibrate->interactable);
  EXPECT_FALSE(find("Canvas/setting_panel/vibrate/switch/on")->activeSelf());
  EXPECT_EQ(component<Image>("Canvas/setting_panel/vibrate/switch/off")->color.a, vibrate->disabledColor.a);
  click("Canvas/setting_panel/vibrate/switch");
  EXPECT_EQ(Prefs::getInt("VibrateState", -1), 1);
  device::setVibrator([](int) { return true; }, [] { return true; });
  click("Canvas/setting_panel/close");
  click("Canvas/menu_panel/settings");
  step(0.1);
  EXPECT_EQ(note->text, "Buzzes at every turn");
  EXPECT_TRUE(vibrate->interactable);
  EXPECT_TRUE(find("Canvas/setting_panel/vibrate/switch/on")->activeSelf());
  EXPECT_EQ(component<Image>("Canvas/setting_panel/vibrate/switch/on")->color.a, 1);
  device::setVibrator({}, {});
}

// Each switch stores its own key, swaps its own pictures and leaves the others.
TEST_F(SettingsAudio, EachSwitchStoresOnlyItsKey) {
  const struct {
    const char* row;
    const char* key;
  } rows[] = {{"sound", "SoundState"}, {"music", "MusicState"}, {"vibrate", "VibrateState"}};
  device::setVibrator([](int) { return true; }, [] { return true; });
  for (const auto& r : rows) {
    Prefs::deleteAll();
    open("MenuScene");
    click("Canvas/menu_panel/settings");
    step(0.1);
    click(std::string("Canvas/setting_panel/") + r.row + "/switch");
    EXPECT_FALSE(Prefs::hasUnsavedChanges()) << r.row;
    for (const auto& other : rows) {
      const bool toggled = &other == &r;
      EXPECT_EQ(Prefs::getInt(other.key, -1), toggled ? 0 : 1) << r.row << " " << other.key;
      EXPECT_EQ(find(std::string("Canvas/setting_panel/") + other.row + "/switch/on")->activeSelf(), !toggled);
    }
  }
  device::setVibrator({}, {});
}

TEST_F(SettingsAudio, MusicSwitchSilencesOnlyTheGatedClick) {
  open("MenuScene");
  click("Canvas/menu_panel/settings");
  step(0.1);
  click("Canvas/setting_panel/music/switch");
  const int clicks = plays("click");
  click("Canvas/setting_panel/close");
  EXPECT_EQ(plays("click"), clicks);
  EXPECT_TRUE(MusicPlayer::Instance->bg_music->isPlaying());
  EXPECT_TRUE(find("Canvas/menu_panel")->activeSelf());
}

// The music's own switch stops and restarts only the music, under the master
// switch, and holds from the next start.
TEST_F(SettingsAudio, MusicSwitchStopsOnlyTheMusic) {
  open("MenuScene");
  click("Canvas/menu_panel/settings");
  step(0.1);
  AudioSource* music = MusicPlayer::Instance->bg_music;
  click("Canvas/setting_panel/backgroundMusic/switch");
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(Prefs::getInt("BackgroundMusic", -1), 0);
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  EXPECT_EQ(engine.audio().listenerVolume(), 1);
  for (const char* key : {"SoundState", "MusicState", "VibrateState"}) EXPECT_EQ(Prefs::getInt(key, -1), 1) << key;
  EXPECT_TRUE(find("Canvas/setting_panel/backgroundMusic/switch/off")->activeSelf());
  // The master switch turned off and on again leaves it silent.
  click("Canvas/setting_panel/sound/switch");
  click("Canvas/setting_panel/sound/switch");
  EXPECT_FALSE(music->isPlaying());
  click("Canvas/setting_panel/close");
  const int clicks = plays("click");
  click("Canvas/menu_panel/sections");
  EXPECT_EQ(plays("click"), clicks + 1);  // effect sounds go on

  // A later start keeps it off; switched on, the music plays again.
  engine.destroy(MusicPlayer::Instance->gameObject());
  engine.runFrames(1);
  const int songs = plays("music");
  open("MenuScene");
  EXPECT_EQ(plays("music"), songs);
  EXPECT_FALSE(find("Canvas/setting_panel/backgroundMusic/switch/on")->activeSelf());
  click("Canvas/menu_panel/settings");
  step(0.1);
  click("Canvas/setting_panel/backgroundMusic/switch");
  EXPECT_EQ(plays("music"), songs + 1);
  EXPECT_TRUE(MusicPlayer::Instance->bg_music->isPlaying());
}

TEST_F(SettingsAudio, StoredSwitchesAreAppliedWhenTheMenuOpens) {
  Prefs::setInt("SoundState", 0);
  Prefs::setInt("MusicState", 0);
  open("MenuScene");
  EXPECT_EQ(engine.audio().listenerVolume(), 0);
  EXPECT_EQ(plays("music"), 0);
  click("Canvas/menu_panel/sections");
  EXPECT_EQ(plays("click"), 0);
}

TEST_F(SettingsAudio, SectionSoundButtonFlipsItsOwnSwitchUnsaved) {
  open("MenuScene");
  engine.scenes().load("SectionScene");
  step(0.1);
  GameObject* button = find("Canvas/buttonSound");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getComponent<Image>()->sprite, "buuton-sound-1");
  click("Canvas/buttonSound");
  EXPECT_EQ(engine.audio().listenerVolume(), 0);
  EXPECT_EQ(Prefs::getInt("soundOn", -1), 0);
  EXPECT_TRUE(Prefs::hasUnsavedChanges());
  EXPECT_EQ(button->getComponent<Image>()->sprite, "button-sound-2");
  click("Canvas/buttonSound");
  EXPECT_EQ(engine.audio().listenerVolume(), 1);
  EXPECT_EQ(button->getComponent<Image>()->sprite, "buuton-sound-1");
  // The settings panel's own switch is another key.
  EXPECT_EQ(Prefs::getInt("SoundState", -1), 1);
}

TEST_F(SettingsAudio, EnteringTheMapAppliesItsSwitchOverTheMenus) {
  Prefs::setInt("soundOn", 0);
  open("MenuScene");
  EXPECT_EQ(engine.audio().listenerVolume(), 1);
  engine.scenes().load("SectionScene");
  step(0.1);
  EXPECT_EQ(engine.audio().listenerVolume(), 0);
  EXPECT_EQ(find("Canvas/buttonSound")->getComponent<Image>()->sprite, "button-sound-2");
}

}  // namespace
}  // namespace rillmark::testing
