// The main menu's label, panels and resume, and the background scene loader.
#include "screens_fixture.h"
#include "platform/device.h"
#include "online/server_comunication.h"
#include "platform/log.h"
#include "screens/scene_changer.h"

namespace rillmark::testing {
namespace {

using Menu = ScreensTest;

TEST_F(Menu, LabelAndResumeFollowTheStoredLevel) {
  const struct {
    int stored;  // -1: absent
    const char* label;
    int selected;
  } cases[] = {{-1, "Level 1", 0}, {12, "Level 13", 12}, {29, "Level 30", 29},
               {30, "Level 1", 0}, {2147483647, "Level 1", 0}};  // no level: as if none were stored
  for (const auto& c : cases) {
    Prefs::deleteAll();
    if (c.stored >= 0) Prefs::setInt("Levels", c.stored);
    GameScript::selectedLevel = 5;
    open("MenuScene");
    EXPECT_EQ(component<Label>("Canvas/menu_panel/lvl_no_txt")->text, c.label);
    EXPECT_FALSE(find("Canvas/loading_panel")->activeSelf());
    click("Canvas/menu_panel/play");
    EXPECT_EQ(GameScript::selectedLevel, c.selected);
    EXPECT_TRUE(find("Canvas/loading_panel")->activeSelf());
    EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
  }
}

TEST_F(Menu, GeneratedButtonsShowNoCountTheStoreCannotHold) {
  Prefs::setInt("dailyStreak", 2147483647);
  Prefs::setString("dailyLast", device::today());
  Prefs::setInt("endlessDepth", 2147483647);
  Prefs::setInt("endlessBest", -3);
  open("MenuScene");
  EXPECT_EQ(component<Label>("Canvas/menu_panel/dailyText")->text, "Daily");
  EXPECT_EQ(component<Label>("Canvas/menu_panel/endlessText")->text, "Endless");
  Prefs::setInt("dailyStreak", 4);
  Prefs::setInt("endlessDepth", 6);
  Prefs::setInt("endlessBest", 9);
  open("MenuScene");
  EXPECT_EQ(component<Label>("Canvas/menu_panel/dailyText")->text, "Streak 4");
  EXPECT_EQ(component<Label>("Canvas/menu_panel/endlessText")->text, "7 / best 9");
}

TEST_F(Menu, SettingsPanelReplacesTheMenuButtonsAndGivesThemBack) {
  open("MenuScene");
  click("Canvas/menu_panel/settings");
  EXPECT_TRUE(find("Canvas/setting_panel")->activeSelf());
  EXPECT_FALSE(find("Canvas/menu_panel")->activeSelf());
  step(0.1);
  click("Canvas/setting_panel/close");
  EXPECT_FALSE(find("Canvas/setting_panel")->activeSelf());
  EXPECT_TRUE(find("Canvas/menu_panel")->activeSelf());
}

TEST_F(Menu, ResumeWaitsForTheLoadingBarThenPlaysInTheSectionOpenedLast) {
  Prefs::setInt("Levels", 3);
  Prefs::setInt("sectionID", 3);
  open("MenuScene");
  const int loads = engine.scenes().loadsDone();
  click("Canvas/menu_panel/play");
  step(0.8);  // the bar is still filling: the loaded play screen waits
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
  step(1);
  EXPECT_EQ(engine.scenes().activeName(), "PlayScene");
  EXPECT_EQ(engine.scenes().loadsDone(), loads + 1);
  EXPECT_EQ(GameScript::selectedLevel, 3);
  EXPECT_EQ(LevelScript::sectionID, 3);
}

TEST_F(Menu, ASectionChosenInThisRunIsKeptOnResume) {
  Prefs::setInt("sectionID", 3);
  LevelScript::sectionID = 4;
  open("MenuScene");
  click("Canvas/menu_panel/play");
  EXPECT_EQ(LevelScript::sectionID, 4);
}

TEST_F(Menu, ReplayPlaysTheLevelLastChosenAtOnce) {
  GameScript::selectedLevel = 6;
  open("MenuScene");
  click("Canvas/menu_panel/replay");
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "PlayScene");
  EXPECT_EQ(GameScript::selectedLevel, 6);
  EXPECT_EQ(LevelScript::sectionID, 1);
}

TEST_F(Menu, TheDataFolderIsLoggedOnceAcrossScenes) {
  log::LogCapture logs;
  open("MenuScene");
  open("PlayScene");
  open("MenuScene");
  const auto named = std::count_if(logs.lines().begin(), logs.lines().end(), [&](const std::string& l) {
    return l.find(dir.string()) != std::string::npos;
  });
  EXPECT_EQ(named, 1);
  EXPECT_TRUE(logs.contains("data folder: " + dir.string()));
}

TEST_F(Menu, ListensForANewVersionOnlyWhileItIsShown) {
  const size_t before = ServerComunication::onNewVersion.size();
  open("MenuScene");
  EXPECT_EQ(ServerComunication::onNewVersion.size(), before + 1);
  ServerComunication::onNewVersion.raise();
  engine.scenes().load("SectionScene");
  engine.runFrames(1);
  EXPECT_EQ(ServerComunication::onNewVersion.size(), before);
}

// A loader on its own panel between two bare scenes.
class Loader : public ::testing::Test {
 protected:
  Engine engine;
  SceneChanger* changer = nullptr;
  GameObject* panel = nullptr;
  int builtB = 0;

  void SetUp() override {
    engine.scenes().add("A", 0, [this](Engine& e) {
      panel = e.createObject("panel");
      panel->setActive(false);
      changer = panel->addComponent<SceneChanger>();
      changer->scene_no = 1;
    });
    engine.scenes().add("B", 1, [this](Engine&) { ++builtB; });
    EXPECT_TRUE(engine.scenes().loadNow("A"));
  }
};

TEST_F(Loader, SwitchesOnceWhenReleasedAfterTheLoadIsUnderWay) {
  changer->scene_change();  // not started yet: no effect
  engine.runFrames(5);
  EXPECT_EQ(engine.scenes().activeName(), "A");
  panel->setActive(true);
  engine.runFor(0.1);
  ASSERT_EQ(engine.scenes().activeName(), "A") << "switched without being told";
  ASSERT_TRUE(changer->asyncOperation);
  EXPECT_FALSE(changer->asyncOperation->isDone);
  changer->scene_change();
  changer->scene_change();
  engine.runFrames(3);
  EXPECT_EQ(engine.scenes().activeName(), "B");
  EXPECT_EQ(builtB, 1);
}

TEST_F(Loader, ShowingThePanelAgainStartsNoSecondLoad) {
  panel->setActive(true);
  engine.runFrames(2);
  auto first = changer->asyncOperation;
  panel->setActive(false);
  panel->setActive(true);
  engine.runFrames(2);
  EXPECT_EQ(changer->asyncOperation, first);
}

TEST_F(Loader, AnUnknownSceneLoadsNothing) {
  changer->scene_no = 9;
  panel->setActive(true);
  engine.runFrames(1);
  changer->scene_change();
  engine.runFrames(5);
  EXPECT_EQ(engine.scenes().activeName(), "A");
  EXPECT_EQ(builtB, 0);
}

}  // namespace
}  // namespace rillmark::testing
