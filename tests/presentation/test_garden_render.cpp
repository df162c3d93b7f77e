// The scripted run of the garden drawn by the desktop renderer (SDL's dummy
// video driver, software renderer): pictures at each step, checked by pixel.
// Set RILLMARK_GARDEN_SHOTS to a folder to keep the pictures.
#include <cstdlib>
#include <filesystem>

#include "app/garden_build.h"
#include "app/garden_parts.h"
#include "garden_fixture.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/sdl/frame_check.h"

using namespace rillmark;
using namespace rillmark::testing;
using rillmark::test::Picture;
using rillmark::test::Rgba;

namespace {

bool blueish(Rgba c) { return c.b > c.r + 40 && c.b > c.g; }
bool earthy(Rgba c) { return c.r > c.b + 30 && c.r >= c.g; }
bool grassy(Rgba c) { return c.g > c.r + 20 && c.g > c.b + 20; }

class GardenPictures : public GardenTest {
 protected:
  test::Scratch scratch;
  std::unique_ptr<SdlBackend> backend;
  std::string folder;

  void SetUp() override {
    GardenTest::SetUp();
    backend = std::make_unique<SdlBackend>(test::hiddenWindow());
    const char* keep = std::getenv("RILLMARK_GARDEN_SHOTS");
    folder = keep && *keep ? keep : scratch.path().string();
    std::filesystem::create_directories(folder);
  }
  std::unique_ptr<Picture> shoot(const std::string& name) {
    return test::drawAndCapture(*backend, engine, folder + "/" + name + ".png");
  }
  Rgba at(const Picture& p, vec3 world) {
    auto s = input.screenOf(world);
    EXPECT_TRUE(s);
    return s ? p.at(*s) : Rgba{};
  }
  // Share of the world points that show as `pred` says.
  template <class Pred>
  float share(const Picture& p, const std::vector<vec3>& points, Pred pred) {
    int n = 0;
    for (vec3 w : points) n += pred(at(p, w)) ? 1 : 0;
    return float(n) / float(points.size());
  }
  // Points of the lake's surface when full, round its middle.
  static std::vector<vec3> lakePoints(float y) {
    std::vector<vec3> out;
    for (int i = 0; i < 12; ++i) {
      const float a = glm::radians(30.0f * float(i)), r = 0.4f + 0.3f * float(i % 3);
      out.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
    return out;
  }
  // Share of pixels that differ clearly between two pictures.
  static float changed(const Picture& a, const Picture& b) {
    int n = 0, total = 0;
    for (int y = 150; y < 780; y += 4)
      for (int x = 0; x < a.width(); x += 4, ++total) n += a.at(x, y).distance(b.at(x, y)) > 24;
    return float(n) / float(total);
  }
};

TEST_F(GardenPictures, TheScriptedRunDrawsAnIslandAroundALakeThatFills) {
  if (!backend->ok()) GTEST_SKIP() << "no renderer";
  input.frame(60);
  auto start = shoot("1-start");
  ASSERT_TRUE(start);
  EXPECT_GT(share(*start, lakePoints(0.15f), earthy), 0.75f) << "the dry lake bed";
  EXPECT_TRUE(blueish(start->at(270, 200))) << start->at(270, 200) << " for the sea beyond";
  // The grass shore round the lake, on the near side.
  std::vector<vec3> shore;
  for (float a : {200.0f, 210.0f, 220.0f, 270.0f}) shore.push_back(vec3(std::cos(glm::radians(a)), 0, std::sin(glm::radians(a))) * 2.0f + vec3(0, 0.5f, 0));
  EXPECT_GT(share(*start, shore, grassy), 0.7f) << "the shore";

  input.point({270, 250});
  input.drag(KeyCode::Mouse0, {12, 1}, 12);
  input.frame(60);
  auto orbited = shoot("2-orbit");
  ASSERT_TRUE(orbited);
  EXPECT_GT(changed(*start, *orbited), 0.2f);

  input.scroll(2.5f);
  input.frame(120);
  auto zoomed = shoot("3-zoom");
  ASSERT_TRUE(zoomed);
  EXPECT_GT(changed(*orbited, *zoomed), 0.2f);

  // A pipe tile, turned: its picture changes where it stands.
  HexaMover* pick = nullptr;
  std::optional<vec2> spot;
  for (auto* h : all<HexaMover>())
    if (!pick && h->soilID != kFountainKind && (spot = tilePoint(h->gameObject()))) pick = h;
  ASSERT_NE(pick, nullptr);
  input.point(*spot);
  auto before = shoot("4a-before-turn");
  input.click(*spot);
  input.frame(30);
  input.point({270, 250});
  input.frame(20);  // the view settles on the clicked tile
  auto turned = shoot("4-turned");
  ASSERT_TRUE(before && turned);
  EXPECT_EQ(HexaMover::rotated, 1);

  auto onFountain = input.screenOf(filler->gameObject()->position() + vec3(0, 0.5f, 0));
  ASSERT_TRUE(onFountain);
  input.press(*onFountain);
  input.frame(45);
  auto filling = shoot("5-filling");
  input.frame(90);
  input.release();
  input.frame(90);
  auto filled = shoot("6-filled");
  ASSERT_TRUE(filling && filled);
  EXPECT_GT(fill(), 0.99f);
  EXPECT_GT(share(*filled, lakePoints(0.43f), blueish), 0.75f) << "the full lake";
  // The trees are green now where they were brown; a few may stand behind others.
  std::vector<vec3> crowns;
  for (auto* h : all<Harvesting>())
    for (GameObject* tree : h->fresh_tress) crowns.push_back(tree->position() + vec3(0, 0.8f, 0));
  EXPECT_GT(share(*filled, crowns, grassy), 0.6f) << "the fresh trees";
  EXPECT_LT(share(*start, crowns, grassy), 0.3f) << "the dry trees";
}

TEST_F(GardenPictures, TallThingsCoverWhatStandsBehindThem) {
  if (!backend->ok()) GTEST_SKIP() << "no renderer";
  orbit->enableAutomaticOrbiting = false;
  // Looking at the windmill across the lake, low: the lake and tiles lie behind it.
  GameObject* mill = engine.findObject("Windmill");
  const vec3 m = mill->position();
  // The sails held still on the diagonals, clear of the spots looked at.
  GameObject* sails = engine.findObject("Sails");
  sails->getComponent<app::garden::Spinner>()->setEnabled(false);
  sails->setLocalRotation(eulerToQuat({0, -90, 0}) * glm::angleAxis(glm::radians(45.0f), vec3(1, 0, 0)));
  orbit->rotationYAxis = glm::degrees(std::atan2(m.x, m.z));
  orbit->rotationXAxis = 20;
  orbit->distance = orbit->lerpDistance = 14;
  input.frame(3);
  auto pic = shoot("windmill");

  ASSERT_TRUE(pic);
  // Mid-tower: cream walls in shade, neither grass nor water.
  const Rgba tower = at(*pic, m + vec3(0, -1.2f, 0));
  EXPECT_LT(std::abs(tower.r - tower.g), 30) << tower;
  EXPECT_GT(tower.r, 80) << tower;
  // The roof, in front of the sea and the sky.
  const Rgba roof = at(*pic, m + vec3(0, 0.25f, 0));
  EXPECT_FALSE(blueish(roof)) << roof;
  EXPECT_GT(roof.r, roof.g) << roof;
}

}  // namespace
