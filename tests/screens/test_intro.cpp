// The intro story on its scene, stepped through its timeline.
#include "screens_fixture.h"
#include "screens/intro_control.h"
#include "screens/screen_parts.h"

namespace rillmark::testing {
namespace {

class Intro : public ScreensTest {
 protected:
  IntroControl* intro = nullptr;
  void SetUp() override {
    ScreensTest::SetUp();
    open("IntroScene");
    intro = component<IntroControl>("IntroControl");
    ASSERT_NE(intro, nullptr);
  }
  // The page shown, -1 for none, -2 for more than one.
  int page() {
    int shown = -1;
    for (size_t i = 0; i < intro->textArray.size(); ++i)
      if (intro->textArray[i]->activeSelf()) shown = shown == -1 ? int(i) : -2;
    return shown;
  }
  bool panelOpen() { return find("Canvas/otext/body")->activeSelf(); }
  PositionTween* movement(size_t i) { return intro->nhanvat->getComponents<PositionTween>()[i]; }
  int effectsShown() {
    int n = 0;
    for (GameObject* e : intro->hieuungArray) n += e->activeSelf();
    return n;
  }
  std::string frame(GameObject* o) { return o->getComponent<SpriteAtlas>()->frame; }
};

TEST_F(Intro, PagesTurnEveryEightSecondsThenTheGardenerWalks) {
  EXPECT_EQ(page(), 0);
  EXPECT_TRUE(panelOpen());
  step(7.9);
  EXPECT_EQ(page(), 0);
  step(0.2);
  EXPECT_EQ(page(), 1);
  step(8);
  EXPECT_EQ(page(), 2);
  EXPECT_FALSE(movement(0)->enabled());
  step(8);
  EXPECT_FALSE(panelOpen());
  EXPECT_TRUE(movement(0)->enabled());
  EXPECT_FALSE(movement(1)->enabled());
  // The end of the walk opens the panel on the last page.
  step(movement(0)->duration + 0.1);
  EXPECT_TRUE(panelOpen());
  EXPECT_EQ(page(), 3);
  step(7.6);
  EXPECT_TRUE(panelOpen());
  step(0.5);
  EXPECT_FALSE(panelOpen());
  EXPECT_TRUE(movement(1)->enabled());
  EXPECT_FALSE(movement(2)->enabled());
}

TEST_F(Intro, TurningThePageEarlyRestartsTheWait) {
  step(10);
  ASSERT_EQ(page(), 1);
  intro->NextText();
  EXPECT_EQ(page(), 2);
  step(7.9);
  EXPECT_TRUE(panelOpen());
  step(0.2);
  EXPECT_FALSE(panelOpen());
  EXPECT_TRUE(movement(0)->enabled());
}

// A tap on the last page must not leave the automatic turn pending, or the
// gardener's second walk and the burst after it would run again.
TEST_F(Intro, ATapOnTheLastPageEndsItOnce) {
  step(30);
  ASSERT_EQ(page(), 3);
  click("Canvas/otext/body");
  EXPECT_FALSE(panelOpen());
  EXPECT_TRUE(movement(1)->enabled());
  // The automatic turn was due 8 s after the last page opened (about 34.4 s);
  // had it run, the walk's end would have started the burst again by now.
  step(4.5);
  ASSERT_EQ(engine.scenes().activeName(), "IntroScene");
  EXPECT_FALSE(movement(1)->enabled());
  EXPECT_FALSE(intro->isInvoking("AnimHieuUng")) << "the burst started again";
}

TEST_F(Intro, SmokeFramesLoopFromTheSecondFrame) {
  std::vector<std::string> small, big;
  step(0.1);  // half a period off the calls
  for (int i = 0; i < 5; ++i) {
    step(0.2);
    small.push_back(frame(intro->khoinho));
    big.push_back(frame(intro->khoito));
  }
  EXPECT_EQ(small, (std::vector<std::string>{"khoi2", "khoi3", "khoi1", "khoi2", "khoi3"}));
  EXPECT_EQ(big, (std::vector<std::string>{"khoito2", "khoito1", "khoito2", "khoito1", "khoito2"}));
  EXPECT_EQ(intro->khoinho->getComponent<Image>()->sprite, "smoke-3");
}

TEST_F(Intro, EffectThenWaterThenTheCoverTwoSecondsAfterTheLastFrame) {
  intro->FloatNhanVat();
  EXPECT_TRUE(movement(2)->enabled());
  step(0.1);
  EXPECT_EQ(effectsShown(), 0);
  for (int k = 1; k <= 8; ++k) {
    step(0.2);
    EXPECT_EQ(effectsShown(), k);
  }
  EXPECT_TRUE(intro->hieuung->activeSelf());
  step(0.2);
  EXPECT_FALSE(intro->hieuung->activeSelf());
  EXPECT_EQ(intro->water->getComponent<Image>()->sprite, "");
  for (int k = 1; k <= 8; ++k) {
    step(0.2);
    EXPECT_EQ(frame(intro->water), "n" + std::to_string(k));
  }
  step(0.2);  // the water stops here
  EXPECT_EQ(intro->water->getComponent<Image>()->sprite, "water-4");
  step(1.8);
  EXPECT_FALSE(intro->changeScene->activeSelf());
  EXPECT_EQ(frame(intro->water), "n8");
  step(0.2);
  EXPECT_TRUE(intro->changeScene->activeSelf());
  // The cover's animation ends the intro: recorded, then the level select.
  EXPECT_EQ(Prefs::getInt("intro", 0), 0);
  step(1.2);
  EXPECT_EQ(Prefs::getInt("intro", 0), 1);
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  EXPECT_EQ(engine.scenes().activeName(), "LevelScene");
}

TEST_F(Intro, TheWholeStoryEndsInTheLevelSelect) {
  step(60);
  EXPECT_EQ(engine.scenes().activeName(), "LevelScene");
  EXPECT_EQ(Prefs::getInt("intro", 0), 1);
}

TEST_F(Intro, SkipRecordsTheIntroAndLeaves) {
  step(3);
  click("Canvas/skip");
  EXPECT_EQ(Prefs::getInt("intro", 0), 1);
  engine.runFrames(1);
  EXPECT_EQ(engine.scenes().activeName(), "LevelScene");
}

TEST_F(Intro, ASecondLastPageShowsNoPage) {
  step(30);
  ASSERT_EQ(page(), 3);
  intro->showLastText();
  EXPECT_EQ(page(), -1);
}

}  // namespace
}  // namespace rillmark::testing
