// The popup animation of panels and toasts, on the headless engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/render.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark {
namespace {

// One frame at 60 per second; the popup tests advance by this fixed step, so a time in seconds
// maps to a known number of frames.
constexpr float kDt = 1.0f / 60;

// A panel built hidden, as the scenes build theirs, then shown.
struct Popup : ::testing::Test {
  Engine engine;
  GameObject* panel = engine.createObject("panel");
  GameObject* body = panel->createChild("body");
  UIScaleAnimation* anim = nullptr;
  void SetUp() override {
    // Hidden before the component is added, so that popupTarget is already set when the
    // setActive(true) below opens the popup.
    panel->setActive(false);
    anim = panel->addComponent<UIScaleAnimation>();
    anim->popupTarget = body;
    panel->setActive(true);
  }
  float scale() const { return body->localScale().x; }
  // The scale at each frame over `seconds`.
  std::vector<float> run(float seconds) {
    std::vector<float> out;
    // Adding 0.5 rounds to the nearest whole frame: 0.17 s is 10.2 frames and runs 10, 0.4 s runs
    // 24.
    for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) {
      engine.runFrames(1, kDt);
      out.push_back(scale());
    }
    return out;
  }
};

TEST_F(Popup, GrowsAfterItsDelayOvershootsThenRestsAtFullSize) {
  ASSERT_TRUE(body->activeSelf());  // showing the panel opened it
  const auto waiting = run(0.17f);
  EXPECT_TRUE(std::all_of(waiting.begin(), waiting.end(), [](float s) { return s == 0; }))
      << "grew before its 0.2 s delay";
  const auto growing = run(0.4f);
  const float peak = *std::max_element(growing.begin(), growing.end());
  EXPECT_GT(peak, 1.15f) << "no overshoot";
  EXPECT_LT(peak, 1.25f);
  // Ten waiting frames plus five growing ones make index 4 the 15th frame, 0.25 s after opening.
  EXPECT_GT(growing[4], 0) << "still nothing 0.25 s after opening";
  EXPECT_FLOAT_EQ(scale(), 1);
  run(0.5f);
  EXPECT_FLOAT_EQ(scale(), 1);
}

TEST_F(Popup, ClosesAtOnceAndOpensAgainFromNothing) {
  run(1);
  anim->close();
  EXPECT_FALSE(body->activeSelf());
  // No frame has run since close(), so the scale must drop to zero within the call itself.
  EXPECT_EQ(scale(), 0);
  anim->open();
  EXPECT_TRUE(body->activeSelf());
  EXPECT_EQ(scale(), 0);
  run(0.15f);
  EXPECT_EQ(scale(), 0) << "the delay applies again";
  run(0.6f);
  EXPECT_FLOAT_EQ(scale(), 1);
  // Hiding the panel closes its body too.
  panel->setActive(false);
  // activeSelf() reads the body's own flag, which a hidden parent alone would leave true, so this
  // shows the body was really closed.
  EXPECT_FALSE(body->activeSelf());
}

TEST(Toast, ShowsItsTextAndAShowAgainRestartsItsThreeSeconds) {
  Engine engine;
  GameObject* toastObj = engine.createObject("Toast");
  auto* toast = toastObj->addComponent<ToastMessage>();
  GameObject* body = toastObj->createChild("body");
  body->setActive(false);
  toast->msg = body->createChild("msg");
  toast->msg->addComponent<Label>();
  auto* pop = toastObj->addComponent<UIScaleAnimation>();
  pop->popupTarget = body;
  // With the popup disabled and the body hidden, the frame run next must leave the toast closed
  // until show() is called.
  pop->setEnabled(false);
  engine.runFrames(1, kDt);
  ASSERT_FALSE(body->activeSelf());

  toast->show("Saved");
  EXPECT_TRUE(body->activeSelf());
  EXPECT_EQ(toast->msg->getComponent<Label>()->text, "Saved");
  engine.runFor(2, kDt);
  toast->show("Saved again");
  EXPECT_EQ(toast->msg->getComponent<Label>()->text, "Saved again");
  engine.runFor(2.9, kDt);  // 4.9 s after the first show, 2.9 after the second
  EXPECT_TRUE(body->activeSelf()) << "closed by the first show's timer";
  // This brings the second show to 3.1 s, just past its three seconds.
  engine.runFor(0.2, kDt);
  EXPECT_FALSE(body->activeSelf());
}

}  // namespace
}  // namespace rillmark
