// The garden scene on the headless engine: a scripted run with synthetic input
// that orbits, zooms, turns a tile and fills the lake, and the scene's wiring.
#include <algorithm>
#include <cmath>

#include "app/garden_parts.h"
#include "rules/grid.h"
#include "garden_fixture.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "widgets/fill_water.h"
#include "platform/ui_events.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

float zTurn(GameObject* o, quat before) {
  const quat d = glm::inverse(before) * o->rotation();
  const float a = glm::degrees(glm::angle(d));
  return glm::dot(glm::axis(d), vec3(0, 0, 1)) < 0 ? -a : a;
}

TEST_F(GardenTest, OpensDryWithItsFountainRunningAndItsBoatSailing) {
  Camera* cam = Camera::main(engine);
  ASSERT_NE(cam, nullptr);
  EXPECT_FALSE(cam->orthographic);
  EXPECT_EQ(cam->gameObject()->parent(), orbit->gameObject());
  EXPECT_EQ(fill(), 0);
  EXPECT_FALSE(active("LakeWater"));
  for (auto* h : all<Harvesting>()) {
    ASSERT_FALSE(h->dry_tress.empty());
    for (size_t i = 0; i < h->dry_tress.size(); ++i) {
      EXPECT_TRUE(h->dry_tress[i]->activeInHierarchy());
      EXPECT_FALSE(h->fresh_tress[i]->activeInHierarchy());
    }
  }
  // Beds pick their decoration at once; the beach's wait for the water.
  int shown = 0, waiting = 0;
  for (auto* r : all<RandomObjects>()) {
    if (!r->gameObject()->activeInHierarchy()) {
      ++waiting;
      continue;
    }
    ++shown;
    EXPECT_EQ(std::count_if(r->objs.begin(), r->objs.end(), [](GameObject* o) { return o->activeSelf(); }), 1);
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(waiting, 0);

  GameObject* boat = engine.findObject("Boat");
  const vec3 setOff = boat->position();
  input.frame(120);
  EXPECT_GT(glm::distance(boat->position(), setOff), 1.5f);
  EXPECT_GT(glm::length(vec2(boat->position().x, boat->position().z)), 9.5f);  // clear of the shallows
  // The basin's water has risen to its end.
  GameObject* pool = engine.findObject("Pool");
  EXPECT_FLOAT_EQ(pool->localPosition().y, pool->getComponent<FillWater>()->endPosition.y);
}

TEST_F(GardenTest, TheDroneHoversBesideTheWindmillByItsActiveParts) {
  GameObject* mill = engine.findObject("Windmill");
  GameObject* drone = engine.findObject("Drone");
  input.frame(60 * 8);
  int parts = 0;
  for (size_t i = 0; i < mill->childCount(); ++i) parts += mill->child(i)->activeInHierarchy() ? 1 : 0;
  ASSERT_EQ(parts, 2);
  // 15 yard units a part; the yard is a tenth of world size.
  EXPECT_NEAR(glm::distance(drone->position(), mill->position()), 15 * parts * 0.1f, 0.05f);
  EXPECT_NEAR(drone->position().y, mill->position().y, 0.01f);
}

TEST_F(GardenTest, AScriptedRunOrbitsZoomsTurnsATileAndFillsTheLake) {
  // Orbit: drag the open view with the left button.
  input.point({270, 250});
  const float yaw = orbit->rotationYAxis, pitch = orbit->rotationXAxis;
  input.drag(KeyCode::Mouse0, {12, 4}, 15);
  input.frame(60);
  EXPECT_GT(orbit->rotationYAxis - yaw, 40);
  EXPECT_GT(orbit->rotationXAxis, pitch + 5);
  EXPECT_LE(orbit->rotationXAxis, orbit->yMaxLimit);

  // Zoom: two notches closer, and the rig glides there.
  input.scroll(2);
  EXPECT_FLOAT_EQ(orbit->distance, 22 - 2 * 0.4f * 5);
  input.frame(150);
  GameObject* rig = orbit->gameObject();
  EXPECT_NEAR(glm::distance(rig->position(), orbit->target->position()), 18, 0.05f);

  // Turn: the pipe tile nearest the middle of the view, pressed where it shows.
  HexaMover* pick = nullptr;
  vec2 at{0, 0};
  float best = 1e9f;
  for (auto* h : all<HexaMover>()) {
    if (h->soilID == kFountainKind) continue;
    auto p = tilePoint(h->gameObject());
    if (!p) continue;
    if (const float d = glm::distance(*p, vec2(270, 480)); d < best) best = d, pick = h, at = *p;
  }
  ASSERT_NE(pick, nullptr);
  const quat before = pick->gameObject()->rotation();
  input.point(at);
  input.click(at);
  input.frame(30);
  EXPECT_NEAR(zTurn(pick->gameObject(), before), -60, 1e-3);
  EXPECT_EQ(HexaMover::rotated, 1);
  EXPECT_EQ(engine.findObject("turns")->getComponent<Label>()->text, "Turns 1");

  // Fill: hold the fountain until its coins are spent.
  GameObject* fountain = filler->gameObject();
  auto onFountain = input.screenOf(fountain->position() + vec3(0, 0.5f, 0));
  ASSERT_TRUE(onFountain);
  ASSERT_EQ(engine.ui().hitTest(*onFountain), fountain);
  input.press(*onFountain);
  input.frame(40);
  EXPECT_TRUE(filler->isFilling);
  EXPECT_EQ(filler->coins, 120 - 41);
  EXPECT_GT(fill(), 0.2f);
  EXPECT_TRUE(active("LakeWater"));
  EXPECT_FALSE(active("FreshTree"));
  input.frame(100);
  input.release();
  EXPECT_EQ(filler->coins, 0);
  EXPECT_GT(fill(), 0.99f);
  for (auto* h : all<Harvesting>())
    for (size_t i = 0; i < h->dry_tress.size(); ++i) {
      EXPECT_FALSE(h->dry_tress[i]->activeInHierarchy());
      EXPECT_TRUE(h->fresh_tress[i]->activeInHierarchy());
    }
  EXPECT_TRUE(active("Spring"));
  EXPECT_EQ(engine.findObject("supply")->getComponent<Label>()->text, "0");
  EXPECT_EQ(engine.findObject("fill")->getComponent<Label>()->text, "Lake 100%");
  // Every spent coin has landed and gone.
  input.frame(60);
  int flying = 0;
  for (size_t i = 0; i < engine.root().childCount(); ++i) flying += engine.root().child(i)->name == "CoinTemplate";
  EXPECT_EQ(flying, 1);  // the template itself
}

TEST_F(GardenTest, InterfaceOverTheViewBlocksOrbitingButTheViewItselfDoesNot) {
  orbit->enableAutomaticOrbiting = false;
  input.frame(600);
  const float yaw = orbit->rotationYAxis;
  input.point(uiPoint("fountainSupply"));
  input.drag(KeyCode::Mouse0, {2, 0}, 10);
  EXPECT_NEAR(orbit->rotationYAxis, yaw, 1e-4);
  input.point({270, 250});
  input.drag(KeyCode::Mouse0, {4, 0}, 10);
  EXPECT_GT(orbit->rotationYAxis, yaw + 1);
}

TEST_F(GardenTest, AClickedTileDrawsTheViewAndTheResetButtonRestsAndRecentresIt) {
  auto* focus = engine.findObject("CameraFocus")->getComponent<app::garden::TileFocus>();
  std::optional<vec2> at;
  for (auto* h : all<HexaMover>())
    if (!at) at = tilePoint(h->gameObject());
  ASSERT_TRUE(at);
  input.point(*at);
  input.click(*at);
  EXPECT_GT(glm::distance(focus->goal(), focus->home), 0.5f);
  input.frame(180);
  EXPECT_LT(glm::distance(focus->gameObject()->position(), focus->goal()), 0.01f);

  input.point({270, 250});
  input.drag(KeyCode::Mouse0, {10, 6}, 6);  // a drag is not a click: the focus stays
  EXPECT_GT(std::abs(orbit->velocityY), 0.05f);
  EXPECT_GT(glm::distance(focus->goal(), focus->home), 0.5f);
  input.click(uiPoint("resetView"));
  EXPECT_EQ(orbit->velocityY, 0);
  EXPECT_LT(std::abs(orbit->velocityX), 0.01f);  // only what automatic orbiting adds back
  EXPECT_EQ(focus->goal(), focus->home);
}

TEST_F(GardenTest, TheBackButtonLeadsToTheMenu) {
  input.click(uiPoint("back"));
  input.frame();
  EXPECT_EQ(engine.scenes().activeName(), "MenuScene");
  EXPECT_NE(engine.findObject("menu"), nullptr);
  EXPECT_EQ(engine.findObject("CameraRig"), nullptr);
}

TEST_F(GardenTest, AClickOnAFlowerBedTurnsItAStep) {
  mover* bed = nullptr;
  vec2 at{0, 0};
  for (auto* m : all<mover>()) {
    auto p = input.screenOf(m->gameObject()->position() + vec3(0, 0.3f, 0));
    if (p && p->x > 20 && p->x < 520 && p->y > 150 && p->y < 800) {
      bed = m;
      at = *p;
      break;
    }
  }
  ASSERT_NE(bed, nullptr);
  const float yaw = bed->gameObject()->localEulerAngles().y;
  input.click(at);
  input.frame(30);
  EXPECT_NEAR(deltaAngle(yaw, bed->gameObject()->localEulerAngles().y), 60, 1e-3);
}

}  // namespace

namespace rillmark::testing {
namespace {

// Seen from straight above, every point of a tile's top face belongs to that
// tile: near its corners and edges too, where a box around the hexagon would
// reach into a neighbour.
TEST_F(GardenTest, EveryPointOfATilesTopTakesThePointerForThatTile) {
  orbit->setEnabled(false);
  GameObject* cam = Camera::main(engine)->gameObject();
  cam->setParent(nullptr, false);
  cam->setPosition({0, 22, 0});
  cam->setEulerAngles({90, 0, 0});
  input.frame();
  std::vector<GameObject*> tiles;
  for (auto* h : all<HexaMover>()) tiles.push_back(h->gameObject());
  for (auto* m : all<mover>()) tiles.push_back(m->gameObject());
  ASSERT_GE(tiles.size(), 6u);
  const float deg = 3.14159265f / 180;
  int checked = 0;
  for (GameObject* tile : tiles) {
    GameObject* model = tile->getComponent<MeshRenderer>() ? tile : tile->find("Model");
    ASSERT_NE(model, nullptr) << tile->name;
    float top = -1e9f;
    for (vec3 p : model->getComponent<MeshRenderer>()->mesh->positions) top = std::max(top, p.y);
    std::vector<vec2> uv{{0, 0}};
    for (int k = 0; k < 6; ++k) {
      uv.push_back(vec2(std::cos(60.0f * k * deg), std::sin(60.0f * k * deg)) * 0.9f);  // corners
      uv.push_back(vec2(std::cos((60.0f * k + 30) * deg), std::sin((60.0f * k + 30) * deg)) * 0.866f * 0.9f);
    }
    for (vec2 p : uv) {
      auto at = input.screenOf(model->transformPoint({p.x, top, p.y}));
      if (!at || at->x < 0 || at->x > 540 || at->y < 0 || at->y > 960) continue;
      // Turning tiles hear the pointer through the event layer; flower beds cast their own ray.
      GameObject* hit = nullptr;
      if (tile->getComponent<HexaMover>()) {
        hit = engine.ui().hitTest(*at);
      } else {
        const Ray ray = Camera::main(engine)->screenPointToRay(*at, kScreenSize);
        if (auto h = physics::raycast(engine, ray.origin, ray.direction)) hit = h->object;
      }
      EXPECT_TRUE(hit && (hit == tile || hit->isChildOf(tile)))
          << tile->name << " at " << p.x << "," << p.y << ": " << (hit ? hit->name : "nothing");
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace rillmark::testing

namespace {

// A tap that lands where the pointer jumps to in the same frame (a finger
// coming down, a touchscreen's click) turns the tile there, and the jump does
// not swing the view away from it.
TEST_F(GardenTest, ATapWhereThePointerJumpsTurnsThatTileAndLeavesTheViewStill) {
  orbit->enableAutomaticOrbiting = false;
  input.frame(300);
  std::vector<std::pair<HexaMover*, vec2>> tiles;
  for (auto* h : all<HexaMover>())
    if (auto p = tilePoint(h->gameObject()); p && h->soilID != kFountainKind) tiles.push_back({h, *p});
  ASSERT_GE(tiles.size(), 2u);
  auto [first, a] = tiles.front();
  auto [second, b] = tiles.back();
  input.point(a);
  input.click(a);
  input.frame(40);  // turned; the view glides towards it
  ASSERT_EQ(HexaMover::rotated, 1);
  const float yaw = orbit->rotationYAxis, pitch = orbit->rotationXAxis;
  auto at = tilePoint(second->gameObject());
  ASSERT_TRUE(at);
  const quat before = second->gameObject()->rotation();
  engine.input().moveMouse(*at);  // no frame of its own before the press
  engine.input().setMouseButton(0, true);
  input.frame();
  EXPECT_LT(std::abs(orbit->velocityX), 1e-4f);  // what was left of the settling
  EXPECT_LT(std::abs(orbit->velocityY), 1e-4f);
  input.release();
  input.frame(40);
  EXPECT_EQ(HexaMover::rotated, 2);
  EXPECT_NEAR(zTurn(second->gameObject(), before), -60, 1e-3) << "the tile under the press turned";
  EXPECT_NEAR(orbit->rotationYAxis, yaw, 1e-3);
  EXPECT_NEAR(orbit->rotationXAxis, pitch, 1e-3);
}

TEST_F(GardenTest, TheFountainsLabelStaysSquareToTheCameraFromAnySide) {
  GameObject* tag = engine.findObject("FountainTag");
  ASSERT_NE(tag, nullptr);
  const GameObject* eye = Camera::main(engine)->gameObject();
  struct View {
    float pitch, yaw;
    vec2 pan;
  } views[] = {{36, 30, {0, 0}}, {80, 200, {0, 0}}, {80, 10, {5, -3}}, {12, 300, {-6, 4}}};
  for (const View& v : views) {
    orbit->rotationXAxis = v.pitch;
    orbit->rotationYAxis = v.yaw;
    orbit->velocityPanX = v.pan.x;
    orbit->velocityPanY = v.pan.y;
    input.frame(200);
    // Facing the camera, upright on the screen: its up is the camera's up.
    EXPECT_LT(glm::dot(tag->forward(), eye->forward()), -0.9999f) << v.pitch << " " << v.yaw;
    EXPECT_GT(glm::dot(tag->up(), eye->up()), 0.9999f) << v.pitch << " " << v.yaw;
  }
}

// "Hold to fill" stays whole on the screen, between the canvas's bands, from
// any view; it stands over the fountain whenever that leaves room.
TEST_F(GardenTest, TheFountainsLabelStaysOnTheScreenFromAnyView) {
  GameObject* tag = engine.findObject("FountainTag");
  const vec3 over = engine.findObject("Fountain")->position() + vec3(0, 1.6f, 0);
  struct View {
    float pitch, yaw, zoom;
    vec2 pan;
  } views[] = {{36, 30, 0, {0, 0}}, {20, 90, 0, {0, 0}}, {50, 160, 4, {0, 0}}, {30, 250, 0, {12, 0}},
               {60, 0, 2, {-12, 6}}, {12, 300, 0, {0, -10}}};
  int slid = 0;
  for (const View& v : views) {
    orbit->rotationXAxis = v.pitch;
    orbit->rotationYAxis = v.yaw;
    orbit->velocityPanX = v.pan.x;
    orbit->velocityPanY = v.pan.y;
    if (v.zoom) input.scroll(v.zoom);
    input.frame(200);
    const auto at = input.screenOf(tag->position()), anchor = input.screenOf(over);
    ASSERT_TRUE(at && anchor) << v.yaw;
    EXPECT_GE(at->x, 8 + 150 - 0.5f) << v.yaw;
    EXPECT_LE(at->x, kScreenSize.x - 8 - 150 + 0.5f) << v.yaw;
    EXPECT_GE(at->y, 130 + 20 - 0.5f) << v.yaw;
    EXPECT_LE(at->y, kScreenSize.y - 190 - 20 + 0.5f) << v.yaw;
    if (glm::distance(*at, *anchor) > 1) {
      ++slid;
    } else {
      EXPECT_LT(glm::distance(tag->position(), over), 1e-3f) << v.yaw;
    }
  }
  EXPECT_GT(slid, 0);  // some view would have put it past an edge
  EXPECT_LT(slid, int(std::size(views)));
}

TEST_F(GardenTest, TheFountainsSupplyShowsAsItsOwnNotAsThePlayersCoins) {
  GameObject* supply = engine.findObject("GardenCanvas")->findDeep("fountainSupply");
  ASSERT_NE(supply, nullptr);
  bool named = false;
  Label* count = nullptr;
  supply->visit([&](GameObject& o) {
    if (auto* img = o.getComponent<Image>()) {
      EXPECT_EQ(img->sprite.find("coin"), std::string::npos) << img->sprite;
    }
    if (auto* l = o.getComponent<Label>()) {
      named |= l->text.find("Fountain") != std::string::npos;
      if (l->text == "120") count = l;
    }
  });
  EXPECT_TRUE(named) << "the display says whose supply it is";
  ASSERT_NE(count, nullptr);
  filler->AddCoins(150'000);
  input.frame(10);
  EXPECT_EQ(count->text, "150K");
  // Nothing else on the garden's screen shows a coin beside that count.
  engine.findObject("GardenCanvas")->visit([&](GameObject& o) {
    if (auto* img = o.getComponent<Image>(); img && o.activeInHierarchy()) {
      EXPECT_NE(img->sprite, "coin") << o.name;
    }
  });
}

}  // namespace
