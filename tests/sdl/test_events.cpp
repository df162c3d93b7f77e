// Device events arriving through SDL become the game's input state.
#include <gtest/gtest.h>

#include <cstring>

#include "frame_check.h"
#include "platform/input.h"

namespace rillmark::test {
namespace {

struct EventFixture : ::testing::Test {
  // Twice the logical size, so window pixels and logical pixels differ.
  SdlBackend backend{hiddenWindow(RILLMARK_CONTENT_DIR, 1080, 1920)};
  Input input;
  Uint32 windowId = 0;

  void SetUp() override {
    ASSERT_TRUE(backend.ok());
    windowId = SDL_GetWindowID(backend.window());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = k;
    push(e);
  }
  void mouseButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = windowId;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
};

TEST_F(EventFixture, ClosingTheWindowEndsTheLoop) {
  EXPECT_TRUE(backend.pumpEvents(input));
  SDL_Event e{};
  e.type = SDL_QUIT;
  push(e);
  EXPECT_FALSE(backend.pumpEvents(input));
  EXPECT_TRUE(backend.pumpEvents(input));
}

TEST_F(EventFixture, KeysBecomeGameKeysAndRepeatsAreNotNewPresses) {
  key(SDLK_a, true);
  key(SDLK_7, true);
  key(SDLK_ESCAPE, true);
  key(SDLK_LEFT, true);
  key(SDLK_F13, true);  // no game key: ignored
  backend.pumpEvents(input);
  EXPECT_TRUE(input.getKeyDown(KeyCode::A));
  EXPECT_TRUE(input.getKey(KeyCode::Alpha7));
  EXPECT_TRUE(input.getKey(KeyCode::Escape));
  EXPECT_TRUE(input.getKey(KeyCode::LeftArrow));
  EXPECT_FALSE(input.getKey(KeyCode::B));
  input.endFrame();

  key(SDLK_a, false);
  key(SDLK_a, true, true);  // auto-repeat after release must not press again
  backend.pumpEvents(input);
  EXPECT_TRUE(input.getKeyUp(KeyCode::A));
  EXPECT_FALSE(input.getKey(KeyCode::A));
}

TEST_F(EventFixture, MouseArrivesInLogicalPixelsWithGameButtonNumbers) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId;
  e.motion.x = 540;
  e.motion.y = 960;
  push(e);
  mouseButton(SDL_BUTTON_RIGHT, true, 200, 400);
  backend.pumpEvents(input);
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.mousePosition(), vec2(100, 200));
  // The pointer actions the UI layer hit-tests: a move to the press point, then the press.
  const auto actions = input.takePointerActions();
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions.front().position, vec2(270, 480));
  EXPECT_EQ(actions.back().kind, PointerAction::Down);
  EXPECT_EQ(actions.back().position, vec2(100, 200));
  EXPECT_EQ(actions.back().button, 1);

  input.endFrame();
  mouseButton(SDL_BUTTON_MIDDLE, true, 200, 400);
  mouseButton(SDL_BUTTON_LEFT, true, 200, 400);
  backend.pumpEvents(input);
  EXPECT_TRUE(input.getMouseButtonDown(2));
  EXPECT_TRUE(input.getMouseButtonDown(0));
}

// No touch screen: the hints name mouse gestures from the first frame, and a
// finger that does touch after all wins from then on.
TEST_F(EventFixture, WithoutATouchScreenThePointerIsTheMouseUntilAFingerTouches) {
  ASSERT_EQ(SDL_GetNumTouchDevices(), 0);
  backend.pumpEvents(input);
  EXPECT_EQ(input.pointerDevice(), PointerDevice::Mouse);
  finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  backend.pumpEvents(input);
  EXPECT_EQ(input.pointerDevice(), PointerDevice::Touch);
  backend.pumpEvents(input);
  EXPECT_EQ(input.pointerDevice(), PointerDevice::Touch);
}

TEST_F(EventFixture, WheelTextAndTouchesReachTheInput) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = windowId;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(wheel);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = windowId;
  std::strcpy(text.text.text, "h\xC3\xA9");
  push(text);
  finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
  backend.pumpEvents(input);
  EXPECT_FLOAT_EQ(input.scrollDelta(), 2);
  EXPECT_EQ(input.typedText(), "h\xC3\xA9");
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, 7);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_NEAR(input.touch(0).position.x, 135, 0.01);
  EXPECT_NEAR(input.touch(0).position.y, 720, 0.01);
  input.endFrame();

  finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  backend.pumpEvents(input);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_NEAR(input.touch(0).deltaPosition.x, 135, 0.01);
  EXPECT_NEAR(input.touch(0).deltaPosition.y, -240, 0.01);
}

}  // namespace
}  // namespace rillmark::test

namespace rillmark::test {
namespace {

// The screen sleeps as the desktop decides until the game asks otherwise, and
// that request waits for the first frame to be up.
TEST(ScreenSaver, LeftAloneUntilTheGameKeepsTheScreenOnAfterItsFirstFrame) {
  SdlBackend backend{hiddenWindow(RILLMARK_CONTENT_DIR, 540, 960)};
  ASSERT_TRUE(backend.ok());
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the video's start keeps it as it was";
  backend.setKeepScreenOn(true);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "asked before the first frame";
  Engine engine;
  backend.render(engine);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "not in the first frame either";
  backend.render(engine);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  backend.setKeepScreenOn(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "later requests go at once";
}

// A game controller plugged in while the game runs: the backend rumbles it,
// and once it is gone nothing can vibrate.
TEST(Vibration, AnAttachedControllerRumblesAndADetachedOneNoLonger) {
  SdlBackend backend{hiddenWindow(RILLMARK_CONTENT_DIR, 540, 960)};
  ASSERT_TRUE(backend.ok());
  Input input;
  backend.pumpEvents(input);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the first frame does not wait for controllers";
  Engine engine;
  backend.render(engine);
  backend.pumpEvents(input);
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  EXPECT_FALSE(backend.canVibrate());
  EXPECT_FALSE(backend.vibrate(60));

  static std::vector<std::pair<int, int>> rumbles;
  rumbles.clear();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  desc.Rumble = [](void*, Uint16 low, Uint16 high) {
    rumbles.emplace_back(low, high);
    return 0;
  };
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  backend.pumpEvents(input);
  EXPECT_TRUE(backend.canVibrate());
  EXPECT_TRUE(backend.vibrate(60));
  ASSERT_FALSE(rumbles.empty());
  EXPECT_GT(rumbles.back().first + rumbles.back().second, 0);

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  backend.pumpEvents(input);
  EXPECT_FALSE(backend.canVibrate());
  EXPECT_FALSE(backend.vibrate(60));
}

}  // namespace
}  // namespace rillmark::test
