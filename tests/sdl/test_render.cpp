// The demo scene drawn by the SDL backend and read back from a screenshot.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/demo_scene.h"
#include "frame_check.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui.h"

namespace rillmark::test {
namespace {

const std::string kSprites = std::string(RILLMARK_CONTENT_DIR) + "/sprites/";

struct DemoFixture : ::testing::Test {
  Engine engine;
  void SetUp() override {
    app::buildDemoScene(engine);
    engine.runFrames(3);
    camera = Camera::main(engine);
    tile = engine.findObject("Centre Tile");
    button = engine.findObject("Turn Button");
    ASSERT_TRUE(camera && tile && button);
    GameObject* board = tile->parent();
    for (size_t i = 0; i < board->childCount(); ++i)
      if (board->child(i)->name.find("Tile") != std::string::npos) tiles.push_back(board->child(i));
  }
  Camera* camera = nullptr;
  GameObject* tile = nullptr;
  GameObject* button = nullptr;
  std::vector<GameObject*> tiles;  // every board cell, at all six turns
  std::map<std::string, std::unique_ptr<Picture>> rasters;

  const Picture& raster(const std::string& sprite) {
    auto& r = rasters[sprite];
    if (!r) r = loadPicture(kSprites + sprite + ".svg");
    return *r;
  }

  // Every flat texel of the object's picture shows on screen where the camera
  // puts it, so position, size and turn of the sprite are all right.
  void expectDrawn(const Picture& shot, const GameObject& obj, int tolerance) {
    const Image& img = *obj.getComponent<Image>();
    const Picture& pic = raster(img.sprite);
    const auto texels = flatTexels(pic);
    ASSERT_GT(texels.size(), 60u) << img.sprite;
    int wrong = 0;
    for (vec2 t : texels) {
      const vec2 p = worldTexel(*camera, obj, img, t);
      if (shot.at(p).distance(pic.uv(t)) > tolerance) {
        ++wrong;
        ADD_FAILURE() << img.sprite << " turned " << obj.localEulerAngles().y << ": texel " << t.x << ","
                      << t.y << " at " << p.x << "," << p.y << " drawn " << shot.at(p) << ", sprite " << pic.uv(t);
        if (wrong > 5) return;
      }
    }
  }
  void expectBoardDrawn(const Picture& shot, int tolerance) {
    for (const GameObject* t : tiles) expectDrawn(shot, *t, tolerance);
  }
};

TEST_F(DemoFixture, ScreenshotShowsBackgroundTileAndButton) {
  Scratch scratch;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  auto shot = drawAndCapture(backend, engine, scratch / "demo.png");
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 540);
  ASSERT_EQ(shot->height(), 960);

  const Rgba bg = Rgba::of(camera->background);
  EXPECT_LE(shot->at(2, 2).distance(bg), 1) << shot->at(2, 2);
  EXPECT_LE(shot->at(537, 957).distance(bg), 1) << shot->at(537, 957);

  const vec3 centre = *camera->worldToScreen(tile->position(), kScreenSize);
  EXPECT_GT(shot->at(vec2(centre)).distance(bg), 40) << "no tile at its projected centre";
  ASSERT_EQ(tiles.size(), 19u);
  expectBoardDrawn(*shot, 14);

  // The button's own picture where nothing lies over it (its icon and caption).
  const Image& bimg = *button->getComponent<Image>();
  const Picture& braster = raster(bimg.sprite);
  int checked = 0;
  for (vec2 t : flatTexels(braster)) {
    const vec2 p = uiTexel(*button, bimg, t);
    bool covered = false;
    for (size_t i = 0; i < button->childCount(); ++i) {
      const GameObject& c = *button->child(i);
      const vec2 size = c.getComponent<Image>() ? c.getComponent<Image>()->size : c.getComponent<Label>()->size;
      covered = covered || pointInQuad(p, uiCorners(c, size, {0.5f, 0.5f}, kScreenSize));
    }
    if (covered) continue;
    ++checked;
    EXPECT_LE(shot->at(p).distance(braster.uv(t)), 14) << "button texel at " << p.x << "," << p.y;
  }
  EXPECT_GT(checked, 20);
}

// Later frames take faster paths for pictures that hold still; they must look the same.
TEST_F(DemoFixture, SteadyFramesShowTheSamePictures) {
  Scratch scratch;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  auto first = drawAndCapture(backend, engine, scratch / "first.png");
  auto steady = drawAndCapture(backend, engine, scratch / "steady.png", 3);
  ASSERT_TRUE(first && steady);
  expectBoardDrawn(*steady, 14);
  int differ = 0;
  for (int y = 0; y < 960; y += 2)
    for (int x = 0; x < 540; x += 2) differ += first->at(x, y).distance(steady->at(x, y)) > 60;
  EXPECT_LT(differ, 540 * 960 / 4 / 100) << "steady frames differ from the first in over 1% of pixels";
}

TEST_F(DemoFixture, ClickingTheButtonTurnsTheTileClockwiseBySixtyDegrees) {
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  Scratch scratch;
  auto before = drawAndCapture(backend, engine, scratch / "before.png");
  ASSERT_TRUE(before);
  const quat start = tile->localRotation();

  const auto q = uiCorners(*button, button->getComponent<Image>()->size, {0.5f, 0.5f}, kScreenSize);
  const vec2 at = (q[0] + q[2]) * 0.5f;
  engine.input().moveMouse(at);
  engine.input().setMouseButton(0, true);
  engine.frame(1.0f / 60);
  engine.input().setMouseButton(0, false);
  engine.frame(1.0f / 60);
  engine.runFor(1.2);

  const quat expected = start * glm::angleAxis(glm::radians(-60.0f), vec3(0, 0, 1));
  EXPECT_GT(std::abs(glm::dot(tile->localRotation(), expected)), 0.99999f);
  const auto& played = engine.audio().played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "demo-click"), 1);

  auto after = drawAndCapture(backend, engine, scratch / "after.png", 3);
  ASSERT_TRUE(after);
  expectDrawn(*after, *tile, 14);
  // The turned picture really is different on screen, not just in the transform.
  const Image& img = *tile->getComponent<Image>();
  int changed = 0, total = 0;
  for (vec2 t : flatTexels(raster(img.sprite))) {
    const vec2 p = worldTexel(*camera, *tile, img, t);
    ++total;
    if (before->at(p).distance(after->at(p)) > 40) ++changed;
  }
  EXPECT_GT(changed, total / 10);
}

TEST_F(DemoFixture, LargerWindowStillCapturesTheLogicalScreen) {
  Scratch scratch;
  SdlBackend backend(hiddenWindow(RILLMARK_CONTENT_DIR, 1080, 1920));
  ASSERT_TRUE(backend.ok());
  auto shot = drawAndCapture(backend, engine, scratch / "large.png", 3);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 540);
  EXPECT_EQ(shot->height(), 960);
  expectBoardDrawn(*shot, 20);
}

TEST(SdlRender, MissingSpriteLogsOnceAndDrawsNothing) {
  Engine engine;
  GameObject* camObj = engine.createObject("Camera");
  camObj->setLocalPosition({0, 1000, 0});
  camObj->setLocalEulerAngles({90, 0, 0});
  auto* cam = camObj->addComponent<Camera>();
  GameObject* o = engine.createObject("Ghost");
  o->setLocalEulerAngles({90, 0, 0});
  o->addComponent<Image>()->sprite = "no-such-sprite";
  engine.runFrames(1);

  Scratch scratch;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  log::LogCapture logs;
  for (int i = 0; i < 3; ++i) backend.render(engine);
  auto shot = drawAndCapture(backend, engine, scratch / "missing.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(std::count_if(logs.lines().begin(), logs.lines().end(),
                          [](const std::string& l) { return l.find("no-such-sprite") != std::string::npos; }),
            1);
  EXPECT_LE(shot->at(270, 480).distance(Rgba::of(cam->background)), 1);
}

TEST(SdlRender, CaptureFailsWithALogLineWhenItCannotWrite) {
  Scratch scratch;
  Engine engine;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  log::LogCapture logs;
  EXPECT_FALSE(backend.capture(scratch / "early.png"));
  EXPECT_EQ(logs.lines().size(), 1u);
  backend.render(engine);
  logs.clear();
  EXPECT_FALSE(backend.capture(scratch / "no-such-dir/x.png"));
  EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
}  // namespace rillmark::test

namespace rillmark::test {
namespace {

// Nothing new on screen: nothing is drawn, and what a capture shows is still right.
// Frames go straight into the window's own pixels, which SDL takes for a
// format without alpha: they must still be exactly what a texture would hold.
TEST_F(DemoFixture, AFrameDrawnIntoTheWindowIsTheFrameATextureHolds) {
  Scratch scratch;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  auto shot = drawAndCapture(backend, engine, scratch / "window.png", 3);
  ASSERT_TRUE(shot);

  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(target);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(renderer);
  {
    sdl::SceneRenderer scene(renderer, RILLMARK_CONTENT_DIR);
    const ScreenFit fit = ScreenFit::make(vec2(540, 960));
    for (int i = 0; i < 3; ++i) scene.draw(engine, fit, true);
    SDL_RenderFlush(renderer);
  }
  SDL_DestroyRenderer(renderer);
  Picture reference(target);
  ASSERT_TRUE(reference.ok());
  EXPECT_EQ(differingPixels(*shot, reference), 0);
}

TEST_F(DemoFixture, AFrameLikeTheLastIsNotDrawnAgain) {
  Scratch scratch;
  SdlBackend backend(hiddenWindow());
  ASSERT_TRUE(backend.ok());
  for (int i = 0; i < 4; ++i) backend.render(engine);
  const long settled = backend.framesDrawn();
  EXPECT_EQ(settled, 1) << "the first frame draws its turned tiles from their copies: none settles after it";
  for (int i = 0; i < 5; ++i) backend.render(engine);
  EXPECT_EQ(backend.framesDrawn(), settled);
  tile->setLocalEulerAngles(tile->localEulerAngles() + vec3(0, 60, 0));
  auto moved = drawAndCapture(backend, engine, scratch / "moved.png", 4);
  EXPECT_GT(backend.framesDrawn(), settled);

  SdlBackend fresh(hiddenWindow());
  auto reference = drawAndCapture(fresh, engine, scratch / "reference.png", 4);
  ASSERT_TRUE(moved && reference);
  EXPECT_EQ(differingPixels(*moved, *reference), 0);
}

TEST(SdlRender, ADimmerBlendsAsItsTextureWould) {
  Scratch scratch;
  Engine engine;
  engine.createObject("camera")->addComponent<Camera>()->background = Color::rgb(200, 100, 50);
  GameObject* canvas = engine.createObject("ui");
  canvas->addComponent<Canvas>();
  auto* dim = canvas->createChild("dim")->addComponent<Image>();
  dim->sprite = "dim";
  dim->size = kScreenSize;
  dim->color = Color{1, 1, 1, 0.55f};
  engine.runFrames(1);
  SdlBackend backend(hiddenWindow());
  auto shot = drawAndCapture(backend, engine, scratch / "dim.png");
  ASSERT_TRUE(shot);
  // Alpha 0.55 is 140 of 255: each channel keeps 115/255 of what lies below.
  const Rgba want{200 * 115 / 255, 100 * 115 / 255, 50 * 115 / 255, 255};
  for (vec2 p : {vec2(0, 0), vec2(270, 480), vec2(539, 959)}) EXPECT_EQ(shot->at(p).distance(want), 0) << shot->at(p);
}

}  // namespace
}  // namespace rillmark::test

namespace rillmark::test {
namespace {

// Pictures made aside: the window waits for a whole first frame, and a capture
// taken meanwhile shows the screen at rest as frames made at once would.
TEST_F(DemoFixture, AFrameHeldForItsPicturesIsCapturedWhole) {
  Scratch scratch;
  SdlBackend::Options o = hiddenWindow();
  o.rasterThreads = 2;
  SdlBackend aside(o);
  ASSERT_TRUE(aside.ok());
  aside.render(engine);
  // Whether the helpers made it within the frame depends on the machine: a frame
  // is either drawn whole or not drawn at all.
  EXPECT_EQ(aside.framesDrawn() == 0, aside.scene()->held());
  ASSERT_TRUE(aside.capture(scratch / "held.png"));
  auto held = loadPicture(scratch / "held.png");

  SdlBackend atOnce(hiddenWindow());
  auto reference = drawAndCapture(atOnce, engine, scratch / "reference.png", 4);
  ASSERT_TRUE(held && reference);
  EXPECT_EQ(differingPixels(*held, *reference), 0);
  EXPECT_FALSE(aside.scene()->held());
}

// The wait for pictures being made counts from the frame's start: a frame that
// spent its time before drawing (a new screen laid out) is held back at once,
// where a wait counted from the drawing would have the picture in a few ms.
TEST(SdlRender, AFrameWaitsForItsPicturesFromItsStart) {
  Scratch scratch;
  std::filesystem::create_directories(scratch.path() / "sprites");
  std::ofstream(scratch.path() / "sprites" / "wash.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="54" height="96">)"
      << R"(<rect width="54" height="96" fill="#3080c0"/><circle cx="27" cy="48" r="20" fill="#f0e0a0"/></svg>)";
  Engine engine;
  engine.createObject("camera")->addComponent<Camera>();
  GameObject* canvas = engine.createObject("ui");
  canvas->addComponent<Canvas>();
  auto* wash = canvas->createChild("wash")->addComponent<Image>();
  wash->sprite = "wash";
  wash->size = kScreenSize;
  engine.runFrames(1);
  SdlBackend::Options o = hiddenWindow(scratch.path().string());
  o.rasterThreads = 1;
  SdlBackend aside(o);
  ASSERT_TRUE(aside.ok());
  aside.pumpEvents(engine.input());
  std::this_thread::sleep_for(2 * sdl::SceneRenderer::kWaitInFrame);
  aside.render(engine);
  EXPECT_TRUE(aside.scene()->held());
  EXPECT_EQ(aside.framesDrawn(), 0);
}

}  // namespace
}  // namespace rillmark::test

namespace rillmark::test {
namespace {

// A fixed camera draws its pictures at the same sizes at every start, so a later
// start reads them from disk; a perspective camera's pass with its zoom.
TEST_F(DemoFixture, ALaterStartReadsAFixedCamerasWorldPicturesFromDisk) {
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    Scratch scratch;
    camera->orthographic = orthographic;
    engine.runFrames(1);
    SdlBackend::Options o = hiddenWindow();
    o.rasterDir = scratch / "rasters";
    int made[2] = {0, 0};
    for (int start = 0; start < 2; ++start) {
      SdlBackend backend(o);
      ASSERT_TRUE(backend.ok());
      backend.render(engine);
      made[start] = backend.scene()->sprites().rasterisations();
    }
    EXPECT_GT(made[0], 0);
    if (orthographic) EXPECT_EQ(made[1], 0);
    else EXPECT_GT(made[1], 0) << "the board's pictures at a perspective camera's sizes are made again";
  }
}

}  // namespace
}  // namespace rillmark::test
