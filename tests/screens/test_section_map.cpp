// The section map: greying and refusing section 2, centring the list on the
// section opened last, and opening a section's level select.
#include <cmath>

#include "screens_fixture.h"
#include "screens/section_script.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::testing {
namespace {

class SectionMap : public ScreensTest {
 protected:
  SectionScript* script() { return component<SectionScript>("SectionScript"); }
  // The entry whose centre sits in the middle of the list, or -1.
  int centred() {
    SectionScript* s = script();
    const float mid = s->scrollView->gameObject()->position().x;
    for (size_t i = 0; i < s->sectionList.size(); ++i)
      if (std::abs(s->sectionList[i]->position().x - mid) < 1) return int(i);
    return -1;
  }
  Color normal(int entry) { return script()->sectionList[size_t(entry)]->getComponent<Button>()->normalColor; }
};

TEST_F(SectionMap, FirstRunGreysSectionTwoAndRefusesItWithAToast) {
  open("SectionScene");
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(normal(1), grey);
  EXPECT_EQ(script()->sectionList[1]->getComponent<Button>()->pressedColor, grey);
  EXPECT_EQ(script()->sectionList[1]->getComponent<Image>()->color, grey);
  for (int other : {0, 2, 3}) EXPECT_EQ(normal(other), (Color{1, 1, 1, 1})) << other;

  script()->sectionList[1]->getComponent<Button>()->click();
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "SectionScene");
  EXPECT_EQ(script()->clickedSection, 2);
  // Completing level 14 opens the button of level 15, which opens section 2.
  EXPECT_EQ(component<Label>("Canvas/Toast/body/msg")->text, "Complete level 14 to unlock");
  EXPECT_TRUE(find("Canvas/Toast/body")->activeSelf());
  EXPECT_EQ(Prefs::getInt("sectionID", -1), -1);
}

TEST_F(SectionMap, OpeningAnOpenSectionStoresItAndShowsItsLevels) {
  for (int section : {1, 3, 4}) {
    Prefs::deleteAll();
    open("SectionScene");
    script()->sectionList[size_t(section - 1)]->getComponent<Button>()->click();
    EXPECT_EQ(Prefs::getInt("sectionID", -1), section);
    EXPECT_FALSE(Prefs::hasUnsavedChanges());
    engine.runFrames(1);
    EXPECT_EQ(engine.scenes().activeName(), "LevelScene");
    EXPECT_EQ(LevelScript::sectionID, section);
  }
}

TEST_F(SectionMap, AnOpenedSectionTwoIsNeitherGreyNorRefused) {
  Prefs::setInt("buy_section_2", 1);
  open("SectionScene");
  EXPECT_EQ(normal(1), (Color{1, 1, 1, 1}));
  script()->openSection2();
  EXPECT_EQ(Prefs::getInt("sectionID", -1), 2);
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "LevelScene");
}

// The section in effect picks the entry to centre: the one chosen in this run,
// else the stored one, section 1 at first; a locked section 2 is never centred.
TEST_F(SectionMap, CentresTheEntryForTheSectionInEffect) {
  const struct {
    int stored;  // -1: absent
    int running; // the section chosen in this run, 0 for none
    bool open2;
    int entry;   // -1: the list stays where it starts
  } cases[] = {{-1, 0, false, 0}, {1, 0, false, 0}, {2, 0, false, 0}, {2, 0, true, 1}, {3, 0, false, 2},
               {4, 0, false, 3},  {5, 0, false, 3},
               {0, 0, false, 0}, {6, 0, false, 0}, {2147483647, 0, false, 0},  // no section: as if none were stored
               {4, 3, false, 2},  {4, 1, false, 0}, {4, 2, true, 1},  {1, 2, false, 0}};
  for (const auto& c : cases) {
    Prefs::deleteAll();
    if (c.stored >= 0) Prefs::setInt("sectionID", c.stored);
    if (c.open2) Prefs::setInt("buy_section_2", 1);
    LevelScript::sectionID = c.running;
    open("SectionScene");
    const vec3 before = script()->scrollView->content->localPosition();
    step(0.15);
    EXPECT_EQ(script()->scrollView->content->localPosition(), before) << "moved before 0.2 s";
    step(3);
    if (c.entry < 0) {
      EXPECT_EQ(script()->scrollView->content->localPosition(), before) << c.stored;
    } else {
      EXPECT_EQ(centred(), c.entry) << c.stored;
    }
  }
}

TEST_F(SectionMap, ArrowsStepThroughTheEntries) {
  Prefs::setInt("sectionID", 4);
  open("SectionScene");
  step(3);
  ASSERT_EQ(centred(), 3);
  click("Canvas/next");
  step(3);
  EXPECT_EQ(centred(), 3);
  click("Canvas/previous");
  step(3);
  click("Canvas/previous");
  step(3);
  EXPECT_EQ(centred(), 1);
}

TEST_F(SectionMap, HomeGoesToTheMenu) {
  open("SectionScene");
  click("Canvas/home");
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
  EXPECT_EQ(plays("click"), 1);
}

}  // namespace
}  // namespace rillmark::testing
