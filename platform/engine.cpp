#include "platform/engine.h"

#include <algorithm>
#include <limits>

#include "platform/audio.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/tween.h"
#include "platform/ui_events.h"

namespace rillmark {
namespace {
Engine* currentEngine = nullptr;

void copyTree(const GameObject& from, GameObject& to, RefMap& map,
              std::vector<std::pair<const Component*, Component*>>& comps) {
  map.objects[&from] = &to;
  to.layer = from.layer;
  to.setLocalPosition(from.localPosition());
  to.setLocalRotation(from.localRotation());
  to.setLocalScale(from.localScale());
  if (!from.activeSelf()) to.setActive(false);
  for (auto& c : from.components()) {
    auto copy = c->clone();
    comps.emplace_back(c.get(), copy.get());
    to.attach(std::move(copy));
  }
  for (size_t i = 0; i < from.childCount(); ++i) {
    const GameObject& src = *from.child(i);
    GameObject* dst = to.createChild(src.name);
    copyTree(src, *dst, map, comps);
  }
}
}  // namespace

Engine::Engine()
    : root_(std::make_unique<GameObject>("(scene root)")),
      scenes_(std::make_unique<Scenes>(*this)),
      tweens_(std::make_unique<Tweens>()),
      input_(std::make_unique<Input>()),
      audio_(std::make_unique<AudioSystem>()),
      ui_(std::make_unique<UiEvents>(*this)) {
  root_->engine_ = this;
  previous_ = currentEngine;
  currentEngine = this;
}

Engine::~Engine() {
  // End everything in order so components see their onDisable and onDestroy.
  for (size_t i = 0; i < root_->childCount(); ++i) destroy(root_->child(i));
  flushDestroyed();
  calls_.clear();
  tasks_.clear();
  currentEngine = previous_;
}

Engine& Engine::current() {
  if (!currentEngine) {
    log::write("no engine is running");
    std::abort();
  }
  return *currentEngine;
}

bool Engine::hasCurrent() { return currentEngine != nullptr; }

GameObject* Engine::createObject(std::string name, GameObject* parent) {
  if (!parent) parent = root_.get();
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  raw->parent_ = parent;
  raw->engine_ = this;
  parent->children_.push_back(std::move(obj));
  return raw;
}

GameObject* Engine::instantiate(const GameObject& tmpl, GameObject* parent) {
  // Build detached from the engine so no callback runs on a half-made copy.
  if (!parent) parent = root_.get();
  auto holder = std::make_unique<GameObject>("(copy)");
  holder->engine_ = nullptr;
  holder->active_ = false;
  holder->parent_ = nullptr;
  // createChild needs an engine; build the copy under an inactive holder in this
  // engine, then move it to its parent and wake it.
  holder->engine_ = this;
  RefMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  GameObject* copy = holder->createChild(tmpl.name);
  copyTree(tmpl, *copy, map, comps);
  for (auto& [from, to] : comps) to->remap(map);
  auto owned = holder->detach(copy);
  owned->parent_ = parent;
  parent->children_.push_back(std::move(owned));
  if (copy->activeInHierarchy()) copy->deliverActivation(true);
  return copy;
}

void Engine::destroy(GameObject* obj) {
  if (!obj || obj == root_.get() || obj->destroying_) return;
  obj->visit([](GameObject& o) { o.destroying_ = true; });
  pendingDestroy_.push_back(obj);
}

GameObject* Engine::findObject(std::string_view name) {
  GameObject* found = nullptr;
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (found || !o.activeSelf() || o.destroying_) return;
    if (o.name == name && &o != root_.get()) {
      found = &o;
      return;
    }
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  walk(*root_);
  return found;
}

void Engine::objectDestroying(GameObject* obj) {
  // Children first, as they were made after their parents.
  for (size_t i = obj->childCount(); i-- > 0;) objectDestroying(obj->child(i));
  for (auto& c : obj->components_) {
    Component* raw = c.get();
    if (raw->destroyed_) continue;
    if (raw->onEnabled_) {
      raw->onEnabled_ = false;
      raw->onDisable();
    }
    raw->destroyed_ = true;
    if (raw->awoken_) raw->onDestroy();
    cancelCalls(raw, nullptr);
    endTasks(raw);
    std::erase(pendingStart_, raw);
  }
  tweens_->killAll(obj);
  ui_->forget(obj);
}

void Engine::flushDestroyed() {
  while (!pendingDestroy_.empty()) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (GameObject* obj : batch) objectDestroying(obj);
    for (GameObject* obj : batch) {
      if (obj->parent_) obj->parent_->detach(obj);  // frees the tree
    }
  }
}

void Engine::clearScene() {
  for (size_t i = 0; i < root_->childCount(); ++i) {
    GameObject* o = root_->child(i);
    if (!o->dontDestroyOnLoad) destroy(o);
  }
  flushDestroyed();
}

void Engine::componentAdded(Component* c) {
  if (!c->started_ && std::find(pendingStart_.begin(), pendingStart_.end(), c) == pendingStart_.end())
    pendingStart_.push_back(c);
}

void Engine::schedule(Component* owner, const std::string& name, double due, double period,
                      std::function<void()> fn) {
  calls_.push_back(Call{owner, name, due, period, std::move(fn), false, callSeq_++});
}

void Engine::cancelCalls(const Component* owner, const std::string* name) {
  for (auto& c : calls_)
    if (c.owner == owner && (!name || c.name == *name)) c.cancelled = true;
}

bool Engine::hasCalls(const Component* owner, const std::string& name) const {
  for (auto& c : calls_)
    if (c.owner == owner && !c.cancelled && c.name == name) return true;
  return false;
}

void Engine::addTask(Component* owner, Task task) {
  if (task.done()) return;  // finished before its first wait
  tasks_.push_back(std::make_unique<OwnedTask>(OwnedTask{owner, std::move(task)}));
}

void Engine::endTasks(const Component* owner) {
  // A task may end its own owner's tasks while it runs: only mark them here,
  // runTasks frees them once no task frame is on the stack.
  for (auto& t : tasks_)
    if (t && t->owner == owner) t->owner = nullptr;
  if (!inTasks_)
    std::erase_if(tasks_, [](const std::unique_ptr<OwnedTask>& t) { return !t->owner; });
}

int Engine::taskCount(const Component* owner) const {
  int n = 0;
  for (auto& t : tasks_)
    if (t && t->owner == owner && !t->task.done()) ++n;
  return n;
}

void Engine::collect(GameObject& obj, std::vector<Component*>& out) {
  if (!obj.active_ || obj.destroying_) return;
  for (auto& c : obj.components_)
    if (c->enabled_ && c->started_) out.push_back(c.get());
  for (auto& ch : obj.children_) collect(*ch, out);
}

void Engine::runStarts() {
  // Starts made while starting run in the same pass, so a component built in a
  // start() is started before the first update too.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : batch) {
      if (c->started_ || c->destroyed_) continue;
      if (!c->isActiveAndEnabled()) continue;  // starts when next enabled
      c->started_ = true;
      c->start();
    }
  }
}

void Engine::runPhase(void (Component::*fn)()) {
  scratch_.clear();
  collect(*root_, scratch_);
  const auto list = scratch_;  // a callback may run a nested phase
  for (Component* c : list) {
    if (c->destroyed_ || !c->enabled_ || c->owner_->destroying_ || !c->owner_->activeInHierarchy())
      continue;
    if (sceneryPaused_ && c->ambient()) continue;
    (c->*fn)();
  }
}

void Engine::runCalls() {
  // Calls due now, in due order; calls made while running wait for a later frame.
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].cancelled && calls_[i].due <= time_ + 1e-5) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due
                                          : calls_[a].seq < calls_[b].seq;
  });
  std::vector<unsigned long long> seqs;
  for (size_t i : due) seqs.push_back(calls_[i].seq);
  for (unsigned long long seq : seqs) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == seq; });
    if (it == calls_.end() || it->cancelled) continue;
    auto fn = it->fn;  // the call may schedule more calls, moving the vector
    if (it->period < 0) {
      it->cancelled = true;
    } else {
      it->due += it->period;
    }
    fn();
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void Engine::runTasks() {
  inTasks_ = true;
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n && i < tasks_.size(); ++i) {
    OwnedTask* t = tasks_[i].get();
    if (!t->owner || t->task.done()) continue;
    t->task.step(frame_, time_);
  }
  inTasks_ = false;
  std::erase_if(tasks_, [](const std::unique_ptr<OwnedTask>& t) { return !t->owner || t->task.done(); });
}


void Engine::frame(float dt) {
  Engine* prev = currentEngine;
  currentEngine = this;
  ++frame_;
  deltaTime_ = dt;
  time_ += dt;
  runStarts();
  fixedAccumulator_ += dt;
  int steps = 0;
  while (fixedAccumulator_ >= fixedDeltaTime - 1e-7 && steps < 10) {
    fixedAccumulator_ -= fixedDeltaTime;
    ++steps;
    runPhase(&Component::fixedUpdate);
  }
  if (steps == 10) fixedAccumulator_ = 0;  // a long stall does not replay itself
  ui_->dispatch();
  runPhase(&Component::update);
  runCalls();
  HttpRequest::pump();  // network tasks see this frame's progress
  runTasks();
  tweens_->step(dt);
  runPhase(&Component::lateUpdate);
  flushDestroyed();
  scenes_->afterFrame();
  input_->endFrame();
  currentEngine = prev;
}

namespace {
void strongestMotion(const GameObject& obj, bool sceneryPaused, Engine::Motion& m) {
  if (!obj.activeSelf() || obj.destroying()) return;
  for (const auto& c : obj.components()) {
    if (!c->enabled()) continue;
    if (c->busy()) {
      m = Engine::Motion::Live;
      return;
    }
    if (c->ambient() && !sceneryPaused) m = Engine::Motion::Ambient;
  }
  for (size_t i = 0; i < obj.childCount() && m != Engine::Motion::Live; ++i)
    strongestMotion(*obj.child(i), sceneryPaused, m);
}
}  // namespace

Engine::Motion Engine::motion() const {
  if (!pendingStart_.empty() || !pendingDestroy_.empty() || !tasks_.empty() ||
      tweens_->count() > 0 || scenes_->changing() || HttpRequest::inFlight() > 0)
    return Motion::Live;
  Motion m = Motion::Still;
  strongestMotion(*root_, sceneryPaused_, m);
  return m;
}

double Engine::nextCallIn() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& c : calls_)
    if (!c.cancelled) next = std::min(next, std::max(0.0, c.due - time_));
  return next;
}

void Engine::runFrames(int n, float dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

void Engine::runFor(double seconds, float dt) {
  const double end = time_ + seconds - 1e-9;
  while (time_ < end) frame(dt);
}

}  // namespace rillmark
