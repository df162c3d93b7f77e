#pragma once
// Scene objects, their transforms and the components that give them behaviour.
// Objects own their children and components; the engine owns the roots.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/tasks.h"

namespace rillmark {

class Engine;
class GameObject;
class Component;

struct PointerEvent {
  vec2 screen{0, 0};  // logical screen pixels, origin top left, y down
  int button = 0;     // 0 primary
};

// Maps references held by a copied component from the template tree into the copy.
class RefMap {
 public:
  GameObject* map(GameObject* o) const;
  Component* map(Component* c) const;
  template <class T>
  void operator()(T*& ref) const {
    if constexpr (std::is_base_of_v<GameObject, T>) {
      ref = static_cast<T*>(map(static_cast<GameObject*>(ref)));
    } else {
      ref = static_cast<T*>(map(static_cast<Component*>(ref)));
    }
  }
  std::unordered_map<const GameObject*, GameObject*> objects;
};

class Component {
 public:
  Component() = default;
  // Copies carry settings only: owner, lifecycle state, calls and tasks stay behind.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject* gameObject() const { return owner_; }
  Engine& engine() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // True while it changes with time alone and nothing else shows it (a delay
  // counting down): the frame loop then keeps running frames at full rate.
  virtual bool busy() const { return false; }
  // True for scenery that moves for ever (a windmill): once the player has
  // left the screen alone for a while, the loop draws it at a lower rate.
  virtual bool ambient() const { return false; }

  // Pointer events reach components that say they want them.
  virtual bool wantsPointer() const { return false; }
  virtual void onPointerClick(const PointerEvent&) {}
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerEnter(const PointerEvent&) {}
  virtual void onPointerExit(const PointerEvent&) {}

  virtual std::unique_ptr<Component> clone() const = 0;
  // Points every reference into the template tree at its copy.
  virtual void remap(const RefMap&) {}

  // Timed calls by method name; cancelling a name cancels every pending call of it.
  void invoke(const std::string& name, float delay, std::function<void()> fn);
  void invokeRepeating(const std::string& name, float first, float period, std::function<void()> fn);
  void cancelInvoke(const std::string& name);
  void cancelInvoke();
  bool isInvoking(const std::string& name) const;

  // Starts a task owned by this component (runs now up to its first wait).
  void startTask(Task task);
  int runningTasks() const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnabled_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroyed_ = false;
};

// Gives a component class its copy operation.
template <class T>
class Behaviour : public Component {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  int layer = 0;

  // Transform, local.
  vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(vec3 p) { localPosition_ = p; }
  quat localRotation() const { return localRotation_; }
  void setLocalRotation(quat q) { localRotation_ = glm::normalize(q); }
  vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
  void setLocalEulerAngles(vec3 d) { localRotation_ = eulerToQuat(d); }
  vec3 localScale() const { return localScale_; }
  void setLocalScale(vec3 s) { localScale_ = s; }
  // Transform, world.
  vec3 position() const;
  void setPosition(vec3 p);
  quat rotation() const;
  void setRotation(quat q);
  vec3 eulerAngles() const { return quatToEuler(rotation()); }
  void setEulerAngles(vec3 d) { setRotation(eulerToQuat(d)); }
  vec3 lossyScale() const;
  mat4 localMatrix() const;
  mat4 localToWorld() const;
  mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  vec3 transformPoint(vec3 p) const { return vec3(localToWorld() * vec4(p, 1)); }
  vec3 inverseTransformPoint(vec3 p) const { return vec3(worldToLocal() * vec4(p, 1)); }
  vec3 transformDirection(vec3 d) const { return rotation() * d; }
  vec3 forward() const { return rotation() * vec3(0, 0, 1); }
  vec3 up() const { return rotation() * vec3(0, 1, 0); }
  vec3 right() const { return rotation() * vec3(1, 0, 0); }
  void rotateLocal(vec3 axis, float degrees) {
    setLocalRotation(localRotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
  }
  void lookAt(vec3 worldPoint, vec3 worldUp = vec3(0, 1, 0));

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  // Moves this object under a new parent (nullptr: the scene root).
  void setParent(GameObject* parent, bool keepWorld = true);
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  GameObject* find(std::string_view childName) const;  // direct child; "a/b" walks a path
  GameObject* findDeep(std::string_view descendantName) const;
  size_t siblingIndex() const;
  bool isChildOf(const GameObject* ancestor) const;
  GameObject* createChild(std::string childName);

  // Active flags.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // Survives scene loads (only meaningful on a root object).
  bool dontDestroyOnLoad = false;
  bool destroying() const { return destroying_; }

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_) {
      if (!includeInactive && !ch->active_) continue;
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void attach(std::unique_ptr<Component> c);

  Engine* engine() const { return engine_; }
  // Visits this object and its descendants, parents first.
  void visit(const std::function<void(GameObject&)>& fn);

 private:
  friend class Engine;
  friend class Component;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (includeInactive || ch->active_) ch->collectInChildren(out, includeInactive);
  }
  void deliverActivation(bool nowActive);
  std::unique_ptr<GameObject> detach(GameObject* child);

  vec3 localPosition_{0, 0, 0};
  quat localRotation_{1, 0, 0, 0};
  vec3 localScale_{1, 1, 1};
  GameObject* parent_ = nullptr;
  Engine* engine_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroying_ = false;
};

}  // namespace rillmark
