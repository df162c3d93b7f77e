#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_events.h"

using namespace rillmark;

namespace {

class Tap : public Behaviour<Tap> {
 public:
  std::vector<std::string>* log = nullptr;
  std::string tag;
  bool wantsPointer() const override { return true; }
  void onPointerClick(const PointerEvent&) override { log->push_back(tag + ".click"); }
  void onPointerDown(const PointerEvent&) override { log->push_back(tag + ".down"); }
  void onPointerUp(const PointerEvent&) override { log->push_back(tag + ".up"); }
  void onPointerEnter(const PointerEvent&) override { log->push_back(tag + ".enter"); }
  void onPointerExit(const PointerEvent&) override { log->push_back(tag + ".exit"); }
};

struct Board {
  std::vector<std::string> log;
  Engine engine;
  GameObject* tile = nullptr;
  GameObject* canvas = nullptr;

  Board() {
    // A top-down orthographic camera over a board lying in the x-z plane.
    GameObject* cam = engine.createObject("camera");
    cam->setLocalPosition({0, 1000, 0});
    cam->setLocalEulerAngles({90, 0, 0});
    cam->addComponent<Camera>()->orthographicSize = 480;
    tile = engine.createObject("tile");
    tile->setLocalPosition({115, 0, 131});
    tile->setLocalEulerAngles({90, 0, 0});
    tile->addComponent<BoxCollider>()->size = {100, 100, 10};
    auto* t = tile->addComponent<Tap>();
    t->log = &log;
    t->tag = "tile";
    canvas = engine.createObject("canvas");
    canvas->addComponent<Canvas>();
  }
  void click(vec2 p) {
    engine.input().moveMouse(p);
    engine.input().setMouseButton(0, true);
    engine.frame(1 / 60.0f);
    engine.input().setMouseButton(0, false);
    engine.frame(1 / 60.0f);
  }
};

TEST(UiEvents, WorldObjectsAreClickedWhereTheCameraShowsThem) {
  Board b;
  auto* cam = Camera::main(b.engine);
  const vec3 at = *cam->worldToScreen(b.tile->position(), kScreenSize);
  // x = 115 is right of centre, z = 131 is up the screen.
  EXPECT_NEAR(at.x, 270 + 115, 0.5);
  EXPECT_NEAR(at.y, 480 - 131, 0.5);
  b.click({at.x + 40, at.y - 40});
  EXPECT_EQ(b.log, (std::vector<std::string>{"tile.enter", "tile.down", "tile.up", "tile.click"}));
  b.log.clear();
  b.click({at.x + 60, at.y});  // outside the 100-unit box
  EXPECT_EQ(b.log, (std::vector<std::string>{"tile.exit"}));
}

TEST(UiEvents, UiOnTopTakesThePointerAndBlocksTheWorld) {
  Board b;
  GameObject* button = b.canvas->createChild("button");
  button->setLocalPosition({115, 131, 0});  // canvas units: over the tile
  auto* img = button->addComponent<Image>();
  img->size = {200, 80};
  auto* btn = button->addComponent<Button>();
  int clicks = 0;
  btn->addListener([&] { ++clicks; });
  const vec2 p{270 + 115, 480 - 131};
  EXPECT_TRUE(b.engine.ui().isPointerOverUI(p));
  b.click(p);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b.log.empty());
  // A press that ends elsewhere is no click.
  b.engine.input().moveMouse(p);
  b.engine.input().setMouseButton(0, true);
  b.engine.frame(1 / 60.0f);
  b.engine.input().moveMouse({10, 10});
  b.engine.input().setMouseButton(0, false);
  b.engine.frame(1 / 60.0f);
  EXPECT_EQ(clicks, 1);
  // Not interactable: no click; hidden: the world gets it.
  btn->interactable = false;
  b.click(p);
  EXPECT_EQ(clicks, 1);
  button->setActive(false);
  EXPECT_FALSE(b.engine.ui().isPointerOverUI(p));
  b.click(p);
  EXPECT_EQ(b.log.back(), "tile.click");
}

TEST(UiEvents, LaterSiblingsAndHigherCanvasesAreOnTop) {
  Board b;
  int first = 0, second = 0, overlay = 0;
  auto make = [&](GameObject* parent, int& counter) {
    GameObject* o = parent->createChild("b");
    o->addComponent<Image>()->size = {100, 100};
    o->addComponent<Button>()->addListener([&counter] { ++counter; });
    return o;
  };
  make(b.canvas, first);
  make(b.canvas, second);
  b.click({270, 480});
  EXPECT_EQ(std::make_pair(first, second), std::make_pair(0, 1));
  GameObject* top = b.engine.createObject("overlay");
  top->addComponent<Canvas>()->sortOrder = 5;
  make(top, overlay);
  b.click({270, 480});
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(second, 1);
}

// Hex tiles as the board lays them: in the x-z plane, one unit a pixel on screen.
TEST(UiEvents, HexTilesTakeTapsOnTheirOwnUprightHexagon) {
  Board b;
  b.tile->setActive(false);
  std::vector<std::string> log;
  auto hexTile = [&](const std::string& tag, vec3 at) {
    GameObject* o = b.engine.createObject(tag);
    o->setLocalPosition(at);
    o->setLocalEulerAngles({90, 0, 0});
    auto* hex = o->addComponent<HexCollider>();
    hex->radius = 77.5f;
    hex->apothem = 67.5f;
    hex->upright = true;
    auto* t = o->addComponent<Tap>();
    t->log = &log;
    t->tag = tag;
    return o;
  };
  GameObject* a = hexTile("a", {0, 0, 0});
  hexTile("b", {0, 0, 131});  // the row above: the outlines overlap by 4
  GameObject* lone = hexTile("lone", {-300, 0, 0});
  // An overlap box of a's reaching into b, as the water openings do.
  auto* opening = a->createChild("opening")->addComponent<BoxCollider>();
  opening->center = {0, 62, 0};
  opening->size = vec3(20);
  opening->pointerTarget = false;
  lone->setLocalEulerAngles({90, 0, 30});  // half way through a turn
  auto screen = [](float x, float z) { return vec2(270 + x, 480 - z); };
  const struct {
    vec2 at;
    const char* want;
  } cases[] = {
      {screen(0, 0), "a.click"},
      {screen(0, 65), "a.click"},     // both outlines; a's centre is nearer
      {screen(0, 66), "b.click"},     // both; b's is nearer
      {screen(0, 70), "b.click"},     // a's opening box, b's hexagon
      {screen(72, 0), "a.click"},     // near a side corner: a square box this size would miss
      {screen(-300 + 74, 0), "lone.click"},  // where the turned hexagon does not reach
      {screen(-300 + 60, 35), ""},     // where the turned hexagon reaches, the upright one does not
      {screen(70, 60), ""},           // between the two and outside both
  };
  for (const auto& c : cases) {
    log.clear();
    b.click(c.at);
    std::string clicked;
    for (const auto& l : log)
      if (l.find(".click") != std::string::npos) clicked = l;
    EXPECT_EQ(clicked, c.want) << c.at.x << "," << c.at.y;
  }
}

}  // namespace
