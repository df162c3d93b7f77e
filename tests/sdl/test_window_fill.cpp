// Windows of any shape: the logical screen where the fit puts it, scenery to
// the window's edges in mirrored copies, buttons and panels only inside.
#include <gtest/gtest.h>

#include "app/game_scenes.h"
#include "core/game_script.h"
#include "frame_check.h"
#include "game_screens.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "screens/level_script.h"

namespace rillmark::test {
namespace {

// A backdrop with nothing symmetric about it, and a button half off the
// logical screen's left edge.
struct Backdrop {
  Engine engine;
  Image* button = nullptr;
  Backdrop() {
    engine.createObject("camera")->addComponent<Camera>()->background = Color::rgb(255, 0, 255);
    GameObject* canvas = engine.createObject("ui");
    canvas->addComponent<Canvas>();
    auto* bg = canvas->createChild("background")->addComponent<Image>();
    bg->sprite = "section-map-bg";
    bg->size = kScreenSize;
    bg->fillsScreen = true;
    GameObject* b = canvas->createChild("button");
    b->setLocalPosition({-kScreenSize.x / 2, 0, 0});
    button = b->addComponent<Image>();
    button->sprite = "dim";
    button->size = {120, 120};
    engine.runFrames(1);
  }
};

std::unique_ptr<Picture> wholeWindow(SdlBackend& backend, Engine& engine, const std::string& png) {
  for (int i = 0; i < 2; ++i) backend.render(engine);
  if (!backend.capture(png, true)) return nullptr;
  return loadPicture(png);
}

TEST(WindowFill, BesideTheScreenItsBackdropIsMirroredAndItsButtonsAreNotDrawn) {
  Scratch scratch;
  Backdrop scene;
  // As wide as three screens at their own scale: a screen's width on either side.
  SdlBackend backend(hiddenWindow(RILLMARK_CONTENT_DIR, 1620, 960));
  ASSERT_TRUE(backend.ok());
  auto shot = wholeWindow(backend, scene.engine, scratch / "wide.png");
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 1620);
  EXPECT_EQ(backend.screenFit().origin, vec2(540, 0));
  int mirrored = 0, total = 0;
  for (int y = 0; y < 960; y += 7)
    for (int k = 0; k < 540; k += 5) {
      if (std::abs(y - 480) < 70 && k < 70) continue;  // the button, inside
      ++total;
      // The left copy is the screen's mirror image, and so is the right one.
      mirrored += shot->at(539 - k, y).distance(shot->at(540 + k, y)) <= 8 &&
                  shot->at(1080 + k, y).distance(shot->at(1079 - k, y)) <= 8;
    }
  EXPECT_GT(mirrored, total * 97 / 100) << mirrored << " of " << total;
  // Nowhere the camera's magenta, which would be a bar.
  for (int x = 0; x < 1620; x += 9)
    for (int y : {0, 480, 959}) EXPECT_GT(shot->at(x, y).distance({255, 0, 255, 255}), 60) << x << "," << y;
  // The (black) button shows inside the screen and not beyond its edge.
  EXPECT_LE(shot->at(560, 480).distance({0, 0, 0, 255}), 2);
  EXPECT_GT(shot->at(520, 480).distance({0, 0, 0, 255}), 60);
  // Resized, the window is filled anew at its new shape.
  SDL_SetWindowSize(backend.window(), 540, 1500);
  Input input;
  backend.pumpEvents(input);
  auto tall = wholeWindow(backend, scene.engine, scratch / "tall.png");
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->height(), 1500);
  EXPECT_EQ(backend.screenFit().origin, vec2(0, 270));
  for (int y : {0, 100, 1400, 1499}) EXPECT_GT(tall->at(270, y).distance({255, 0, 255, 255}), 60) << y;
}

using GameScreens = GameScreensTest;

TEST_F(GameScreens, AtItsOwnScaleTheScreenIsTheSamePictureInAWindowOfAnyShape) {
  Scratch scratch;
  for (const char* scene : {"MenuScene", "PlayScene", "LevelScene"}) {
    ASSERT_TRUE(engine.scenes().loadNow(scene));
    engine.runFrames(20);
    SdlBackend own(hiddenWindow());
    auto reference = drawAndCapture(own, engine, scratch / "own.png", 2);
    ASSERT_TRUE(reference);
    for (auto [w, h] : {std::pair{1620, 960}, std::pair{540, 1500}, std::pair{900, 960}}) {
      SdlBackend backend(hiddenWindow(RILLMARK_CONTENT_DIR, w, h));
      ASSERT_TRUE(backend.ok());
      auto shot = drawAndCapture(backend, engine, scratch / "shaped.png", 2);
      ASSERT_TRUE(shot);
      // Offset by whole pixels, a picture's sub-pixel place rounds the other way
      // now and then (floats lose their last bits past the offset): a text or a
      // turned picture a pixel over, no more.
      EXPECT_LT(differingPixels(*shot, *reference), int(kScreenSize.x * kScreenSize.y) / 100)
          << scene << " in " << w << "x" << h;
    }
  }
}

TEST(WindowFill, PointersLandOnTheScreenWhereTheFitShowsIt) {
  SdlBackend backend(hiddenWindow(RILLMARK_CONTENT_DIR, 1620, 960));
  ASSERT_TRUE(backend.ok());
  Input input;
  const Uint32 window = SDL_GetWindowID(backend.window());
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = window;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 640;
  e.button.y = 200;
  SDL_PushEvent(&e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.windowID = window;
  f.tfinger.fingerId = 3;
  f.tfinger.x = 0.1f;
  f.tfinger.y = 0.5f;
  SDL_PushEvent(&f);
  backend.pumpEvents(input);
  EXPECT_EQ(input.mousePosition(), vec2(100, 200));
  ASSERT_EQ(input.touchCount(), 1);
  // Left of the screen, over its scenery.
  EXPECT_NEAR(input.touch(0).position.x, 162 - 540, 0.01);
  EXPECT_NEAR(input.touch(0).position.y, 480, 0.01);
  EXPECT_EQ(input.screenFit().origin, vec2(540, 0));
  // The finger came last: hints now name touch gestures; a real mouse names its own.
  EXPECT_EQ(input.pointerDevice(), PointerDevice::Touch);
  SDL_PushEvent(&e);
  backend.pumpEvents(input);
  EXPECT_EQ(input.pointerDevice(), PointerDevice::Mouse);
}

}  // namespace
}  // namespace rillmark::test
