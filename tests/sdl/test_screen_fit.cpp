// Texts and labels of the real screens, measured with the game's font and
// drawn through the SDL backend: they fit the pictures they belong to.
#include <gtest/gtest.h>

#include "app/game_scenes.h"
#include "app/garden_parts.h"
#include "core/game_script.h"
#include "frame_check.h"
#include "game_screens.h"
#include "platform/files.h"
#include "platform/scenes.h"
#include "platform/sdl/sdl_text.h"
#include "presentation/coins.h"
#include "presentation/environment.h"
#include "screens/level_script.h"
#include "tests/screen_box.h"

namespace rillmark::test {
namespace {

using testing::Box;
using testing::uiBox;

// A label's text as the renderer sets it on a 540 x 960 window, centred on
// the label: wrapped at the label's width (the picture is then that wide), or
// on one line at its natural width.
class Measure {
 public:
  Measure()
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)),
        texts_(std::make_unique<sdl::TextCache>(renderer_, std::string(RILLMARK_CONTENT_DIR) + "/fonts", nullptr)) {}
  ~Measure() {
    texts_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // The text's drawn box on screen; empty when nothing would be drawn.
  std::optional<Box> text(const Label& l, const std::string& text, bool wrapped = true) {
    const auto* img = texts_->get(text, int(std::lround(l.fontSize)), l.color, l.outline, l.bold,
                                  wrapped ? int(std::lround(l.size.x)) : 0, l.align);
    if (!img) return std::nullopt;
    const Box at = uiBox(l.gameObject());
    const float cx = (at.x0 + at.x1) / 2, cy = (at.y0 + at.y1) / 2;
    float x0 = cx - img->width / 2.0f;
    if (l.align == TextAlign::Left) x0 = at.x0;
    if (l.align == TextAlign::Right) x0 = at.x1 - img->width;
    return Box{x0, cy - img->height / 2.0f, x0 + img->width, cy + img->height / 2.0f};
  }
  std::optional<Box> text(const Label& l) { return text(l, l.text); }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::unique_ptr<sdl::TextCache> texts_;
};

struct ScreenFit : GameScreensTest {
  Measure measure;
  void open(const std::string& scene) {
    ASSERT_TRUE(engine.scenes().loadNow(scene));
    engine.runFrames(20);
  }
  GameObject* find(const std::string& path) {
    const auto slash = path.find('/');
    GameObject* top = engine.findObject(path.substr(0, slash));
    return top && slash != std::string::npos ? top->find(path.substr(slash + 1)) : top;
  }
};

TEST_F(ScreenFit, EveryTutorialTextSitsBetweenItsPictureAndItsButton) {
  open("PlayScene");
  GameObject* tut = GameScript::instance->dialogTutorial;
  tut->setActive(true);
  GameObject* card = tut->find("card");
  ASSERT_NE(card, nullptr);
  card->setLocalScale(vec3(1));
  const Box button = uiBox(card->find("close")), panel = uiBox(card->find("panel"));
  for (const char* name : {"Level1-19Tutorial", "Level3-1Tutorial", "Level4-1Tutorial"}) {
    GameObject* body = card->find(name);
    ASSERT_NE(body, nullptr) << name;
    auto text = measure.text(*body->find("text")->getComponent<Label>());
    ASSERT_TRUE(text) << "no font";
    const Box picture = uiBox(body->find("picture"));
    EXPECT_GE(text->y0, picture.y1) << name << ": text " << *text << " under the picture " << picture;
    EXPECT_LE(text->y1, button.y0 - 12) << name << ": text " << *text << " on the button " << button;
    EXPECT_GE(text->x0, panel.x0 + 24) << name;
    EXPECT_LE(text->x1, panel.x1 - 24) << name;
  }
  // The first run's hint panel: its two lines clear of the hand and the frame.
  GameObject* hint = find("Canvas/tutorial_panel");
  hint->setActive(true);
  auto text = measure.text(*hint->find("text")->getComponent<Label>());
  ASSERT_TRUE(text);
  const Box hand = uiBox(hint->find("hand")), frame = uiBox(hint->find("panel"));
  EXPECT_GE(text->x0, hand.x1) << *text << " on the hand " << hand;
  EXPECT_LE(text->x1, frame.x1 - 20) << *text << " on the frame " << frame;
  EXPECT_GE(text->y0, frame.y0 + 12) << *text << frame;
  EXPECT_LE(text->y1, frame.y1 - 12) << *text << frame;
}

TEST_F(ScreenFit, CoinDisplaysHoldEveryTotalOnOneLineInsideTheirPlate) {
  const int totals[] = {0, 7, 999, 12'345, 99'999, 100'000, 888'888, 1'000'000, 14'750'000, 99'999'999,
                        999'999'999, 1'999'999'999, 2'147'483'647};
  struct Display {
    const char* scene;
    const char* path;
  } displays[] = {{"MenuScene", "Canvas/Wallet"},
                  {"PlayScene", "Canvas/dialogComplete/Credentials"},
                  {"GardenScene", "GardenCanvas/fountainSupply"}};
  for (const Display& d : displays) {
    open(d.scene);
    GameObject* group = find(d.path);
    ASSERT_NE(group, nullptr) << d.path;
    Label* label = nullptr;
    Box plate, icon{0, 0, -1e9f, 0};
    for (size_t i = 0; i < group->childCount(); ++i) {
      GameObject* c = group->child(i);
      if (c->name == "plate") plate = uiBox(c);
      else if (c->getComponent<Image>()) icon = uiBox(c);
      else if (auto* l = c->getComponent<Label>(); l && l->size.x > 1 && c->name != "caption") label = l;
    }
    ASSERT_NE(label, nullptr) << d.path;
    const Box box = uiBox(label->gameObject());
    EXPECT_GE(box.x0, icon.x1 - 2) << d.path << ": the number's box runs under the icon";
    EXPECT_LE(box.x1, plate.x1 - 12) << d.path;
    // The total reaches the label the way each screen sets it.
    auto* creds = group->getComponent<Credentials>();
    auto* hud = engine.findObject("GardenCanvas") ? engine.findObject("GardenCanvas")->getComponent<app::garden::GardenHud>()
                                                  : nullptr;
    ASSERT_TRUE(creds || hud) << d.path;
    for (int total : totals) {
      if (creds) {
        creds->_coins(total);
        EXPECT_EQ(creds->_coins(), total);
      } else {
        hud->filler->coins = total;
        hud->refresh();
      }
      auto line = measure.text(*label, label->text, false);
      ASSERT_TRUE(line) << "no font";
      EXPECT_LE(line->x1 - line->x0, label->size.x) << d.path << ": " << label->text;
      auto text = measure.text(*label);
      EXPECT_LT(text->y1 - text->y0, label->fontSize * 1.8f) << d.path << ": " << label->text << " wraps";
    }
  }
}

// The bar's five coloured zones, found on screen from the dark lines between
// them; each factor label stands in the middle of its zone.
TEST_F(ScreenFit, MultiplierLabelsStandInTheMiddleOfTheirDrawnZones) {
  open("PlayScene");
  GameObject* dialog = GameScript::instance->dialogComplete;
  dialog->setActive(true);
  GameObject* track = dialog->find("coins_doubler_object/bar/track");
  // Only the bar itself, so that nothing drawn over it is taken for a line.
  for (size_t i = 0; i < track->childCount(); ++i)
    if (track->child(i)->name != "bar") track->child(i)->setActive(false);
  Scratch scratch;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  auto shot = drawAndCapture(backend, engine, scratch / "bar.png", 2);
  ASSERT_TRUE(shot);
  const Box bar = uiBox(track->find("bar"));
  const int y = int((bar.y0 + bar.y1) / 2) + 1;
  // The dividers: dark runs along the bar's middle row with zone colour on
  // both sides (the rim has the brown frame on its outer side).
  auto zoneColour = [&](int x) {
    const Rgba p = shot->at(x, y);
    return p.g > 160 || p.b > 160 || p.r > 240;
  };
  std::vector<float> edges;
  bool dark = false;
  int from = 0;
  for (int x = int(bar.x0); x < int(bar.x1); ++x) {
    const Rgba p = shot->at(x, y);
    const bool d = p.r + p.g + p.b < 200;
    if (d && !dark) from = x;
    if (!d && dark && zoneColour(from - 5) && zoneColour(x + 4)) edges.push_back((from + x - 1) / 2.0f);
    dark = d;
  }
  ASSERT_EQ(edges.size(), 4u) << "dividers found";
  const float zone = (edges[3] - edges[0]) / 3;
  std::vector<float> middles = {edges[0] - zone / 2};
  for (int i = 0; i < 3; ++i) middles.push_back((edges[size_t(i)] + edges[size_t(i) + 1]) / 2);
  middles.push_back(edges[3] + zone / 2);
  const char* factors[] = {"fx2", "fx3", "fx4", "fx5"};
  for (int i = 0; i < 4; ++i) {
    const Box l = uiBox(track->find(factors[i]));
    EXPECT_NEAR((l.x0 + l.x1) / 2, middles[size_t(i)], 3) << factors[i];
  }
  // Two labels read "x3": the last one sits in the last zone.
  int last = -1;
  for (size_t i = 0; i < track->childCount(); ++i)
    if (track->child(i)->name == "fx3") last = int(i);
  const Box l = uiBox(track->child(size_t(last)));
  EXPECT_NEAR((l.x0 + l.x1) / 2, middles[4], 3) << "the second x3";
}

}  // namespace
}  // namespace rillmark::test
