// The play screen as the scene sets it up: which tutorial or notice a level
// opens with, and which of its sounds play under which switch.
#include "core/soil.h"
#include "screens_fixture.h"

namespace rillmark::testing {
namespace {

class PlayScreen : public ScreensTest {
 protected:
  GameScript* g() { return GameScript::instance; }
  void play(int section, int level) {
    LevelScript::sectionID = section;
    GameScript::selectedLevel = level;
    open("PlayScene");
    step(1);  // past the tutorial's popup
  }
};

TEST_F(PlayScreen, EachLevelOpensWithItsOwnTutorialOrNoticeOrNone) {
  struct Case {
    int section, level;
    const char* tutorial;  // the tutorial shown, or null
    const char* notice;    // the notice's text, or null
  } cases[] = {
      {4, 0, "Level4-1Tutorial", nullptr}, {3, 0, "Level3-1Tutorial", nullptr},
      {1, 18, "Level1-19Tutorial", nullptr}, {1, 11, nullptr, "You have limited rotations"},
      {1, 16, nullptr, "You have limited times"}, {1, 0, nullptr, nullptr},
      {2, 0, nullptr, nullptr}, {2, 18, nullptr, nullptr},
      {3, 18, nullptr, nullptr}, {4, 11, nullptr, nullptr},
      {2, 16, nullptr, nullptr}, {3, 1, nullptr, nullptr},
  };
  const char* names[] = {"Level1-19Tutorial", "Level3-1Tutorial", "Level4-1Tutorial"};
  for (const Case& c : cases) {
    play(c.section, c.level);
    const std::string where = "section " + std::to_string(c.section) + " level " + std::to_string(c.level + 1);
    EXPECT_EQ(g()->dialogTutorial->activeSelf(), c.tutorial != nullptr) << where;
    for (const char* name : names) {
      GameObject* body = g()->dialogTutorial->findDeep(name);
      ASSERT_NE(body, nullptr) << name;
      EXPECT_EQ(body->activeInHierarchy(), c.tutorial && std::string(c.tutorial) == name) << where << ": " << name;
    }
    EXPECT_EQ(g()->dialogNewFunction->activeSelf(), c.notice != nullptr) << where;
    if (c.notice) {
      EXPECT_EQ(g()->textDialogNewFunction->getComponent<Label>()->text, c.notice) << where;
    }
  }
}

// Click, win and game over come from the controller's first three sources in
// that order; click, water and stars follow the effects switch ("MusicState",
// on while absent), the others always play.
TEST_F(PlayScreen, EverySoundPlaysItsClipFromItsSourceUnderItsSwitch) {
  struct Sound {
    const char* name;
    const char* clip;
    bool gated;
    std::function<void(GameScript&)> make;
    std::function<AudioSource*(GameScript&)> from;  // the source that must be playing it, if it is not a one-shot
  };
  auto nth = [](GameScript& g, size_t i) { return g.gameObject()->getComponents<AudioSource>().at(i); };
  const Sound sounds[] = {
      {"click", "click", true, [](GameScript& g) { g.playClickSound(); }, nullptr},
      {"win", "win", false, [](GameScript& g) { g.playWinSound(); }, [&](GameScript& g) { return nth(g, 1); }},
      {"game over", "game-over", false, [](GameScript& g) { g.playGameOverSound(); },
       [&](GameScript& g) { return nth(g, 2); }},
      {"water", "water-flow", true, [](GameScript& g) { g.play_water_flow_sound(); },
       [](GameScript& g) { return g.water_flow; }},
      {"star", "star", true, [](GameScript& g) { g.play_star_sound(g.water_flow); }, nullptr},
      {"tile turn", "tile-turn", false,
       [](GameScript& g) {
         for (GameObject* t : g.soilList)
           if (t && t->activeInHierarchy() && t->name.find("fountain") == std::string::npos) {
             t->getComponent<Soil>()->rotate();
             return;
           }
       },
       nullptr},
  };
  play(1, 2);
  EXPECT_EQ(nth(*g(), 0)->clip, "click");
  for (int stored : {-1, 0, 1}) {  // -1: the key is absent
    for (const Sound& s : sounds) {
      Prefs::deleteAll();
      Prefs::setInt("tutorial", 1);
      if (stored >= 0) Prefs::setInt("MusicState", stored);
      play(1, 2);
      const int before = plays(s.clip);
      s.make(*g());
      engine.runFrames(1);
      const bool wanted = !s.gated || stored != 0;
      EXPECT_EQ(plays(s.clip), before + (wanted ? 1 : 0)) << s.name << " with MusicState " << stored;
      if (s.from && wanted) {
        AudioSource* src = s.from(*g());
        EXPECT_EQ(src->clip, s.clip) << s.name;
        EXPECT_TRUE(src->isPlaying()) << s.name;
      }
    }
  }
}

}  // namespace
}  // namespace rillmark::testing
