/*
 * Checks the engine's frame loop, timed calls, coroutine tasks, object tree and template copies
 * from the outside. Most tests attach a Recorder to an object, advance the engine by frames or by
 * seconds, then compare the text its callbacks left in a shared journal, so both the order and the
 * number of calls are tested. Timer and task tests collect results in local containers that their
 * lambdas capture or receive by reference. Tree tests skip the journal and compare pointers and
 * transforms directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

using namespace rillmark;

namespace {

// Kept at file scope so that entries outlive the component that wrote them; the onDestroy line can
// still be read once its Recorder is gone.
std::vector<std::string> journal;

// Writes every callback it gets, with its name, to the journal.
class Recorder : public Behaviour<Recorder> {
 public:
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  std::string tag;
  // Optional hooks that let a test act from inside a callback, for example to destroy an object
  // while the engine is walking its lists.
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onLate;
  void awake() override { journal.push_back(tag + ".awake"); }
  void onEnable() override { journal.push_back(tag + ".onEnable"); }
  void start() override { journal.push_back(tag + ".start"); }
  void update() override {
    journal.push_back(tag + ".update");
    // The journal entry is written before the hook runs, so whatever the hook triggers appears
    // after it. The test for emptiness is needed because calling an empty std::function throws.
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override {
    journal.push_back(tag + ".lateUpdate");
    if (onLate) onLate(*this);
  }
  void fixedUpdate() override { journal.push_back(tag + ".fixedUpdate"); }
  void onDisable() override { journal.push_back(tag + ".onDisable"); }
  void onDestroy() override { journal.push_back(tag + ".onDestroy"); }
};

// On an active object awake and onEnable run inside addComponent, so their entries are in the
// journal before the caller gets the pointer. The component goes away with its object, so the
// pointer must not be used after that.
Recorder* addRecorder(GameObject* o, std::string tag) { return o->addComponent<Recorder>(std::move(tag)); }

// Googletest builds a new fixture, and so a new Engine, for each test. The journal is global and
// would carry entries over, which is why SetUp empties it.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  Engine engine;
};

TEST_F(EngineTest, LifecycleRunsInTheWrittenOrder) {
  // awake and onEnable when added to an active object; start just before the first
  // update; then one frame: fixed step, update, timed call, task, tween, late update,
  // deletion last.
  GameObject* o = engine.createObject("o");
  Recorder* r = addRecorder(o, "r");
  EXPECT_EQ(journal, (std::vector<std::string>{"r.awake", "r.onEnable"}));
  journal.clear();

  // A delay of 0 does not mean an immediate call: the entry is expected after r.update within the
  // next frame.
  r->invoke("timed", 0, [] { journal.push_back("call"); });
  // startTask runs the body up to its first co_await at once. Only the part after nextFrame writes
  // to the journal, so "task" lands inside the frame under test.
  r->startTask([]() -> Task {
    co_await nextFrame();
    journal.push_back("task");
  }());
  engine.tweens().custom(o, 0, 10, [](float) { journal.push_back("tween"); });
  r->onLate = [&](Recorder& self) { engine.destroy(self.gameObject()); };
  // A frame of exactly one fixed step gives a single fixedUpdate entry. Note that r.start comes
  // before the fixed step too, not just before update. The destroy requested in lateUpdate is
  // carried out at the end of this same frame, so o and r must not be used afterwards.
  engine.frame(Engine::fixedDeltaTime);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.start", "r.fixedUpdate", "r.update", "call", "task",
                                               "tween", "r.lateUpdate", "r.onDisable", "r.onDestroy"}));
}

TEST_F(EngineTest, ActivationDeliversEnableAndDisableThroughTheHierarchy) {
  GameObject* parent = engine.createObject("p");
  GameObject* child = parent->createChild("c");
  addRecorder(child, "c");
  parent->setActive(false);
  // Switching off the parent changes the child's effective state but leaves its own flag set,
  // which is how the child comes back by itself when the parent is switched on again.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->setActive(true);
  // awake appears once although the component is enabled twice; only onEnable repeats. No frame is
  // run, so there is no start entry.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.awake", "c.onEnable", "c.onDisable", "c.onEnable"}));

  // A component added under an inactive parent wakes only when it becomes active.
  journal.clear();
  parent->setActive(false);
  // Drops the c.onDisable entry that switching off the parent has just written.
  journal.clear();
  GameObject* late = parent->createChild("late");
  addRecorder(late, "late");
  EXPECT_TRUE(journal.empty());
  parent->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.onEnable", "late.awake", "late.onEnable"}));
}

TEST_F(EngineTest, CallbacksMayCreateAndDestroyObjectsWhileListsAreWalked) {
  GameObject* a = engine.createObject("a");
  GameObject* b = engine.createObject("b");
  addRecorder(b, "b");
  Recorder* ra = addRecorder(a, "a");
  int spawned = 0;
  // The a object was created first, though its Recorder was added second. The expected count of
  // zero for b.update relies on a being updated before b in the first frame.
  ra->onUpdate = [&](Recorder&) {
    if (spawned++ < 3) addRecorder(engine.createObject("new"), "n");
    if (b) engine.destroy(b);  // b is skipped for the rest of the frame, freed at its end
    b = nullptr;
  };
  engine.runFrames(3);
  EXPECT_EQ(engine.findObject("b"), nullptr);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.onDestroy"), 1);
  // Objects made during an update start on the next frame, before its updates.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "n.start"), 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "n.update"), 3);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.update"), 0);
}

TEST_F(EngineTest, FixedStepsFollowTheClock) {
  GameObject* o = engine.createObject("o");
  addRecorder(o, "r");
  journal.clear();
  engine.frame(0.05f);  // 2 steps of 0.02, 0.01 carried
  engine.frame(0.01f);  // the carried time completes a third
  engine.frame(0.005f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.fixedUpdate"), 3);
  // The three float arguments add up to about 4e-10 above 0.065, which is within the tolerance.
  EXPECT_NEAR(engine.time(), 0.065, 1e-9);
}

TEST_F(EngineTest, TimedCallsRunOnTimeRepeatAndCancelByName) {
  GameObject* o = engine.createObject("o");
  Recorder* r = addRecorder(o, "r");
  Recorder* other = addRecorder(o, "other");
  std::vector<std::string> calls;
  // The third frame of 0.05 brings the clock to 0.15, and frameCount already includes the running
  // frame, hence "check@3".
  r->invoke("checkconnection", 0.15f, [&] { calls.push_back("check@" + std::to_string(engine.frameCount())); });
  r->invokeRepeating("decreaseTime", 1, 1, [&] { calls.push_back("tick"); });
  // Uses the same name as the repeating call on purpose: a second call must not replace the first,
  // and a single call that has run must not end the repeating one.
  r->invoke("decreaseTime", 0.5f, [&] { calls.push_back("single"); });
  other->invoke("decreaseTime", 0.5f, [&] { calls.push_back("other"); });
  engine.runFor(0.1, 0.05f);
  EXPECT_TRUE(calls.empty());
  engine.runFor(2.5, 0.05f);  // t = 2.6
  // The two calls due at 0.5 run in the order they were scheduled. The repeating call has its
  // first run at 1 and the next at 2, so there are two ticks by 2.6.
  EXPECT_EQ(calls, (std::vector<std::string>{"check@3", "single", "other", "tick", "tick"}));
  EXPECT_TRUE(r->isInvoking("decreaseTime"));
  r->cancelInvoke("decreaseTime");
  EXPECT_FALSE(r->isInvoking("decreaseTime"));
  engine.runFor(3, 0.05f);
  EXPECT_EQ(calls.size(), 5u);

  // Cancelling stops every pending call of that name on that component only.
  r->invoke("x", 1, [&] { calls.push_back("x1"); });
  r->invoke("x", 2, [&] { calls.push_back("x2"); });
  other->invoke("x", 1, [&] { calls.push_back("ox"); });
  r->cancelInvoke("x");
  engine.runFor(3, 0.05f);
  EXPECT_EQ(calls.back(), "ox");
  EXPECT_EQ(calls.size(), 6u);
}

TEST_F(EngineTest, DestroyedOwnerTakesItsCallsAndTasksAlong) {
  GameObject* o = engine.createObject("o");
  Recorder* r = addRecorder(o, "r");
  int calls = 0, steps = 0;
  r->invoke("later", 0.5f, [&] { ++calls; });
  // The counter is passed as a parameter, not captured. The closure is a temporary that dies after
  // this statement, while parameters live in the coroutine's own frame; a capture would dangle at
  // the next resume.
  r->startTask([](int& n) -> Task {
    for (;;) {
      ++n;
      co_await nextFrame();
    }
  }(steps));
  engine.runFrames(2);
  EXPECT_EQ(steps, 3);  // first step at once, then once per frame
  engine.destroy(o);
  engine.runFrames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(steps, 4);  // the object leaves at the end of the next frame, after its tasks ran
}

TEST_F(EngineTest, TaskWaitsForFramesSecondsConditionsAndChildren) {
  GameObject* o = engine.createObject("o");
  Recorder* r = addRecorder(o, "r");
  std::vector<std::string> log;
  bool flag = false;
  // Captures nothing and is handed to the outer task by value, so the outer coroutine frame holds
  // its own copy for the later co_await.
  auto child = [](std::vector<std::string>& l) -> Task {
    co_await seconds(0.5);
    l.push_back("child");
  };
  r->startTask([](std::vector<std::string>& l, bool& f, decltype(child) c) -> Task {
    l.push_back("begin");
    co_await seconds(1.0);
    l.push_back("second");
    co_await until([&f] { return f; });
    l.push_back("flag");
    co_await c(l);
    l.push_back("after child");
  }(log, flag, child));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  engine.runFor(0.9, 0.1f);
  EXPECT_EQ(log.size(), 1u);
  engine.runFor(0.2, 0.1f);
  EXPECT_EQ(log.back(), "second");
  engine.runFrames(5);
  EXPECT_EQ(log.back(), "second");
  flag = true;
  // One frame is enough to see the condition and go on. The task then enters the child in the same
  // resume, but the child has 0.5 seconds to wait, so "flag" is still the last entry.
  engine.frame(0.1f);
  EXPECT_EQ(log.back(), "flag");
  engine.runFor(0.6, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "second", "flag", "child", "after child"}));
  EXPECT_EQ(r->runningTasks(), 0);
}

// A component that refers to objects and components of its own tree.
class Holder : public Behaviour<Holder> {
 public:
  GameObject* picture = nullptr;
  Holder* peer = nullptr;
  GameObject* outside = nullptr;
  int value = 0;
  // Offers each pointer to the map, which redirects those into the copied tree and leaves others
  // as they are. Plain data such as value is copied without being named here.
  void remap(const RefMap& m) override {
    m(picture);
    m(peer);
    m(outside);
  }
};

TEST_F(EngineTest, TemplateCopyPointsReferencesIntoTheCopy) {
  GameObject* elsewhere = engine.createObject("elsewhere");
  GameObject* tmpl = engine.createObject("tile");
  GameObject* wet = tmpl->createChild("wet");
  GameObject* extra = wet->createChild("extra");
  extra->setActive(false);
  wet->setLocalPosition({1, 2, 3});
  auto* h = tmpl->addComponent<Holder>();
  h->picture = extra;
  h->outside = elsewhere;
  h->value = 7;
  auto* h2 = wet->addComponent<Holder>();
  // The root component refers to one on a child, so the reference can be redirected only once the
  // child's copy exists too.
  h->peer = h2;

  GameObject* parent = engine.createObject("board");
  GameObject* copy = engine.instantiate(*tmpl, parent);
  auto* ch = copy->getComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(ch->value, 7);
  // The path lookup also reaches inactive objects, since extra was switched off before the copy.
  EXPECT_EQ(ch->picture, copy->find("wet/extra"));
  EXPECT_NE(ch->picture, extra);
  EXPECT_EQ(ch->peer, copy->find("wet")->getComponent<Holder>());
  EXPECT_EQ(ch->outside, elsewhere);  // outside the tree: kept
  EXPECT_FALSE(ch->picture->activeSelf());
  EXPECT_EQ(copy->find("wet")->localPosition(), vec3(1, 2, 3));
  // The template is untouched.
  EXPECT_EQ(h->picture, extra);
}

TEST_F(EngineTest, ReparentingKeepsTheWorldPlacement) {
  GameObject* a = engine.createObject("a");
  a->setLocalPosition({10, 0, 0});
  a->setLocalEulerAngles({0, 90, 0});
  a->setLocalScale({2, 2, 2});
  GameObject* b = engine.createObject("b");
  b->setLocalPosition({1, 2, 3});
  b->setParent(a);
  EXPECT_NEAR(glm::distance(b->position(), vec3(1, 2, 3)), 0, 1e-4);
  // The parent has scale 2, so keeping a world scale of 1 means the local scale has to become 0.5.
  EXPECT_NEAR(b->lossyScale().x, 1, 1e-5);
  b->setParent(nullptr, false);  // without keeping: local values stay
  // A null parent means the top level, and parent() then returns the engine's root object instead
  // of null.
  EXPECT_EQ(b->parent(), &engine.root());
}

TEST_F(EngineTest, ChildrenAreOrderedAndFoundByIndexAndName) {
  GameObject* p = engine.createObject("p");
  for (const char* n : {"dirty1", "dirty2", "dirty3"}) p->createChild(n);
  EXPECT_EQ(p->childCount(), 3u);
  EXPECT_EQ(p->child(1)->name, "dirty2");
  EXPECT_EQ(p->find("dirty3")->siblingIndex(), 2u);
  EXPECT_EQ(p->find("nope"), nullptr);
  // Indexes start at 0, so 9 is past the three children; the result is null, as for an unknown
  // name.
  EXPECT_EQ(p->child(9), nullptr);
}

}  // namespace
