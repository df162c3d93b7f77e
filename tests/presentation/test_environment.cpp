// The garden's landscape parts: the coin-spending filler, trees, the random
// decoration and the boat's loop.
#include <gtest/gtest.h>

#include <set>

#include "input_driver.h"
#include "platform/device.h"
#include "platform/render.h"
#include "presentation/environment.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

struct Filler : ::testing::Test {
  Engine engine;
  InputDriver input{engine};
  EnvironmentFiller* filler = nullptr;
  GameObject* coin = nullptr;
  // Shared with the filler, so the tests can read the level it writes without going through the
  // component.
  std::shared_ptr<Material> material = std::make_shared<Material>();

  void SetUp() override {
    coin = engine.createObject("Coin");
    coin->setActive(false);
    GameObject* well = engine.createObject("well");
    well->setLocalPosition({1, 2, 3});
    well->setLocalEulerAngles({0, 40, 0});
    filler = well->addComponent<EnvironmentFiller>();
    filler->imageToFill = material;
    filler->coinTemplate = coin;
    filler->fillSpeed = 6;
    // A press steps the level at once with the time of the frame before, so one frame of kDt has
    // to have passed before the first press.
    input.frame();
  }
  // Counts the objects at the root that bear the template's name, leaving out the template itself.
  int copies() {
    int n = 0;
    for (size_t i = 0; i < engine.root().childCount(); ++i)
      if (engine.root().child(i) != coin && engine.root().child(i)->name == "Coin") ++n;
    return n;
  }
  // These call the handlers directly, so the tests need no camera or collider for the press to
  // land on the well.
  void down() { filler->onPointerDown({}); }
  void up() { filler->onPointerUp({}); }
};

// One coin goes at the press and one in each of the next two frames, each adding 0.01 to the
// target: 3 * 0.01 = 0.03. The task has to end by itself when the coins run out, as no release is
// sent here.
TEST_F(Filler, HoldingWithThreeCoinsSpendsThemInThreeFramesAndStops) {
  filler->coins = 3;
  down();  // the first coin goes at once
  EXPECT_TRUE(filler->isFilling);
  EXPECT_EQ(filler->coins, 2);
  input.frame(2);
  EXPECT_EQ(filler->coins, 0);
  EXPECT_FLOAT_EQ(filler->targetFill, 0.03f);
  input.frame(5);
  EXPECT_EQ(filler->coins, 0);
  EXPECT_FLOAT_EQ(filler->targetFill, 0.03f);
  EXPECT_EQ(copies(), 3);
  EXPECT_EQ(filler->runningTasks(), 0);
  // Each copy stands where the filler is, unturned, and shows.
  for (size_t i = 0; i < engine.root().childCount(); ++i) {
    GameObject* c = engine.root().child(i);
    if (c == coin || c->name != "Coin") continue;
    EXPECT_LT(glm::distance(c->position(), vec3(1, 2, 3)), 1e-5f);
    EXPECT_EQ(c->rotation(), quat(1, 0, 0, 0));
    EXPECT_TRUE(c->activeSelf());
  }
  EXPECT_FALSE(coin->activeSelf());
}

// With a speed of 6 each step covers 6 / 60 = 0.1 of the gap. The first coin sets the target to
// 0.01 and the level to 0.001; the second sets them to 0.02 and 0.001 + 0.019 * 0.1 = 0.0029.
TEST_F(Filler, TheShownLevelFollowsTheTargetAtTheFillSpeed) {
  filler->coins = 50;
  float shown = 0, target = 0;
  down();
  for (int i = 0; i < 10; ++i) {
    // The step of the frame that spends coin i (the first was spent at the press,
    // with the frame time of the frame before).
    target += 0.01f;
    shown += (target - shown) * clamp01(6 * kDt);
    EXPECT_NEAR(material->getFloat("_FillAmount"), shown, 1e-5) << "coin " << i;
    input.frame();
  }
  up();
}

TEST_F(Filler, ReleasingEndsTheFillingAtTheNextFrameAndSpentCoinsStaySpent) {
  filler->coins = 10;
  down();
  input.frame(3);
  up();
  const int left = filler->coins;
  // Ten less one at the press and one in each of three frames. The four spent coins also account
  // for the target of 0.04 below.
  EXPECT_EQ(left, 6);
  input.frame();
  EXPECT_EQ(filler->coins, left);
  EXPECT_FALSE(filler->isFilling);
  EXPECT_FLOAT_EQ(filler->targetFill, 0.04f);
  down();  // a new press starts a new filling
  EXPECT_EQ(filler->coins, left - 1);
  up();
}

TEST_F(Filler, WithoutCoinsAPressIsIgnoredUntilCoinsAreAdded) {
  down();
  EXPECT_FALSE(filler->isFilling);
  EXPECT_EQ(filler->runningTasks(), 0);
  EXPECT_EQ(copies(), 0);
  filler->AddCoins(2);
  // No release came after the ignored press; it left no filling behind that could stand in the way
  // of this one.
  down();
  input.frame(3);
  EXPECT_EQ(filler->coins, 0);
  EXPECT_EQ(copies(), 2);
}

TEST_F(Filler, TheTargetNeverPassesOne) {
  // 150 coins would add up to 1.5 without the cap, and 160 frames are enough to spend them all.
  filler->coins = 150;
  down();
  input.frame(160);
  EXPECT_FLOAT_EQ(filler->targetFill, 1);
  EXPECT_LE(material->getFloat("_FillAmount"), 1);
}

TEST(Harvesting, EveryEnablingSwapsDryTreesForFreshOnes) {
  Engine engine;
  InputDriver input{engine};
  GameObject* orchard = engine.createObject("orchard");
  // Switched off before the component is added, so that the first enabling comes only once both
  // lists are filled.
  orchard->setActive(false);
  auto* h = orchard->addComponent<Harvesting>();
  for (int i = 0; i < 3; ++i) {
    h->dry_tress.push_back(engine.createObject("dry"));
    GameObject* fresh = engine.createObject("fresh");
    fresh->setActive(false);
    h->fresh_tress.push_back(fresh);
  }
  h->fresh_tress.push_back(engine.createObject("spare"));  // more fresh than dry is allowed
  h->fresh_tress.back()->setActive(false);
  input.frame();
  EXPECT_TRUE(h->dry_tress[0]->activeSelf());
  orchard->setActive(true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(h->dry_tress[size_t(i)]->activeSelf());
    EXPECT_TRUE(h->fresh_tress[size_t(i)]->activeSelf());
  }
  // The swap pairs the lists by index over the dry trees; index 3 has no dry partner, so the spare
  // stays hidden.
  EXPECT_FALSE(h->fresh_tress[3]->activeSelf());
  // Put back by hand, they turn again when the orchard is next enabled.
  orchard->setActive(false);
  h->dry_tress[1]->setActive(true);
  h->fresh_tress[1]->setActive(false);
  orchard->setActive(true);
  EXPECT_FALSE(h->dry_tress[1]->activeSelf());
  EXPECT_TRUE(h->fresh_tress[1]->activeSelf());
}

TEST(RandomObjects, EachEnablingShowsOneOfTheFirstThreeAndLeavesTheRest) {
  Engine engine;
  // A fixed seed makes the draws the same in each run, so the check that all three turn up cannot
  // fail by chance.
  device::setRandomSeed(7);
  GameObject* group = engine.createObject("group");
  group->setActive(false);
  auto* r = group->addComponent<RandomObjects>();
  for (int i = 0; i < 4; ++i) {
    GameObject* o = engine.createObject("candidate");
    o->setActive(false);
    r->objs.push_back(o);
  }
  std::set<int> seen;
  for (int round = 0; round < 60; ++round) {
    // The component only shows and does not hide, so without this the candidates of earlier rounds
    // would add to the count.
    for (auto* o : r->objs) o->setActive(false);
    group->setActive(true);
    int shown = -1, count = 0;
    for (int i = 0; i < 4; ++i)
      if (r->objs[size_t(i)]->activeSelf()) shown = i, ++count;
    // Exactly one active candidate makes `shown` the drawn one; the next check keeps the fourth,
    // index 3, out of the draw.
    ASSERT_EQ(count, 1);
    ASSERT_LT(shown, 3);
    seen.insert(shown);
    group->setActive(false);
  }
  EXPECT_EQ(seen.size(), 3u);
  // Nothing is hidden: a candidate shown before stays shown whatever is drawn.
  for (int round = 0; round < 10; ++round) {
    r->objs[0]->setActive(true);
    group->setActive(true);
    EXPECT_TRUE(r->objs[0]->activeSelf());
    group->setActive(false);
  }
}

// The boat starts at the origin and the waypoints are the other three corners of a 10-unit square,
// so the way back from the last to the first is the diagonal, about 14.1.
struct Boat : ::testing::Test {
  Engine engine;
  InputDriver input{engine};
  GameObject* boat = nullptr;
  BoatNavi* navi = nullptr;
  std::vector<vec3> points{{10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

  void SetUp() override {
    boat = engine.createObject("boat");
    navi = boat->addComponent<BoatNavi>();
    for (vec3 p : points) {
      GameObject* w = engine.createObject("waypoint");
      w->setLocalPosition(p);
      navi->waypoints.push_back(w);
    }
  }
};

TEST_F(Boat, SailsTheLoopInOrderAndHeadsForTheFirstAfterTheLast) {
  navi->moveSpeed = 6;
  std::vector<int> order;
  // Five arrivals take 10 + 10 + 10 + 14.1 + 10 = 54.1 units, about 9 s at speed 6. The limit of
  // 20 s ends the loop if the boat gets stuck.
  for (int f = 0; f < 60 * 20 && order.size() < 5; ++f) {
    const int before = navi->currentWaypointIndex;
    input.frame();
    // The index moves on upon arrival, so the value from before the frame names the waypoint just
    // reached.
    if (navi->currentWaypointIndex != before) {
      order.push_back(before);
      EXPECT_LT(glm::distance(boat->position(), points[size_t(before)]), 0.1f);
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(Boat, NeverStepsFurtherThanItsSpeedAllowsNorPastTheWaypoint) {
  navi->moveSpeed = 5;
  vec3 last = boat->position();
  for (int f = 0; f < 200; ++f) {
    input.frame();
    // 5 / 60 is about 0.083 units a frame; the small addition allows for float rounding.
    EXPECT_LE(glm::distance(boat->position(), last), 5 * kDt + 1e-4f);
    last = boat->position();
  }
  // A step longer than the way left ends on the waypoint itself.
  navi->moveSpeed = 1000;
  input.frame();
  // Adding 2 modulo 3 steps back one waypoint without going below zero: from index 0 it gives 2,
  // from 1 it gives 0. At 1000 a frame's step is 16.7, longer than the longest leg, so the boat
  // stands on the one just passed.
  EXPECT_LT(glm::distance(boat->position(), points[size_t((navi->currentWaypointIndex + 2) % 3)]), 1e-4f);
}

TEST_F(Boat, TurnsTowardsItsWaypointWithoutTilting) {
  // At this speed the boat covers only 0.05 units in the 5 s, so its heading hardly changes while
  // it turns.
  navi->moveSpeed = 0.01f;
  input.frame(300);
  const vec3 heading = glm::normalize(points[0] - boat->position());
  EXPECT_GT(glm::dot(boat->forward(), heading), 0.999f);
  EXPECT_NEAR(boat->up().y, 1, 1e-5);
}

TEST_F(Boat, WithoutWaypointsItStaysStill) {
  // An empty list must leave both position and index untouched; the position is compared exactly
  // because no movement at all is expected.
  navi->waypoints.clear();
  boat->setLocalPosition({2, 0, 2});
  input.frame(30);
  EXPECT_EQ(boat->position(), vec3(2, 0, 2));
  EXPECT_EQ(navi->currentWaypointIndex, 0);
}

}  // namespace
