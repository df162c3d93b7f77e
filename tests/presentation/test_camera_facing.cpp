// The drag-turned model that keeps a camera beside it, objects facing a camera,
// and the position report on release.
#include <gtest/gtest.h>

#include <string>

#include "input_driver.h"
#include "platform/log.h"
#include "platform/render.h"
#include "presentation/camera_facing.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// The camera starts 2 units from the model, nearer than the minimum that even one active part
// gives (15), so the tests can watch it being moved outwards.
struct Stage {
  Engine engine;
  InputDriver input{engine};
  GameObject* model = nullptr;
  GameObject* camera = nullptr;
  GameObject* turner = nullptr;
  CameraMovement* movement = nullptr;

  // A model with `parts` children, the first `active` of them switched on.
  Stage(int parts, int active) {
    model = engine.createObject("model");
    // Stage(4, 2) makes four children with 0 and 1 on, 2 and 3 off.
    for (int i = 0; i < parts; ++i) model->createChild("part")->setActive(i < active);
    camera = engine.createObject("camera");
    camera->setLocalPosition({0, 0, -2});
    camera->addComponent<Camera>();
    turner = engine.createObject("turner");
    movement = turner->addComponent<CameraMovement>();
    movement->targetObject = model;
    movement->mainCamera = camera;
  }
  float distance() const { return glm::distance(camera->localPosition(), model->localPosition()); }
};

TEST(CameraMovement, LeavesTheCameraAloneForItsFirstFifteenHundredths) {
  Stage s(3, 3);
  log::LogCapture logs;
  s.input.frame(8);  // 0.133 s
  EXPECT_FALSE(s.movement->set_distance);
  EXPECT_EQ(s.camera->localPosition(), vec3(0, 0, -2));
  // Ten frames in all are 0.167 s, just past the 0.15 s wait. The distance is then set once from
  // the count: 15 for each active part, so 3 parts give 45.
  s.input.frame(2);
  EXPECT_TRUE(s.movement->set_distance);
  EXPECT_TRUE(logs.contains("Number of active immediate children: 3"));
  EXPECT_FLOAT_EQ(s.movement->minDistance, 45);
}

// The case {3, 3, false, 0} separates a child's own switch from its state in the scene: all three
// are on, but the hidden holder above the model makes them inactive, so the count is 0.
TEST(CameraMovement, CountsOnlyImmediateChildrenThatAreActiveInTheScene) {
  struct Case {
    int parts, active;
    bool modelShown;
    int counted;
  } cases[] = {{4, 2, true, 2}, {3, 3, false, 0}, {2, 0, true, 0}, {1, 1, true, 1}};
  for (const Case& c : cases) {
    Stage s(c.parts, c.active);
    // Deeper descendants are active too when the model shows, and would raise the count if the
    // walk went below the first level.
    s.model->child(0)->createChild("grandchild")->createChild("great-grandchild");
    GameObject* holder = s.engine.createObject("holder");
    s.model->setParent(holder);
    holder->setActive(c.modelShown);
    log::LogCapture logs;
    // 12 frames are 0.2 s, enough for the delayed count to have been made and logged.
    s.input.frame(12);
    EXPECT_TRUE(logs.contains("Number of active immediate children: " + std::to_string(c.counted)))
        << c.parts << " parts, " << c.active << " on";
    EXPECT_FLOAT_EQ(s.movement->minDistance, 15.0f * float(c.counted));
  }
}

TEST(CameraMovement, WithAMinimumAboveTheMaximumTheCameraHoversAtTheMinimum) {
  Stage s(3, 3);
  // 40 s of frames, so that the check sees where the camera settles and not its way out from 2 to
  // 45.
  s.input.frame(2400);
  // Raised to 45 while below it, lowered to 10 once past it: it hangs just under 45.
  EXPECT_NEAR(s.distance(), 45, 1.0);
  EXPECT_LE(s.distance(), 45.01f);
  // Beside the model along the camera's right, at the model's height.
  const vec3 d = glm::normalize(s.camera->localPosition() - s.model->localPosition());
  // The dot product of two unit vectors is the cosine of their angle; above 0.999 they are less
  // than 3 degrees apart.
  EXPECT_GT(glm::dot(d, s.camera->right()), 0.999f);
}

// No active part makes the minimum 15 * 0 = 0, so only the maximum of 10 is left to act, and it
// draws the camera in from 30.
TEST(CameraMovement, WithoutActivePartsTheDistanceIsOnlyCappedAtTheMaximum) {
  Stage s(2, 0);
  s.camera->setLocalPosition({30, 0, 0});  // already along its right of the model
  s.input.frame(1200);
  EXPECT_NEAR(s.distance(), 10, 1e-2);
}

TEST(CameraMovement, MouseDragsTurnAboutXAndFingerDragsAboutZInTheSameFrame) {
  Stage s(1, 1);
  s.input.frame();
  Input& in = s.engine.input();
  // The finger goes down a frame before it moves, so that the next frame sees a drag of 10 pixels
  // and not a new touch.
  in.touchDown(0, {100, 100}, s.engine.time());
  s.input.frame();
  in.setMouseButton(0, true);
  in.moveMouse(in.mousePosition() + vec2(30, 0));
  in.touchMove(0, {110, 100}, s.engine.time() + kDt);
  s.input.frame();
  // -(30 * 0.2) about x after -(10 * 0.2) about z, both about the object's own axes.
  const quat expected = glm::angleAxis(glm::radians(-2.0f), vec3(0, 0, 1)) *
                        glm::angleAxis(glm::radians(-6.0f), vec3(1, 0, 0));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped; a size of 1 means equal.
  EXPECT_GT(std::abs(glm::dot(s.turner->localRotation(), expected)), 1 - 1e-6f);
  // A held button without movement turns nothing.
  const quat held = s.turner->localRotation();
  s.input.frame();
  EXPECT_GT(std::abs(glm::dot(s.turner->localRotation(), held)), 1 - 1e-6f);
}

TEST(LookAtCamera, FacesTheMainCameraEveryFrameUnlessOnlyOnAwake) {
  Engine engine;
  InputDriver input{engine};
  GameObject* cam = engine.createObject("camera");
  cam->setLocalPosition({0, 5, -10});
  cam->addComponent<Camera>();
  GameObject* follower = engine.createObject("follower");
  follower->addComponent<LookAtCamera>();
  GameObject* once = engine.createObject("once");
  once->setLocalPosition({3, 0, 0});
  once->addComponent<LookAtCamera>()->lookOnlyOnAwake = true;
  // 1 when the object's forward axis points straight at the camera, 0 when it is square to it,
  // negative when it looks away.
  auto facing = [&](GameObject* o) { return glm::dot(o->forward(), glm::normalize(cam->position() - o->position())); };
  input.frame();
  EXPECT_GT(facing(follower), 0.9999f);
  EXPECT_GT(facing(once), 0.9999f);
  // The test sets no camera on the component, so this one was found by the component itself.
  EXPECT_EQ(follower->getComponent<LookAtCamera>()->lookAtCamera, cam->getComponent<Camera>());
  cam->setLocalPosition({8, 2, 6});
  input.frame();
  EXPECT_GT(facing(follower), 0.9999f);
  // From (3, 0, 0) the camera was towards (-3, 5, -10) and is now towards (5, 2, 6). The old
  // heading against the new one gives about -0.7, well under the bound.
  EXPECT_LT(facing(once), 0.5f);
  // Upright: the world's up stays up.
  EXPECT_NEAR(follower->right().y, 0, 1e-5);
}

TEST(CenterOnObject, ReportsItsWorldPositionWhenTheButtonIsReleased) {
  Engine engine;
  InputDriver input{engine};
  GameObject* parent = engine.createObject("parent");
  parent->setLocalPosition({1, 2, 3});
  GameObject* o = parent->createChild("centred");
  // The parent is not turned or scaled, so the world position is the plain sum (1, 2, 3) + (0.5,
  // 0, -1) = (1.5, 2, 2). A report of the local position would show 0.50 first.
  o->setLocalPosition({0.5f, 0, -1});
  o->addComponent<CenterOnObject>();
  log::LogCapture logs;
  input.press({10, 10});
  input.frame(3);
  EXPECT_TRUE(logs.lines().empty());
  input.release();
  // An assert and not an expect, since the next line reads the first entry and needs it to exist.
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(logs.lines()[0], "pos (1.50, 2.00, 2.00)");
}

}  // namespace
