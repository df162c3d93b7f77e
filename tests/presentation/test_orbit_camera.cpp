// The orbit rig on the headless engine, driven by synthetic mouse and touch input.
#include <gtest/gtest.h>

#include <cmath>

#include "input_driver.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "presentation/orbit_camera.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// Checks the orbit camera by feeding synthetic mouse, wheel and touch input into an engine and
// reading the component's public fields and the resulting transforms. A Rig is one private world:
// a target at the origin, a rig object carrying the OrbitCamera, and a camera below it. Its
// constructor runs one frame, so the component has started with pitch 30 and yaw 10 before a test
// changes anything. From there a test sets fields, sends input that advances frames, often lets
// the motion settle, and compares angles, distance or pan with values worked out by hand.
// Expectations lean on the starting distance of 5.
struct Rig {
  Engine engine;
  // Bound to the engine by reference, so it has to be declared after it: members are built in
  // declaration order.
  InputDriver input{engine};
  GameObject* target = nullptr;
  GameObject* rig = nullptr;
  GameObject* cam = nullptr;
  OrbitCamera* orbit = nullptr;

  explicit Rig(InputType selection = InputType::MOUSE) {
    target = engine.createObject("target");
    rig = engine.createObject("rig");
    // Set before the component is added, because the orbit takes its first angles from the rig at
    // start.
    rig->setLocalEulerAngles({30, 10, 0});
    cam = rig->createChild("camera");
    cam->addComponent<Camera>()->orthographic = false;
    orbit = rig->addComponent<OrbitCamera>();
    orbit->target = target;
    orbit->InputSelection = selection;
    orbit->orbitKey = KeyCode::Mouse0;
    // The pointer rests mid-screen before the first frame, and later drags begin there unless a
    // test moves it. The panel test relies on this to have the pointer over its middle band.
    input.point({270, 480});
    input.frame();  // start
  }
  float distanceToTarget() const { return glm::distance(rig->position(), target->position()); }
  // Lets every velocity die away.
  void settle() { input.frame(600); }
};

TEST(OrbitCamera, StartTakesTheRigsAnglesAndTheCameraBelowIt) {
  Rig r;
  EXPECT_NEAR(r.orbit->rotationXAxis, 30, 1e-3);
  EXPECT_NEAR(r.orbit->rotationYAxis, 10, 1e-3);
  EXPECT_EQ(r.orbit->targetPanCam, r.cam);
  EXPECT_FALSE(r.orbit->useTouch);
  // The temporary Rig lives until the end of the full expression, so reading through its orbit
  // pointer is still valid here.
  EXPECT_TRUE(Rig(InputType::AUTOMATIC).orbit->useTouch);
  EXPECT_TRUE(Rig(InputType::TOUCH).orbit->useTouch);
}

TEST(OrbitCamera, WithoutATargetNothingMovesOrReacts) {
  Rig r;
  // Cleared only after start, so the angles are already taken and the test covers losing a target
  // at run time.
  r.orbit->target = nullptr;
  const vec3 at = r.rig->position();
  const quat facing = r.rig->rotation();
  r.input.drag(KeyCode::Mouse0, {12, 7}, 10);
  r.input.scroll(1);
  EXPECT_EQ(r.rig->position(), at);
  EXPECT_EQ(r.rig->rotation(), facing);
  EXPECT_EQ(r.orbit->velocityX, 0);
  EXPECT_EQ(r.orbit->distance, 5);
}

TEST(OrbitCamera, TheWheelZoomsByFiveUnitsANotchWithinTheLimitsAndTheRigGlides) {
  // The goal is 5 - notches * zoomSpeed * 5, held between 3 and 15. Half a notch at 0.4 gives 5 -
  // 1 = 4; one full notch would give 0 and stops at 3; three notches back would give 20 and stop
  // at 15.
  struct Case {
    float notches, zoomSpeed, distance;
  } cases[] = {{0.2f, 1, 4}, {0.5f, 0.4f, 4}, {1, 1, 3}, {-1, 1, 10}, {-3, 1, 15}, {-1, 0.5f, 7.5f}};
  for (const Case& c : cases) {
    Rig r;
    r.orbit->zoomSpeed = c.zoomSpeed;
    // Scrolling runs one frame itself, so the used distance has taken exactly one step by the
    // checks below: for a goal of 10 it is 5 + 5 * 2 / 60, about 5.17.
    r.input.scroll(c.notches);
    EXPECT_FLOAT_EQ(r.orbit->distance, c.distance) << c.notches << " notches at " << c.zoomSpeed;
    // One frame moves the used distance a step of clamp01(smoothTime * dt) of the way.
    EXPECT_NEAR(r.orbit->lerpDistance, 5 + (c.distance - 5) * 2 * kDt, 1e-4);
    r.input.frame(300);
    EXPECT_NEAR(r.distanceToTarget(), c.distance, 1e-3);
  }
}

TEST(OrbitCamera, MouseOrbitingNeedsTheOrbitKey) {
  Rig r;
  r.orbit->orbitKey = KeyCode::None;
  r.input.drag(KeyCode::Mouse0, {10, 0}, 5);
  EXPECT_FLOAT_EQ(r.orbit->rotationYAxis, 10);
  r.orbit->orbitKey = KeyCode::Mouse0;
  r.input.drag(KeyCode::Mouse0, {10, 0}, 5);
  EXPECT_GT(r.orbit->rotationYAxis, 10);
  // Upward movement lowers the pitch.
  r.input.drag(KeyCode::Mouse0, {0, -2}, 1);
  // The earlier drags were purely horizontal, so the pitch was still at its starting 30 before
  // this one.
  EXPECT_LT(r.orbit->rotationXAxis, 30);
}

TEST(OrbitCamera, AnglesAreClampedNotWrappedAndZeroLimitsLeaveThemFree) {
  struct Case {
    vec2 pitchLimits, yawLimits, drag;
    float pitch, yaw;  // NaN: only "beyond the default limit" is asked
  } cases[] = {
      {{-20, 80}, {-360, 360}, {0, 40}, 80, NAN},    // pulled down: stops at 80
      {{-20, 80}, {-360, 360}, {0, -40}, -20, NAN},  // pushed up: stops at -20
      {{-20, 80}, {-360, 360}, {60, 0}, NAN, 360},   // turned past a full turn: stops, no wrap
      {{-20, 80}, {-360, 360}, {-60, 0}, NAN, -360},
      {{0, 0}, {-360, 360}, {0, 40}, NAN, NAN},
      {{-20, 80}, {0, 0}, {60, 0}, NAN, NAN},
  };
  for (const Case& c : cases) {
    Rig r;
    r.orbit->yMinLimit = c.pitchLimits.x;
    r.orbit->yMaxLimit = c.pitchLimits.y;
    r.orbit->xMinLimit = c.yawLimits.x;
    r.orbit->xMaxLimit = c.yawLimits.y;
    r.input.drag(KeyCode::Mouse0, c.drag, 20);
    r.settle();
    // NaN equals nothing, itself included, so a comparison against it would fail; the angle is
    // skipped instead.
    if (!std::isnan(c.pitch)) {
      EXPECT_FLOAT_EQ(r.orbit->rotationXAxis, c.pitch);
    }
    if (!std::isnan(c.yaw)) {
      EXPECT_FLOAT_EQ(r.orbit->rotationYAxis, c.yaw);
    }
    // A pair of zeros switches the clamp off, so the same drag that stops at 80 in the first row
    // has to carry the pitch beyond it.
    if (c.pitchLimits == vec2(0, 0)) {
      EXPECT_GT(r.orbit->rotationXAxis, 80);
    }
    if (c.yawLimits == vec2(0, 0)) {
      EXPECT_GT(r.orbit->rotationYAxis, 360);
    }
  }
}

TEST(OrbitCamera, TheRigSitsOnItsOrbitFacingTheTarget) {
  Rig r;
  r.target->setLocalPosition({2, 1, -3});
  // The offset is added along world x after the rotation, not along the rig's own right. The rig
  // therefore looks parallel to the line through the target, half a unit beside it.
  r.orbit->xOffset = 0.5f;
  r.input.drag(KeyCode::Mouse0, {15, 4}, 6);
  r.settle();
  const quat q = eulerToQuat({r.orbit->rotationXAxis, r.orbit->rotationYAxis, 0});
  const vec3 expected = q * vec3(0, 0, -5) + vec3(2, 1, -3) + vec3(0.5f, 0, 0);
  EXPECT_LT(glm::distance(r.rig->position(), expected), 1e-3);
  EXPECT_LT(glm::distance(r.rig->forward(), q * vec3(0, 0, 1)), 1e-4);
}

TEST(OrbitCamera, InterfaceUnderThePointerBlocksOrbitingOnlyWhenAskedButNeverTheWheel) {
  for (bool blocks : {false, true}) {
    Rig r;
    GameObject* canvas = r.engine.createObject("canvas");
    canvas->addComponent<Canvas>();
    canvas->createChild("panel")->addComponent<Image>()->size = {540, 300};  // the middle band of the screen
    r.orbit->UiBlocksInteraction = blocks;
    r.input.drag(KeyCode::Mouse0, {8, 0}, 5);
    // The flag reports interface under the pointer in both runs; UiBlocksInteraction only decides
    // whether orbiting obeys it.
    EXPECT_TRUE(r.orbit->uiBlocking);
    EXPECT_EQ(r.orbit->rotationYAxis > 10, !blocks) << "blocking " << blocks;
    r.input.scroll(0.2f);
    EXPECT_FLOAT_EQ(r.orbit->distance, 4);
    r.input.point({270, 900});  // off the panel
    r.input.drag(KeyCode::Mouse0, {-8, 0}, 1);
    EXPECT_FALSE(r.orbit->uiBlocking);
  }
}

TEST(OrbitCamera, AFingerOnAButtonStillOrbitsWhenTheInterfaceDoesNotBlock) {
  for (bool blocks : {false, true}) {
    Rig r(InputType::TOUCH);
    GameObject* canvas = r.engine.createObject("canvas");
    canvas->addComponent<Canvas>();
    // Covers the whole 540 by 960 screen, so the finger stays on it for the entire swipe.
    canvas->createChild("button")->addComponent<Image>()->size = {540, 960};
    r.orbit->UiBlocksInteraction = blocks;
    r.input.swipe(0, {100, 400}, {6, 0}, 8);
    EXPECT_EQ(r.orbit->rotationYAxis > 10, !blocks) << "blocking " << blocks;
  }
}

TEST(OrbitCamera, APinchZoomsAndWithBlockingInPlayDrivesTowardsALimit) {
  // Two fingers 200 px apart close to 100 px in one frame: delta = +100.
  auto pinch = [](Rig& r) {
    Input& in = r.engine.input();
    in.touchDown(0, {170, 480}, r.engine.time());
    in.touchDown(1, {370, 480}, r.engine.time());
    // The touches need a frame at their starting places, so that the next one sees only the
    // movement.
    r.input.frame();
    in.touchMove(0, {220, 480}, r.engine.time() + kDt);
    in.touchMove(1, {320, 480}, r.engine.time() + kDt);
    r.input.frame();
  };
  {
    Rig r(InputType::TOUCH);
    // Kept small so the result, 10, stays inside the far limit; at a speed of 1 the same pinch
    // would run straight into 15.
    r.orbit->zoomSpeed = 0.01f;
    pinch(r);
    EXPECT_NEAR(r.orbit->distance, 5 + 100 * 0.01f * 5, 1e-4);
  }
  {
    Rig r(InputType::TOUCH);
    // There is no canvas in this rig: the switch alone changes how a pinch is handled. With
    // zoomSpeed 1 the step is 0.2 / 60 of the 10 units to the limit, so the distance becomes about
    // 5.033.
    r.orbit->UiBlocksInteraction = true;
    pinch(r);
    // goal = the far limit; one step of clamp01(zoomSpeed * dt * smoothTime * 0.1).
    EXPECT_NEAR(r.orbit->distance, 5 + (15 - 5) * (kDt * 2 * 0.1f), 1e-4);
  }
}

TEST(OrbitCamera, GroundHoveringStopsPitchingDownNearTheGroundAndLetsGoAboveIt) {
  Rig r;
  GameObject* ground = r.engine.createObject("ground");
  auto* box = ground->addComponent<BoxCollider>();
  // Half a unit down with a height of 1 puts the top face exactly at y = 0, so heights above the
  // ground equal world y.
  box->center = {0, -0.5f, 0};
  box->size = {100, 1, 100};
  r.orbit->GroundHoverDistance = 5;
  // Both values are set so the rig is at 6 at once instead of gliding there.
  r.orbit->distance = r.orbit->lerpDistance = 6;  // 6 sin 30 = 3 above the ground
  r.input.frame(2);
  EXPECT_FLOAT_EQ(r.orbit->yMinLimit, r.orbit->rotationXAxis);
  r.input.drag(KeyCode::Mouse0, {0, -10}, 5);  // tries to pitch lower
  r.settle();
  EXPECT_NEAR(r.orbit->rotationXAxis, 30, 1e-3);
  r.target->setLocalPosition({0, 4, 0});  // now 7 above the ground
  r.input.frame(2);
  EXPECT_FLOAT_EQ(r.orbit->yMinLimit, r.orbit->storedLimit);
  // The stored limit must still be the original -20; had the raised limit of 30 been stored over
  // it, the release above the ground would restore nothing.
  EXPECT_FLOAT_EQ(r.orbit->storedLimit, -20);
}

TEST(OrbitCamera, AnObstacleBetweenTargetAndRigPullsTheDistanceInButNotPastTheMinimum) {
  Rig r;
  r.orbit->NoObjectsBetween = true;
  r.input.frame(2);
  EXPECT_FLOAT_EQ(r.orbit->distance, 5);
  GameObject* wall = r.engine.createObject("wall");
  // Halfway is 2.5 from the target, nearer than the minimum distance of 3, so the wall still
  // stands between them when the distance reaches its limit.
  wall->setPosition(r.target->position() + (r.rig->position() - r.target->position()) * 0.5f);
  wall->addComponent<BoxCollider>()->size = vec3(0.5f);
  r.input.frame();
  EXPECT_LT(r.orbit->distance, 5);
  r.input.frame(2000);
  EXPECT_NEAR(r.orbit->distance, r.orbit->distanceMin, 1e-3);
}

TEST(OrbitCamera, PanSumsStayAndTheirOffsetGrowsWithTheDistance) {
  Rig r;
  r.orbit->enablePanning = true;
  r.orbit->panKey = KeyCode::Mouse1;
  r.input.drag(KeyCode::Mouse1, {5, 0}, 2);  // 10 px right
  EXPECT_FLOAT_EQ(r.orbit->velocityPanX, 10 * 0.2f);
  r.settle();
  EXPECT_FLOAT_EQ(r.orbit->velocityPanX, 2);  // never damped
  // The camera shifts against the drag by pan * distance / 10: -1 at distance 5, and -2 once the
  // wheel has taken the rig out to 10.
  EXPECT_NEAR(r.cam->localPosition().x, -2 * 5 / 10.0f, 1e-3);
  r.input.scroll(-1);  // out to 10
  r.settle();
  EXPECT_NEAR(r.cam->localPosition().x, -2 * 10 / 10.0f, 1e-3);
  r.orbit->LimitPan = true;
  // The unlimited offset is -2 at this point, so the left limit has something to cut.
  r.orbit->PanLimitsLeftRight = {-1.5f, 1.5f};
  r.input.frame();
  EXPECT_FLOAT_EQ(r.cam->localPosition().x, -1.5f);
}

TEST(OrbitCamera, PanningNeedsThePanKeyAndTheSwitch) {
  Rig r;
  r.orbit->panKey = KeyCode::Mouse1;
  r.input.drag(KeyCode::Mouse1, {5, 5}, 2);
  EXPECT_EQ(r.orbit->velocityPanX, 0);
  r.orbit->enablePanning = true;
  r.input.drag(KeyCode::Mouse2, {5, 5}, 2);
  EXPECT_EQ(r.orbit->velocityPanX, 0);
  r.input.drag(KeyCode::Mouse1, {0, 5}, 2);  // downward: negative upward movement
  EXPECT_FLOAT_EQ(r.orbit->velocityPanY, -10 * 0.2f);
}

TEST(OrbitCamera, ResetValuesKeepsTheViewAndThePanWhereTheyAre) {
  Rig r;
  r.orbit->enablePanning = true;
  r.orbit->panKey = KeyCode::Mouse1;
  r.input.drag(KeyCode::Mouse0, {-20, 3}, 6);  // yaw goes negative
  r.input.drag(KeyCode::Mouse1, {4, -3}, 3);
  // Motion left over from the drags would otherwise look like a change caused by the reset.
  r.settle();
  ASSERT_LT(r.orbit->rotationYAxis, 0);
  const quat facing = r.rig->rotation();
  const vec3 pan = r.cam->localPosition();
  // Planted so that the reset has a velocity to clear.
  r.orbit->velocityX = 3;
  r.orbit->ResetValues();
  EXPECT_EQ(r.orbit->velocityX, 0);
  EXPECT_EQ(r.orbit->velocityY, 0);
  r.input.frame(120);
  // A quaternion and its negative describe the same rotation, hence the absolute value.
  EXPECT_GT(std::abs(glm::dot(r.rig->rotation(), facing)), 1 - 1e-6f);
  EXPECT_LT(glm::distance(r.cam->localPosition(), pan), 1e-3);
}

TEST(OrbitCamera, AutomaticOrbitingSettlesAtAboutHalfTheOrbitingSpeed) {
  Rig r;
  r.orbit->enableAutomaticOrbiting = true;
  r.orbit->orbitingSpeed = 1.2f;
  // Equal zero limits free the yaw, so no clamp interferes during the 600 frames.
  r.orbit->xMinLimit = r.orbit->xMaxLimit = 0;
  r.input.frame(600);
  const float t = kDt * 2;
  // With t = 1/30 this is 1.2 * 0.9667 / 1.9667, about 0.59, a little under half of 1.2.
  EXPECT_NEAR(r.orbit->velocityX, 1.2f * (1 - t) / (2 - t), 1e-4);
}

}  // namespace

namespace {

// Fingers pan on a touch screen: two of them by the mean of their moves when
// the pan key is not the first button, one alone when it is. Screen y runs
// down, so a move down pans by a negative amount.
TEST(OrbitCamera, FingersPanByTheirMeanMoveOneOrTwoByThePanKey) {
  struct Case {
    KeyCode panKey;
    std::vector<vec2> moves;  // one per finger, in one frame
    vec2 pan;                 // the pan sums' change, in units of panSpeed * 0.05 * finger factor
  } cases[] = {
      {KeyCode::Mouse1, {{10, 0}, {10, 0}}, {10, 0}},
      {KeyCode::Mouse1, {{20, 0}, {0, 0}}, {10, 0}},
      {KeyCode::Mouse1, {{0, 8}, {0, 4}}, {0, -6}},
      {KeyCode::Mouse1, {{10, 0}}, {0, 0}},  // one finger orbits instead
      {KeyCode::Mouse0, {{10, 0}}, {10, 0}},
      {KeyCode::Mouse0, {{0, -6}}, {0, 6}},
      {KeyCode::Mouse0, {{10, 0}, {10, 0}}, {0, 0}},  // two fingers zoom instead
  };
  for (const Case& c : cases) {
    Rig r(InputType::TOUCH);
    r.orbit->enablePanning = true;
    r.orbit->panKey = c.panKey;
    r.orbit->panSpeed = 0.5f;
    // Two moving fingers could also zoom; with that off, only the pan responds.
    r.orbit->enableZooming = false;
    Input& in = r.engine.input();
    std::vector<vec2> at;
    for (size_t f = 0; f < c.moves.size(); ++f) {
      at.push_back({150 + 200 * float(f), 480});
      in.touchDown(int(f), at[f], r.engine.time());
    }
    r.input.frame();
    for (size_t f = 0; f < c.moves.size(); ++f) in.touchMove(int(f), at[f] + c.moves[f], r.engine.time() + kDt);
    r.input.frame();
    // Taken from the touch's own deltaTime rather than assumed; the 0.001 keeps the quotient
    // finite when that time is 0.
    const float factor = kDt / (in.touch(0).deltaTime + 0.001f);
    // Fingers moving 20 and 0 px average 10, which gives 10 * 0.5 * 0.05 = 0.25 before the factor.
    const vec2 want = c.pan * 0.5f * 0.05f * factor;
    const std::string what = std::to_string(c.moves.size()) + " finger(s), move " + std::to_string(c.moves[0].x) +
                             "," + std::to_string(c.moves[0].y);
    EXPECT_NEAR(r.orbit->velocityPanX, want.x, 1e-5) << what;
    EXPECT_NEAR(r.orbit->velocityPanY, want.y, 1e-5) << what;
  }
}

}  // namespace
