// The play screen driven by mouse buttons, a finger and keys, as a player drives it.
#include "app/play_controls.h"
#include "app/play_scene.h"
#include "core/soil.h"
#include "platform/input.h"
#include "screens/button_focus.h"
#include "widgets/ui_scale_animation.h"
#include "screens_fixture.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// Level 1 of section 1: cells 12 and 17 each want one forward tap.
class PlayControlsTest : public ScreensTest {
 protected:
  virtual int level() const { return 0; }
  void SetUp() override {
    ScreensTest::SetUp();
    Prefs::setInt("tutorial", 1);
    Prefs::setInt("sectionID", 1);
    LevelSelection::sectionID = 1;
    GameScript::selectedLevel = level();
    open("PlayScene");
    step(0.3);
  }
  Input& in() { return engine.input(); }
  GameScript& game() { return *GameScript::instance; }
  Soil& soil(int cell) { return *game().soilAt(cell); }
  app::PlayControls& controls() { return *find("PlayControls")->getComponent<app::PlayControls>(); }

  void button(int b, int cell, double settle = 1.1) {
    in().moveMouse(app::cellScreenPoint(cell));
    in().setMouseButton(b, true);
    engine.runFrames(1);
    in().setMouseButton(b, false);
    engine.runFrames(1);
    step(settle);
  }
  void longPress(int cell, double hold) {
    const vec2 at = app::cellScreenPoint(cell);
    in().touchDown(0, at, engine.time());
    in().moveMouse(at);  // the desktop's own mouse events for the finger
    in().setMouseButton(0, true);
    step(hold);
    in().touchUp(0, at, engine.time());
    in().setMouseButton(0, false);
    engine.runFrames(1);
    step(1.1);
  }
  void key(KeyCode k, KeyCode held = KeyCode::None) {
    in().setKey(held, true);
    in().setKey(k, true);
    engine.runFrames(1);
    in().setKey(k, false);
    in().setKey(held, false);
    engine.runFrames(1);
  }
};

TEST_F(PlayControlsTest, SecondaryButtonAndLongPressTurnBack) {
  for (int i = 0; i < 4; ++i) button(1, 12);
  EXPECT_EQ(game().tapsMade, 4);
  longPress(12, 0.2);  // too short: an ordinary tap forward on release
  EXPECT_EQ(game().tapsMade, 5);
  longPress(12, 0.5);  // turns back while held; lifting the finger is no tap
  longPress(12, 0.5);
  EXPECT_EQ(game().tapsMade, 7);
  EXPECT_FALSE(GameScript::isComplete);
  button(0, 17);
  // Four back, one forward, two back: one forward in all.
  EXPECT_TRUE(GameScript::isComplete);
  // Eight taps where two would do: two stars, on the panel too.
  EXPECT_EQ(game().fewestTaps, 2);
  EXPECT_EQ(game().stars, 2);
  EXPECT_EQ(component<Image>("Canvas/dialogComplete/star1")->sprite, "star-full");
  EXPECT_EQ(component<Image>("Canvas/dialogComplete/star2")->sprite, "star-empty");
}

TEST_F(PlayControlsTest, AHintIsPaidForShownForAMomentAndRefusedWithoutCoins) {
  click("Canvas/hint");
  EXPECT_EQ(Prefs::getInt("coins"), 0);
  EXPECT_EQ(controls().hintShown, nullptr);
  Prefs::setInt("coins", 450);
  click("Canvas/hint");
  EXPECT_EQ(Prefs::getInt("coins"), 250);
  ASSERT_NE(controls().hintShown, nullptr);
  // It glows on a tile that is wrong: the first one of the two.
  const vec3 at = controls().hintShown->localPosition();
  EXPECT_NEAR(at.x, soil(12).gameObject()->localPosition().x, 0.01);
  EXPECT_NEAR(at.z, soil(12).gameObject()->localPosition().z, 0.01);
  step(3);
  EXPECT_EQ(controls().hintShown, nullptr);
  button(0, 12);
  button(0, 17);
  ASSERT_TRUE(GameScript::isComplete);
  const int earned = Prefs::getInt("coins");
  click("Canvas/hint");  // the button is off once the level is done
  EXPECT_EQ(Prefs::getInt("coins"), earned);
}

TEST_F(PlayControlsTest, ExactlyTheHintsPriceBuysAHint) {
  for (const int coins : {199, 200}) {
    Prefs::setInt("coins", coins);
    click("Canvas/hint");
    EXPECT_EQ(Prefs::getInt("coins"), coins == 200 ? 0 : 199);
    EXPECT_EQ(controls().hintShown != nullptr, coins == 200);
  }
}

TEST_F(PlayControlsTest, ATapOnATurningTileNudgesItAndTheFirstSaysWhereQuickTurnsAre) {
  GameScript::toldQuickTurns = false;
  Label* toast = game().shareNotice->msg->getComponent<Label>();
  toast->text.clear();
  button(0, 12, 0.2);
  button(0, 12, 0.05);  // the turn still runs: lost, but shown
  EXPECT_TRUE(soil(12).nudging());
  EXPECT_NE(toast->text.find("\"Quick turns\""), std::string::npos) << toast->text;
  step(1.2);
  EXPECT_EQ(game().tapsMade, 1);
  EXPECT_FALSE(soil(12).nudging());
  // The next lost tap in this session nudges without a word.
  toast->text.clear();
  button(0, 17, 0.2);
  button(0, 17, 0.05);
  EXPECT_TRUE(soil(17).nudging());
  EXPECT_EQ(toast->text, "");
}

// The refusal's toast lies under the dialogs and goes when one opens; the
// price under the button reads as one.
TEST_F(PlayControlsTest, AToastGivesWayToThePausePanel) {
  EXPECT_EQ(component<Label>("Canvas/hint/price/cost")->text, "Hint 200");
  GameObject* body = find("Canvas/Toast/body");
  key(KeyCode::H);
  step(0.6);
  ASSERT_TRUE(body->activeSelf());
  auto at = [&](const char* name) { return find(std::string("Canvas/") + name)->siblingIndex(); };
  for (const char* dialog : {"dialgoPause", "dialogComplete", "dialogGameOver", "dialogNewFunction", "dialogTutorial"})
    EXPECT_LT(at("Toast"), at(dialog)) << dialog;
  key(KeyCode::Escape);
  EXPECT_TRUE(game().dialgoPause->activeSelf());
  EXPECT_FALSE(body->activeSelf());
}

// "0 / 1 sprout" until the water reaches it.
TEST_F(PlayControlsTest, TheSproutCountFollowsTheWater) {
  auto* count = component<Label>("Canvas/sprouts/count");
  EXPECT_EQ(count->text, "0 / 1 sprout");
  button(0, 12);
  EXPECT_EQ(count->text, "0 / 1 sprout");
  button(0, 17);
  EXPECT_EQ(count->text, "1 / 1 sprout");
}

TEST_F(PlayControlsTest, MiddleButtonPinsAndUnpins) {
  button(2, 17, 0.1);
  EXPECT_TRUE(soil(17).pinned);
  button(0, 17);
  button(1, 17);
  EXPECT_EQ(game().tapsMade, 0);
  button(2, 17, 0.1);
  EXPECT_FALSE(soil(17).pinned);
  button(0, 17);
  EXPECT_EQ(game().tapsMade, 1);
}

// Two fingers on a tile and off again: the first also drives the mouse, as a
// touch screen's does; the second comes down a frame later.
struct TwoFingers {
  double hold;   // seconds both rest
  float spread;  // logical pixels each moves apart meanwhile
  bool pins;
  bool rest = true;  // frames without a finger follow (an idle game may have none)
};

TEST_F(PlayControlsTest, ATwoFingerTapPinsWithoutTurningAndAPinchOrAHoldDoesNot) {
  auto twoFingers = [&](int cell, const TwoFingers& g) {
    const vec2 at = app::cellScreenPoint(cell), a = at - vec2(14, 0), b = at + vec2(14, 0);
    in().touchDown(0, a, engine.time());
    in().moveMouse(a);
    in().setMouseButton(0, true);
    engine.runFrames(1);
    in().touchDown(1, b, engine.time());
    engine.runFrames(1);
    const int frames = std::max(1, int(g.hold * 60));
    for (int i = 1; i <= frames; ++i) {
      const vec2 d(g.spread * float(i) / float(frames), 0);
      in().touchMove(0, a - d, engine.time());
      in().touchMove(1, b + d, engine.time());
      in().moveMouse(a - d);
      engine.runFrames(1);
    }
    const vec2 d(g.spread, 0);
    in().touchUp(1, b + d, engine.time());
    engine.runFrames(1);
    in().touchUp(0, a - d, engine.time());
    in().setMouseButton(0, false);
    engine.runFrames(1);
    if (g.rest) step(1.1);
  };
  const TwoFingers cases[] = {{0.1, 0, true},         {0.1, 0, true}, {0.1, 40, false, false},
                              {0.1, 0, true, false}, {0.1, 0, true}, {0.8, 0, false}};
  bool pinned = false;
  for (const TwoFingers& g : cases) {
    twoFingers(17, g);
    if (g.pins) pinned = !pinned;
    EXPECT_EQ(soil(17).pinned, pinned) << "hold " << g.hold << " spread " << g.spread;
    // Neither finger's own tap nor a long press turned it.
    EXPECT_EQ(game().tapsMade, 0) << "hold " << g.hold << " spread " << g.spread;
  }
  // Pinned by two fingers, a tap leaves it; unpinned, a tap turns it.
  twoFingers(17, {0.1, 0, true});
  ASSERT_TRUE(soil(17).pinned);
  button(0, 17);
  EXPECT_EQ(game().tapsMade, 0);
  twoFingers(17, {0.1, 0, true});
  button(0, 17);
  EXPECT_EQ(game().tapsMade, 1);
}

TEST_F(PlayControlsTest, KeyboardFocusTurnsUndoesAndPauses) {
  EXPECT_FALSE(controls().ringShown());
  key(KeyCode::DownArrow);  // the first press only shows the ring, on the first tile that turns
  ASSERT_TRUE(controls().ringShown());
  EXPECT_EQ(controls().focus, 12);
  key(KeyCode::DownArrow);
  EXPECT_EQ(controls().focus, 17);
  key(KeyCode::DownArrow);  // nothing below: the focus stays
  EXPECT_EQ(controls().focus, 17);
  key(KeyCode::Space, KeyCode::LeftShift);
  step(1.1);
  key(KeyCode::Z, KeyCode::LeftControl);
  step(1.1);
  key(KeyCode::Return);
  step(1.1);
  EXPECT_EQ(game().tapsMade, 3);
  EXPECT_EQ(game().turnHistory.size(), 1u);
  key(KeyCode::Backspace);
  step(1.1);
  EXPECT_TRUE(game().turnHistory.empty());

  key(KeyCode::Escape);
  EXPECT_TRUE(game().dialgoPause->activeSelf());
  key(KeyCode::Space);  // the board does not turn under a panel
  step(1.1);
  EXPECT_EQ(game().tapsMade, 4);
  key(KeyCode::Escape);
  EXPECT_FALSE(game().dialgoPause->activeSelf());
  // With a panel open, Tab and Enter work its buttons.
  key(KeyCode::Escape);
  key(KeyCode::Tab);
  key(KeyCode::Return);
  EXPECT_FALSE(game().dialgoPause->activeSelf());  // "Resume", the panel's first button

  key(KeyCode::UpArrow);
  key(KeyCode::Return);
  step(1.1);
  key(KeyCode::DownArrow);
  key(KeyCode::Space);
  step(1.1);
  EXPECT_TRUE(GameScript::isComplete);
  // Any mouse use hides the ring.
  in().setMouseButton(0, true);
  engine.runFrames(1);
  in().setMouseButton(0, false);
  engine.runFrames(1);
  EXPECT_FALSE(controls().ringShown());
}

// Level 12 of section 1: 29 moves, told by a notice when it opens.
class MoveLimitedLevel : public PlayControlsTest {
 protected:
  int level() const override { return 11; }
};

TEST_F(MoveLimitedLevel, EscAndUndoRestWhileAnotherPanelCoversTheBoard) {
  ASSERT_TRUE(game().dialogNewFunction->activeSelf());
  key(KeyCode::Escape);  // closes the notice; no pause panel slips in for it
  EXPECT_FALSE(game().dialgoPause->activeSelf());
  ASSERT_FALSE(controls().panelOpen());

  button(0, 6);
  key(KeyCode::Escape);
  ASSERT_TRUE(game().dialgoPause->activeSelf());
  key(KeyCode::Backspace);  // the undo button is under the panel too
  step(1.1);
  EXPECT_EQ(game().turnHistory.size(), 1u);
  EXPECT_EQ(GameScript::rotateCount, 28);
  key(KeyCode::Escape);
  key(KeyCode::Backspace);
  step(1.1);
  EXPECT_TRUE(game().turnHistory.empty());
  EXPECT_EQ(GameScript::rotateCount, 27);

  for (int i = 0; i < 40 && !GameScript::isGameOver; ++i) button(0, 6);
  ASSERT_TRUE(game().dialogGameOver->activeSelf());
  key(KeyCode::Escape);  // lost: nothing to pause
  EXPECT_FALSE(game().dialgoPause->activeSelf());
}

// A notice or tutorial whose one button is its close goes on Enter or Esc,
// as that button would take it, and the key does nothing else.
TEST_F(ScreensTest, CardsWithOnlyACloseButtonCloseOnEnterAndEsc) {
  const struct {
    int level;
    KeyCode key;
    const char* card;
  } cases[] = {{7, KeyCode::Return, "Level1-8Tutorial"},  {7, KeyCode::Escape, "Level1-8Tutorial"},
               {18, KeyCode::Return, "Level1-19Tutorial"}, {18, KeyCode::Escape, "Level1-19Tutorial"},
               {11, KeyCode::Return, nullptr},            {16, KeyCode::Escape, nullptr}};
  Prefs::setInt("tutorial", 1);
  LevelSelection::sectionID = 1;
  for (const auto& c : cases) {
    GameScript::selectedLevel = c.level;
    open("PlayScene");
    step(0.6);
    GameScript& g = *GameScript::instance;
    GameObject* card = c.card ? g.dialogTutorial : g.dialogNewFunction;
    ASSERT_TRUE(card->activeSelf()) << c.level;
    if (c.card) {
      EXPECT_TRUE(card->findDeep(c.card)->activeInHierarchy()) << c.level;
    }
    const int clicks = plays("click");
    engine.input().setKey(c.key, true);
    engine.runFrames(1);
    engine.input().setKey(c.key, false);
    engine.runFrames(1);
    EXPECT_FALSE(card->activeSelf()) << c.level;
    EXPECT_EQ(plays("click"), clicks + 1) << c.level;  // the button's own click
    EXPECT_FALSE(g.dialgoPause->activeSelf()) << c.level;
    step(1.2);
    EXPECT_EQ(g.tapsMade, 0) << c.level;  // Enter turned no tile
  }
  // The timed level's countdown starts as the OK button would start it.
  EXPECT_EQ(GameScript::timeRequire, GameScript::instance->getTime(16) - 1);
}

// Tab, Enter and Esc on the screens around the puzzle.
using ButtonKeys = ScreensTest;

TEST_F(ButtonKeys, TabSkipsTheSectionCardsOffTheScreen) {
  open("SectionScene");
  step(0.5);
  auto& keys = *find("ButtonFocus")->getComponent<ButtonFocus>();
  auto cards = [&] {
    std::vector<std::string> names;
    for (Button* b : keys.reachable())
      if (b->gameObject()->name.rfind("section", 0) == 0) names.push_back(b->gameObject()->name);
    return names;
  };
  EXPECT_EQ(cards(), std::vector<std::string>{"section1"});
  click("Canvas/next");
  step(1);
  EXPECT_EQ(cards(), std::vector<std::string>{"section2"});
}

TEST_F(ButtonKeys, TabWalksTheReachableButtonsEnterPressesEscLeaves) {
  auto press = [&](KeyCode k, bool shift = false) {
    engine.input().setKey(KeyCode::LeftShift, shift);
    engine.input().setKey(k, true);
    engine.runFrames(1);
    engine.input().setKey(k, false);
    engine.input().setKey(KeyCode::LeftShift, false);
    engine.runFrames(1);
  };
  open("MenuScene");
  step(0.5);
  auto& keys = *find("ButtonFocus")->getComponent<ButtonFocus>();
  const auto menu = keys.reachable();
  ASSERT_GE(menu.size(), 4u);
  press(KeyCode::Tab);  // shows the frame on the first button
  EXPECT_TRUE(keys.frameShown());
  EXPECT_EQ(keys.focused, menu.front());
  press(KeyCode::Tab, true);  // Shift+Tab wraps round to the last
  EXPECT_EQ(keys.focused, menu.back());
  // Walk to the settings button and press it.
  while (keys.focused->gameObject()->name != "settings") press(KeyCode::Tab);
  press(KeyCode::Return);
  ASSERT_TRUE(find("Canvas/setting_panel")->activeSelf());
  step(0.5);
  // Under the open panel only the panel's own buttons can be reached.
  for (Button* b : keys.reachable()) EXPECT_TRUE(b->gameObject()->isChildOf(find("Canvas/setting_panel")));
  EXPECT_FALSE(keys.reachable().empty());
  press(KeyCode::Escape);
  EXPECT_FALSE(find("Canvas/setting_panel")->activeSelf());
  // The mouse hides the frame.
  engine.input().moveMouse({10, 10});
  engine.runFrames(1);
  EXPECT_FALSE(keys.frameShown());

  open("LevelScene");
  step(1);
  press(KeyCode::Escape);
  step(0.5);
  EXPECT_EQ(engine.scenes().activeName(), "SectionScene");
}

}  // namespace
