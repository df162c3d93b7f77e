// Meshes: painter's order across meshes, lighting, and clipping at the camera.
#include <gtest/gtest.h>

#include "frame_check.h"

namespace rillmark::test {
namespace {

// A flat square in the x-z plane at height y, optionally with one normal for all corners.
std::shared_ptr<Mesh> square(float half, float y, std::optional<vec3> normal = std::nullopt) {
  // The argument is half a side, so 60 gives a square 120 units wide. Both triangles share the
  // diagonal from corner 0 to corner 2.
  auto m = std::make_shared<Mesh>();
  m->positions = {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}};
  // One normal for each of the four positions; without the argument the list stays empty and
  // shading has to come from the triangles themselves.
  if (normal) m->normals.assign(4, *normal);
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

struct MeshFixture : ::testing::Test {
  Scratch scratch;
  Engine engine;
  Camera* camera = nullptr;

  // The camera looks straight down from y = 1000, so a greater height means nearer. One world unit
  // covers one pixel of the 540 x 960 shot, with the origin at (270, 480) and z running up the
  // screen: x = 150 lands at pixel x 420.
  void SetUp() override {
    GameObject* c = engine.createObject("Camera");
    c->setLocalPosition({0, 1000, 0});
    c->setLocalEulerAngles({90, 0, 0});
    camera = c->addComponent<Camera>();
    camera->background = Color::rgb(30, 30, 30);
  }

  MeshRenderer* add(std::shared_ptr<Mesh> mesh, vec3 at, Color color, bool lit) {
    GameObject* o = engine.createObject("Mesh");
    o->setLocalPosition(at);
    auto* mr = o->addComponent<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material->color = color;
    mr->lit = lit;
    return mr;
  }

  // Null when the backend cannot start, so tests assert on the picture before reading pixels. Add
  // meshes first, since the engine's one frame runs here.
  std::unique_ptr<Picture> shoot() {
    SdlBackend backend(hiddenWindow());
    if (!backend.ok()) return nullptr;
    engine.runFrames(1);
    return drawAndCapture(backend, engine, scratch / "shot.png");
  }
};

TEST_F(MeshFixture, NearerTrianglesCoverFartherOnesWhateverTheOrder) {
  add(square(60, 200), {0, 0, 0}, Color{1, 0, 0, 1}, false);   // near the camera, listed first
  add(square(100, 0), {0, 0, 0}, Color{0, 1, 0, 1}, false);    // farther
  // Spans pixels x 250 to 370 against red's 210 to 330, so all three squares overlap at 270 but
  // only blue and green at 340. Its vertices have y = 0 like the green ones, so the order must
  // count the height its object adds.
  add(square(60, 0), {40, 100, 0}, Color{0, 0, 1, 1}, false);  // between, moved by its object
  auto shot = shoot();
  ASSERT_TRUE(shot);
  EXPECT_LE(shot->at(270, 480).distance({255, 0, 0, 255}), 2) << shot->at(270, 480);
  EXPECT_LE(shot->at(340, 480).distance({0, 0, 255, 255}), 2) << shot->at(340, 480);
  EXPECT_LE(shot->at(270, 570).distance({0, 255, 0, 255}), 2) << shot->at(270, 570);
}

TEST_F(MeshFixture, LightingFollowsTheFacing) {
  add(square(40, 0, vec3(0, 1, 0)), {-150, 0, 0}, Color{1, 1, 1, 1}, true);
  add(square(40, 0, vec3(0, -1, 0)), {0, 0, 0}, Color{1, 1, 1, 1}, true);
  add(square(40, 0), {150, 0, 0}, Color{1, 1, 1, 1}, true);  // face normals
  add(square(40, 0, vec3(0, -1, 0)), {0, 0, 200}, Color{1, 1, 1, 1}, false);
  auto shot = shoot();
  ASSERT_TRUE(shot);
  // The unlit square sits at z = 200, which is up the screen: 480 - 200 = 280.
  const Rgba towards = shot->at(120, 480), away = shot->at(270, 480), faces = shot->at(420, 480),
             unlit = shot->at(270, 280);
  EXPECT_GT(towards.r, away.r + 80) << towards << " vs " << away;
  EXPECT_GT(away.r, 40) << "ambient light missing";
  // A face is lit on the side the camera sees, like the normal pointing up.
  EXPECT_LE(faces.distance(towards), 3) << faces << " vs " << towards;
  EXPECT_LE(unlit.distance({255, 255, 255, 255}), 1) << unlit;
}

TEST_F(MeshFixture, TrianglesBehindTheOrthographicCameraAreNotDrawn) {
  // This is 200 units above the camera, hence behind it; if drawn, it would span x 170 to 370 and
  // turn the centre red.
  add(square(100, 1200), {0, 0, 0}, Color{1, 0, 0, 1}, false);
  add(square(30, 0), {150, 0, 0}, Color{0, 1, 0, 1}, false);
  auto shot = shoot();
  ASSERT_TRUE(shot);
  EXPECT_LE(shot->at(270, 480).distance(Rgba::of(camera->background)), 2) << shot->at(270, 480);
  EXPECT_LE(shot->at(420, 480).distance({0, 255, 0, 255}), 2) << shot->at(420, 480);
}

TEST(SdlMesh, TrianglesBehindThePerspectiveCameraAreNotDrawn) {
  Scratch scratch;
  Engine engine;
  GameObject* c = engine.createObject("Camera");
  c->setLocalPosition({0, 0, -500});
  auto* cam = c->addComponent<Camera>();
  cam->orthographic = false;
  cam->background = Color::rgb(30, 30, 30);
  auto wall = [&](float z, float half, Color col) {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    m->indices = {0, 1, 2, 0, 2, 3};
    auto* mr = engine.createObject("Wall")->addComponent<MeshRenderer>();
    mr->mesh = m;
    mr->material->color = col;
    mr->lit = false;
  };
  // It lies 200 units behind the camera at z = -500, and is wide enough that projecting it anyway
  // would redden even the corner pixel checked at the end.
  wall(-700, 2000, Color{1, 0, 0, 1});  // behind the camera
  wall(0, 50, Color{0, 1, 0, 1});       // in front of it
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  engine.runFrames(1);
  auto shot = drawAndCapture(backend, engine, scratch / "shot.png");
  ASSERT_TRUE(shot);
  EXPECT_LE(shot->at(270, 480).distance({0, 255, 0, 255}), 2) << shot->at(270, 480);
  EXPECT_LE(shot->at(20, 20).distance(Rgba::of(cam->background)), 2) << shot->at(20, 20);
}

}  // namespace
}  // namespace rillmark::test
