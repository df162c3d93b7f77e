// The level select: buttons opened by the stored progress, section 2 opened by
// the button of level 15, the next-section rule and its transition.
#include <map>

#include "screens_fixture.h"

namespace rillmark::testing {
namespace {

class LevelSelect : public ScreensTest {
 protected:
  LevelScript* script() { return component<LevelScript>("LevelScript"); }
  // Indices count from 0 in child order, so level 8 is index 7.
  std::vector<int> openButtons() {
    std::vector<int> open;
    GameObject* levels = script()->_levels;
    for (size_t i = 0; i < 30; ++i)
      if (levels->child(i)->getComponent<Button>()->interactable) open.push_back(int(i));
    return open;
  }
  // Opens the screen and lets its opening transition play.
  void enter() {
    open("LevelScene");
    step(1);
  }
};

// The first button is open with nothing stored, and a key of level n opens index n, the level
// after it. A button reads its own key alone: level1_5 opens index 5 while 3 and 4 stay shut. Keys
// of another section have no effect, so with section 3 shown level1_1 is ignored and level3_7
// opens index 7.
TEST_F(LevelSelect, ButtonsOpenWithTheCompletedLevelsOfTheSectionShown) {
  const struct {
    int section;
    std::map<std::string, int> keys;
    std::vector<int> open;
  } cases[] = {
      {1, {}, {0}},
      {1, {{"level1_1", 1}}, {0, 1}},
      {1, {{"level1_1", 1}, {"level1_2", 1}, {"level1_5", 1}}, {0, 1, 2, 5}},
      {3, {{"level1_1", 1}, {"level3_7", 1}}, {0, 7}},
      {1, {{"level1_30", 1}}, {0}},  // written after the last level, read by no button
  };
  for (const auto& c : cases) {
    // The store lives for the whole test, so keys of the previous case would open extra buttons in
    // this one.
    Prefs::deleteAll();
    Prefs::setInt("sectionID", c.section);
    for (const auto& [k, v] : c.keys) Prefs::setInt(k, v);
    enter();
    EXPECT_EQ(openButtons(), c.open) << c.section << " " << c.keys.size();
    EXPECT_EQ(LevelScript::sectionID, c.section);
  }
}

// Index 14 is the button of level 15, and level3_14 opens it. Section 3 is used to show that the
// unlock doesn't depend on section 1.
TEST_F(LevelSelect, TheOpenButtonOfLevel15OpensSectionTwo) {
  Prefs::setInt("sectionID", 3);
  Prefs::setInt("level3_14", 1);
  enter();
  EXPECT_EQ(Prefs::getInt("buy_section_2", 0), 1);
  // The unlock has to be saved at once, not merely set in memory.
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  Prefs::deleteAll();
  Prefs::setInt("level1_15", 1);  // level 15 done, level 14 not: button 15 stays shut
  enter();
  EXPECT_EQ(Prefs::getInt("buy_section_2", 0), 0);
}

// The -1 case leaves the key unwritten and gets the first background, as does 7, which is out of
// range.
TEST_F(LevelSelect, BackgroundFollowsTheStoredSection) {
  const struct {
    int stored;
    const char* sprite;
  } cases[] = {{-1, "level-bg-1"}, {2, "level-bg-2"}, {5, "level-bg-5"}, {7, "level-bg-1"}};
  for (const auto& c : cases) {
    Prefs::deleteAll();
    if (c.stored >= 0) Prefs::setInt("sectionID", c.stored);
    enter();
    EXPECT_EQ(script()->sectionBg->sprite, c.sprite) << c.stored;
  }
}

// level2_7 opens the button "level8", whose index 7 becomes the selected level. "Levels" holds the
// level the menu resumes, and picking one by hand must leave its 3 alone.
TEST_F(LevelSelect, ChoosingALevelPlaysItAndLeavesTheResumeLevel) {
  Prefs::setInt("sectionID", 2);
  Prefs::setInt("level2_7", 1);
  Prefs::setInt("Levels", 3);
  enter();
  click("_levels/level8");
  EXPECT_EQ(GameScript::selectedLevel, 7);
  EXPECT_EQ(plays("click"), 1);
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "PlayScene");
  EXPECT_EQ(Prefs::getInt("Levels", 0), 3);
  EXPECT_EQ(LevelScript::sectionID, 2);
}

// From section 1 the flag decides between 2 and 3; from section 3 the next is 4 even with the flag
// at 0. The static changes on the click, the stored key only when the transition has played, so
// for a moment the two differ on purpose.
TEST_F(LevelSelect, NextSectionSkipsAClosedSectionTwoAndStoresOnlyAfterTheTransition) {
  const struct {
    int from;
    int buy;
    int to;
  } cases[] = {{1, 0, 3}, {1, 1, 2}, {2, 1, 3}, {3, 0, 4}};
  for (const auto& c : cases) {
    Prefs::deleteAll();
    Prefs::setInt("sectionID", c.from);
    Prefs::setInt("buy_section_2", c.buy);
    enter();
    click("Canvas/nextSection");
    EXPECT_EQ(LevelScript::sectionID, c.to);
    EXPECT_TRUE(script()->changeScene->activeSelf());
    EXPECT_EQ(Prefs::getInt("sectionID", 0), c.from) << "stored before the transition played";
    step(1);
    EXPECT_EQ(Prefs::getInt("sectionID", 0), c.to);
    EXPECT_EQ(engine.scenes().activeName(), "LevelScene");
    // script() searches the scene again on each call, so this reads the screen as it is after the
    // transition.
    EXPECT_EQ(script()->sectionBg->sprite, "level-bg-" + std::to_string(c.to));
  }
}

TEST_F(LevelSelect, TheLastSectionHasNoNextSection) {
  Prefs::setInt("sectionID", 4);
  enter();
  EXPECT_FALSE(find("Canvas/nextSection")->activeSelf());
  // The button is hidden, so the method is called directly to show that it refuses by itself and
  // doesn't rely on the hidden button.
  script()->nextSection();
  EXPECT_EQ(LevelScript::sectionID, 4);
  EXPECT_FALSE(script()->changeScene->activeSelf());
}

// The click on next has already moved the static section, but leaving cuts the transition off
// before anything is stored. Entering again must take the section from the store, which brings
// back 2.
TEST_F(LevelSelect, LeavingBeforeTheTransitionKeepsTheOldSection) {
  Prefs::setInt("sectionID", 2);
  enter();
  click("Canvas/nextSection");
  click("Canvas/back");
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "SectionScene");
  EXPECT_EQ(Prefs::getInt("sectionID", 0), 2);
  engine.scenes().load("LevelScene");
  step(1);
  EXPECT_EQ(LevelScript::sectionID, 2);
}

// One second is enough for the cover to play and switch itself off; enter() waits just as long for
// the other tests.
TEST_F(LevelSelect, TheOpeningCoverLeavesOnceItHasPlayed) {
  open("LevelScene");
  EXPECT_TRUE(script()->showScene->activeSelf());
  step(1);
  EXPECT_FALSE(script()->showScene->activeSelf());
  click("Canvas/home");
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
}

}  // namespace
}  // namespace rillmark::testing
