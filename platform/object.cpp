#include "platform/object.h"

#include <algorithm>

#include "platform/engine.h"

namespace rillmark {

// ---- RefMap

GameObject* RefMap::map(GameObject* o) const {
  if (!o) return o;
  auto it = objects.find(o);
  return it == objects.end() ? o : it->second;
}

Component* RefMap::map(Component* c) const {
  if (!c || !c->gameObject()) return c;
  auto it = objects.find(c->gameObject());
  if (it == objects.end()) return c;
  const auto& from = c->gameObject()->components();
  for (size_t i = 0; i < from.size(); ++i)
    if (from[i].get() == c && i < it->second->components().size())
      return it->second->components()[i].get();
  return c;
}

// ---- Component

Component::~Component() = default;

Engine& Component::engine() const {
  return owner_ && owner_->engine() ? *owner_->engine() : Engine::current();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
  if (on) {
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    if (!onEnabled_) {
      onEnabled_ = true;
      onEnable();
      if (!started_) engine().componentAdded(this);
    }
  } else if (onEnabled_) {
    onEnabled_ = false;
    onDisable();
  }
}

void Component::invoke(const std::string& name, float delay, std::function<void()> fn) {
  engine().schedule(this, name, engine().time() + std::max(0.0f, delay), -1, std::move(fn));
}

void Component::invokeRepeating(const std::string& name, float first, float period,
                                std::function<void()> fn) {
  engine().schedule(this, name, engine().time() + std::max(0.0f, first),
                    std::max(period, 0.001f), std::move(fn));
}

void Component::cancelInvoke(const std::string& name) { engine().cancelCalls(this, &name); }
void Component::cancelInvoke() { engine().cancelCalls(this, nullptr); }
bool Component::isInvoking(const std::string& name) const { return engine().hasCalls(this, name); }
void Component::startTask(Task task) {
  if (destroyed_) return;
  engine().addTask(this, std::move(task));
}
int Component::runningTasks() const { return engine().taskCount(this); }

// ---- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

mat4 GameObject::localMatrix() const {
  mat4 m = glm::translate(mat4(1), localPosition_) * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

mat4 GameObject::localToWorld() const {
  return parent_ ? parent_->localToWorld() * localMatrix() : localMatrix();
}

vec3 GameObject::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void GameObject::setPosition(vec3 p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
}

quat GameObject::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void GameObject::setRotation(quat q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

vec3 GameObject::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void GameObject::lookAt(vec3 target, vec3 worldUp) {
  const vec3 f = target - position();
  if (glm::length(f) < 1e-6f) return;
  // Forward is +z, as for every object.
  setRotation(glm::quatLookAtLH(glm::normalize(f), worldUp));
}

void GameObject::setParent(GameObject* np, bool keepWorld) {
  Engine* eng = engine_ ? engine_ : &Engine::current();
  if (!np) np = &eng->root();
  if (np == parent_ || np == this || np->isChildOf(this)) return;
  const vec3 wp = position();
  const quat wr = rotation();
  const vec3 ws = lossyScale();
  const bool wasActive = activeInHierarchy();
  std::unique_ptr<GameObject> self = parent_ ? parent_->detach(this) : nullptr;
  if (!self) return;  // only attached objects can move
  parent_ = np;
  np->children_.push_back(std::move(self));
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    const vec3 ps = np->lossyScale();
    localScale_ = vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) deliverActivation(nowActive);
}

std::unique_ptr<GameObject> GameObject::detach(GameObject* c) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == c) {
      auto out = std::move(*it);
      children_.erase(it);
      return out;
    }
  }
  return nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (auto& c : children_) {
    if (c->name == head) {
      if (slash == std::string_view::npos) return c.get();
      if (auto* deeper = c->find(path.substr(slash + 1))) return deeper;
    }
  }
  return nullptr;
}

GameObject* GameObject::findDeep(std::string_view n) const {
  for (auto& c : children_)
    if (c->name == n) return c.get();
  for (auto& c : children_)
    if (auto* d = c->findDeep(n)) return d;
  return nullptr;
}

size_t GameObject::siblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

bool GameObject::isChildOf(const GameObject* a) const {
  for (auto* p = parent_; p; p = p->parent_)
    if (p == a) return true;
  return false;
}

GameObject* GameObject::createChild(std::string childName) {
  Engine* eng = engine_ ? engine_ : &Engine::current();
  return eng->createObject(std::move(childName), this);
}

bool GameObject::activeInHierarchy() const {
  for (auto* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::setActive(bool on) {
  if (active_ == on) return;
  const bool was = activeInHierarchy();
  active_ = on;
  const bool now = activeInHierarchy();
  if (was != now) deliverActivation(now);
}

void GameObject::deliverActivation(bool nowActive) {
  if (!engine_) return;
  // Parents first for enabling, and the same walk for disabling; each callback
  // re-checks the state, since an earlier one may have changed it.
  std::vector<GameObject*> order;
  visit([&](GameObject& o) { order.push_back(&o); });
  for (GameObject* o : order) {
    if (o->destroying_ && nowActive) continue;
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) {
      if (c->destroyed_) continue;
      if (nowActive) {
        if (!o->activeInHierarchy()) continue;
        if (!c->awoken_) {
          c->awoken_ = true;
          c->awake();
        }
        if (!c->onEnabled_ && c->enabled_) {
          c->onEnabled_ = true;
          c->onEnable();
          if (!c->started_) engine_->componentAdded(c);
        }
      } else if (c->onEnabled_ && !o->activeInHierarchy()) {
        c->onEnabled_ = false;
        c->onDisable();
      }
    }
  }
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (engine_ && activeInHierarchy() && !destroying_) {
    raw->awoken_ = true;
    raw->awake();
    if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy()) {
      raw->onEnabled_ = true;
      raw->onEnable();
      engine_->componentAdded(raw);
    }
  }
}

void GameObject::visit(const std::function<void(GameObject&)>& fn) {
  fn(*this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->visit(fn);
}

}  // namespace rillmark
