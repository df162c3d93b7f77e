// Where the screens put things: nothing covers what the player must see.
#include <algorithm>

#include "core/map_handler.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
#include "platform/render.h"
#include "platform/ui_events.h"
#include "presentation/coins.h"
#include "screens/dummy_level_generator.h"
#include "screens/menu_script.h"
#include "screens_fixture.h"
#include "tests/screen_box.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::testing {
namespace {

class Layout : public ScreensTest {
 protected:
  // The screen box of a world picture lying in the x-z plane, `size` in its own units.
  Box worldBox(const GameObject* o, vec2 size) {
    Camera* cam = Camera::main(engine);
    const vec3 s = o->lossyScale();
    Box b;
    for (vec2 k : {vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, 1)}) {
      const vec3 w = o->position() + vec3(k.x * size.x / 2 * s.x, 0, k.y * size.y / 2 * s.z);
      b.add(vec2(*cam->worldToScreen(w, kScreenSize)));
    }
    return b;
  }
  Box tileBox(const GameObject* tile) { return worldBox(tile, {kTileWidth, kTileHeight}); }
};

TEST_F(Layout, EveryLevelsBoardLiesBetweenTheMovesPlateAndTheButtonRow) {
  for (int level = 0; level < 30; ++level) {
    LevelScript::sectionID = 1;
    GameScript::selectedLevel = level;
    open("PlayScene");
    step(0.2);
    const Box plate = uiBox(find("Canvas/limit")), banner = uiBox(find("Canvas/banner"));
    const Box row = uiBox(find("Canvas/gameplay_panel/pause"));
    const Box tutorial = uiBox(find("Canvas/tutorial_panel/panel"));
    int shown = 0;
    for (GameObject* t : GameScript::instance->soilList) {
      if (!t || !t->activeInHierarchy()) continue;
      ++shown;
      const Box b = tileBox(t);
      EXPECT_GE(b.y0, plate.y1) << "level " << level + 1 << ": tile " << b << " under the plate " << plate;
      EXPECT_GE(b.y0, banner.y1) << "level " << level + 1;
      EXPECT_LE(b.y1, row.y0) << "level " << level + 1 << ": tile " << b << " under the buttons " << row;
      EXPECT_LE(b.y1, tutorial.y0) << "level " << level + 1 << ": tile " << b << " under the tutorial panel";
      EXPECT_TRUE(b.inside({0, 0, kScreenSize.x, kScreenSize.y})) << "level " << level + 1 << " " << b;
    }
    EXPECT_GT(shown, 0) << "level " << level + 1;
    EXPECT_FALSE(plate.overlaps(banner)) << plate << banner;
  }
}

class CompletePanel : public Layout {
 protected:
  GameObject* dialog = nullptr;
  // Plays a one-tap level to its end: the fountain at 17 faces the sprout
  // at 12, which needs one turn.
  void SetUp() override {
    Layout::SetUp();
    std::string cells;
    for (int i = 0; i < 35; ++i)
      cells += std::string(i ? ", " : "") + "{\"soilID\": " + (i == 17 || i == 12 ? "1" : "0") +
               ", \"rotation\": " + (i == 12 ? "2" : "0") + ", \"isEnd\": " + (i == 12 ? "true" : "false") +
               ", \"hasWater\": " + (i == 17 ? "true" : "false") +
               ", \"hasPurifier\": false, \"hasPolution\": false, \"purifierID\": 0, \"polutionID\": 0}";
    writeData("lv1_1.txt", "{\"soilList\": [" + cells + "]}");
    Prefs::setInt("tutorial", 1);
    Prefs::setInt("coins", 900);
    LevelScript::sectionID = 1;
    open("PlayScene");
    step(0.3);
    GameScript::instance->soilList[12]->getComponent<Soil>()->rotate();
    step(4.5);  // the turn, the panel's 2 s, the stars' pops
    dialog = GameScript::instance->dialogComplete;
    ASSERT_TRUE(dialog->activeSelf());
  }
  GameObject* part(const std::string& path) { return dialog->find(path); }
  // Visible parts straight under the panel, by their top edge.
  std::vector<Box> shownParts() {
    std::vector<Box> out;
    for (size_t i = 0; i < dialog->childCount(); ++i) {
      GameObject* c = dialog->child(i);
      // The title stands on the ribbon: the ribbon is its backing, not a part.
      if (!c->activeSelf() || c->name == "dim" || c->name == "panel" || c->name == "ribbon") continue;
      if (auto* l = c->getComponent<Label>(); l && l->text.empty()) continue;
      Box b;
      c->visit([&](GameObject& o) {
        if (!o.activeInHierarchy() || (!o.getComponent<Image>() && !o.getComponent<Label>())) return;
        if (auto* l = o.getComponent<Label>(); l && (l->text.empty() || l->size.x <= 1)) return;
        const Box ob = uiBox(&o);
        b.add({ob.x0, ob.y0});
        b.add({ob.x1, ob.y1});
      });
      if (b.x0 <= b.x1) out.push_back(b);
    }
    std::sort(out.begin(), out.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0; });
    return out;
  }
  // The largest vertical band inside the panel that no part covers.
  float largestGap() {
    const Box panel = uiBox(part("panel"));
    float covered = panel.y0, gap = 0;
    for (const Box& b : shownParts()) {
      if (b.y0 > covered) gap = std::max(gap, b.y0 - covered);
      covered = std::max(covered, b.y1);
    }
    return std::max(gap, panel.y1 - covered);
  }
};

TEST_F(CompletePanel, TheNeedleRunsUnderThePreviewAndPicksTheZoneItPointsAt) {
  GameObject* pointer = part("coins_doubler_object/bar/track/pointer");
  auto* slide = pointer->getComponent<PositionTween>();
  slide->setEnabled(false);
  const Box preview = uiBox(part("coins_doubler_object/preview"));
  const Box bar = uiBox(part("coins_doubler_object/bar/track/bar"));
  const char* factors[] = {"x2", "x3", "x4", "x5", "x3"};
  const int times[] = {2, 3, 4, 5, 3};
  const int coins = Prefs::getInt("coins", 0);
  for (int i = 0; i < 5; ++i) {
    // The needle over the middle of each label selects that label's factor.
    const Box label = uiBox(part(std::string("coins_doubler_object/bar/track/f") + factors[i]));
    const float mid = (label.x0 + label.x1) / 2;
    EXPECT_TRUE(label.inside(bar)) << factors[i];
    pointer->setLocalPosition({mid - kScreenSize.x / 2, pointer->localPosition().y, 0});
    step(0.05);
    const Box needle = uiBox(pointer->child(0));
    EXPECT_FALSE(needle.overlaps(preview)) << "needle " << needle << " over the preview " << preview;
    EXPECT_LT(needle.y0, bar.y0) << "the needle stands above the bar";
    EXPECT_GT(needle.y1, bar.y0) << "and points into it";
    EXPECT_EQ(part("coins_doubler_object/preview")->getComponent<Label>()->text, coinText(coins * times[i]))
        << factors[i];
  }
  // Both ends of the needle's run are still over the bar's end zones.
  for (float x : {slide->from.x, slide->to.x}) {
    pointer->setLocalPosition({x, pointer->localPosition().y, 0});
    const Box needle = uiBox(pointer->child(0));
    EXPECT_FALSE(needle.overlaps(preview)) << x;
    // Its tip, in the middle, stays over the coloured strip inside the bar's rim.
    EXPECT_GT((needle.x0 + needle.x1) / 2, bar.x0 + 20) << x;
    EXPECT_LT((needle.x0 + needle.x1) / 2, bar.x1 - 20) << x;
  }
}

TEST_F(CompletePanel, ClosesUpAroundTheNextButtonOnceTheCoinsHaveLanded) {
  const float before = largestGap();
  EXPECT_LT(before, 40) << "the multiplier's panel has a hole";
  const Box tall = uiBox(part("panel"));
  GameScript::instance->claim_multiplier();
  step(3);
  ASSERT_TRUE(GameScript::instance->next_btn->activeSelf());
  ASSERT_FALSE(GameScript::instance->coins_doubler_object->activeSelf());
  EXPECT_LT(largestGap(), 40) << "an empty band where the multiplier was";
  const Box shortPanel = uiBox(part("panel"));
  EXPECT_LT(shortPanel.y1 - shortPanel.y0, tall.y1 - tall.y0 - 100);
  // Every part that is left still sits on the panel, none on another.
  const auto parts = shownParts();
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_TRUE(parts[i].inside(shortPanel, 60)) << parts[i];  // the ribbon may stand out a little
    if (i + 1 < parts.size() && parts[i].x1 > parts[i + 1].x0 && parts[i + 1].x1 > parts[i].x0) {
      EXPECT_LE(parts[i].y1, parts[i + 1].y0 + 12) << parts[i] << " over " << parts[i + 1];
    }
  }
  // The display shows the multiplied total.
  EXPECT_EQ(part("Credentials/coins")->getComponent<Label>()->text, coinText(Prefs::getInt("coins", 0)));
}

TEST_F(Layout, TheTutorialsDimmerCoversTheScreenFromItsFirstFrameWhileOnlyThePanelGrows) {
  open("PlayScene");
  GameScript* g = GameScript::instance;
  g->openTutorial("Level3-1Tutorial");
  engine.runFrames(1);
  GameObject* dim = g->dialogTutorial->find("dim");
  ASSERT_NE(dim, nullptr);
  ASSERT_TRUE(dim->activeInHierarchy());
  EXPECT_TRUE(Box({0, 0, kScreenSize.x, kScreenSize.y}).inside(uiBox(dim))) << uiBox(dim);
  GameObject* body = g->dialogTutorial->findDeep("Level3-1Tutorial");
  const Box first = uiBox(body->find("picture"));
  EXPECT_LT(first.x1 - first.x0, 10) << "the panel pops open rather than showing at once";
  step(1);
  EXPECT_TRUE(Box({0, 0, kScreenSize.x, kScreenSize.y}).inside(uiBox(dim)));
  EXPECT_GT(uiBox(body->find("picture")).x1 - uiBox(body->find("picture")).x0, 250);
  // Closing takes the dimmer away with the panel: the board takes taps again.
  g->closeTutorial();
  engine.runFrames(1);
  EXPECT_FALSE(dim->activeInHierarchy());
  EXPECT_FALSE(engine.ui().isPointerOverUI({270, 480}));
}

TEST_F(Layout, TheSettingsPanelHidesTheMenuBehindItWhole) {
  open("MenuScene");
  step(0.5);
  GameObject* panelObj = find("Canvas/setting_panel");
  component<MenuScript>("MenuScript")->setting_panel_on();
  step(0.1);
  Box panel = uiBox(panelObj->find("panel"));
  const Box ribbon = uiBox(panelObj->find("ribbon"));
  // What is drawn on the menu's canvas outside the panel is either wholly
  // under it or clear of it: no edge peeks out from beneath.
  find("Canvas")->visit([&](GameObject& o) {
    if (!o.activeInHierarchy() || o.isChildOf(panelObj) || &o == panelObj) return;
    if (!o.getComponent<Image>() && !o.getComponent<Label>()) return;
    const Box b = uiBox(&o);
    if (!b.overlaps(panel)) return;
    EXPECT_TRUE(b.inside(panel)) << o.name << " " << b << " peeks out of " << panel;
  });
  // The preview's frame is covered by the panel and its ribbon together.
  const Box frame = worldBox(find("PreviewFrame"), find("PreviewFrame")->getComponent<Image>()->size);
  EXPECT_GE(frame.y0, ribbon.y0) << frame << ribbon;
  EXPECT_LE(frame.y1, panel.y1) << frame << panel;
  EXPECT_GE(frame.x0, panel.x0);
  EXPECT_LE(frame.x1, panel.x1);
}

TEST_F(Layout, ThePreviewFitsEveryLevelIntoItsFrameWithoutShrinkingSmallOnes) {
  for (int level = 0; level < 30; ++level) {
    Prefs::setInt("Levels", level);
    open("MenuScene");
    step(0.3);
    const Box frame = worldBox(find("PreviewFrame"), find("PreviewFrame")->getComponent<Image>()->size);
    // The frame's wooden border is about 20 pixels wide.
    const Box inner{frame.x0 + 20, frame.y0 + 20, frame.x1 - 20, frame.y1 - 20};
    Box tiles;
    float tileWidth = 0;
    GameObject* board = find("PreviewBoard");
    for (size_t k = 0; k < board->childCount(); ++k) {
      GameObject* t = board->child(k);
      if (!t->activeSelf()) continue;
      const Box b = tileBox(t);
      EXPECT_TRUE(b.inside(inner)) << "level " << level + 1 << ": " << b << " outside " << inner;
      tiles.add({b.x0, b.y0});
      tiles.add({b.x1, b.y1});
      tileWidth = b.x1 - b.x0;
    }
    ASSERT_GT(tileWidth, 0) << "level " << level + 1;
    // Centred, and either filling the frame on one side or shown large.
    EXPECT_NEAR((tiles.x0 + tiles.x1) / 2, (inner.x0 + inner.x1) / 2, 2) << "level " << level + 1;
    EXPECT_NEAR((tiles.y0 + tiles.y1) / 2, (inner.y0 + inner.y1) / 2, 2) << "level " << level + 1;
    const bool fills = tiles.x1 - tiles.x0 > 0.9f * (inner.x1 - inner.x0) ||
                       tiles.y1 - tiles.y0 > 0.9f * (inner.y1 - inner.y0);
    EXPECT_TRUE(fills || tileWidth >= 90) << "level " << level + 1 << ": tiles " << tiles << " in " << inner;
  }
}

}  // namespace
}  // namespace rillmark::testing

namespace rillmark::testing {
namespace {

// Claim stops the needle where it stands, and only the needle; the display
// shows the earned total until the last coin lands, then the multiplied one.
TEST_F(CompletePanel, ClaimStopsTheNeedleAndTheDisplayCatchesUpWhenTheCoinsLand) {
  GameObject* pointer = part("coins_doubler_object/bar/track/pointer");
  Label* shown = part("Credentials/coins")->getComponent<Label>();
  Label* preview = part("coins_doubler_object/preview")->getComponent<Label>();
  const int earned = Prefs::getInt("coins", 0);
  EXPECT_EQ(shown->text, coinText(earned));
  const float before = pointer->localPosition().x;
  step(0.1);
  ASSERT_NE(pointer->localPosition().x, before) << "the needle sweeps while the panel waits";
  GameScript::instance->claim_multiplier();
  const float stopped = pointer->localPosition().x;
  const std::string claimed = preview->text;
  step(0.5);
  EXPECT_EQ(pointer->localPosition().x, stopped);
  EXPECT_FALSE(pointer->getComponent<PositionTween>()->enabled());
  EXPECT_TRUE(pointer->getComponent<MultiplierSweep>()->enabled());
  EXPECT_EQ(preview->text, claimed) << "the preview keeps the claimed total";
  for (const char* star : {"star0", "star1", "star2"})
    EXPECT_TRUE(part(star)->getComponent<UIScaleAnimation>()->enabled()) << star;
  EXPECT_TRUE(part("coins_doubler_object/claim")->activeInHierarchy()) << "the button stays until the coins land";
  EXPECT_EQ(shown->text, coinText(earned)) << "the display waits for the coins";
  step(3);
  ASSERT_TRUE(GameScript::instance->next_btn->activeSelf());
  EXPECT_GT(Prefs::getInt("coins", 0), earned);
  EXPECT_EQ(shown->text, coinText(Prefs::getInt("coins", 0)));
  EXPECT_EQ(claimed, coinText(Prefs::getInt("coins", 0)));
}

}  // namespace
}  // namespace rillmark::testing
