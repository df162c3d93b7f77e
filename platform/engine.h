#pragma once
// The engine core: owns the scene graph and runs one frame in a fixed order.
//
// Frame order: starts of new components, fixed steps (0.02 s), pointer events,
// updates, timed calls, network progress, tasks, tweens, late updates, end-of-frame callbacks,
// deletions, then a pending scene load. Every list is copied before it is
// walked, so callbacks may create or destroy objects at any point.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace rillmark {

class Scenes;
class Tweens;
class Input;
class AudioSystem;
class UiEvents;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use; game code reaches services through it like static classes.
  static Engine& current();
  static bool hasCurrent();

  GameObject& root() { return *root_; }
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Deep copy of a template tree under parent (nullptr: scene root), local
  // placement kept; references inside the tree point into the copy.
  GameObject* instantiate(const GameObject& tmpl, GameObject* parent = nullptr);
  // Deferred: the object leaves at the end of the frame.
  void destroy(GameObject* obj);
  // First active object with this name, anywhere in the scene.
  GameObject* findObject(std::string_view name);

  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  static constexpr float fixedDeltaTime = 0.02f;
  long long frameCount() const { return frame_; }

  void frame(float dt);

  // How the scene changes with time alone, for the pace of the frame loop:
  // not at all (Still: frames wait for input or the next timed call), only
  // its scenery (Ambient), or otherwise (Live: tweens, tasks, requests, a
  // busy component, a scene change, starts to run).
  enum class Motion { Still, Ambient, Live };
  Motion motion() const;
  // Paused scenery (components that are ambient()) is not updated and does not count as motion.
  void pauseScenery(bool paused) { sceneryPaused_ = paused; }
  // Seconds of engine time until the next timed call is due (0 when one is
  // due now); infinity when none is pending.
  double nextCallIn() const;
  void runFrames(int n, float dt = 1.0f / 60.0f);
  // Runs frames until the engine clock has advanced by at least `seconds`.
  void runFor(double seconds, float dt = 1.0f / 60.0f);
  // Screen capture of the frame being made, written once it has been drawn.
  struct CaptureRequest {
    std::string path;
    std::function<void(bool ok)> done;
  };
  void requestScreenCapture(std::string pngPath, std::function<void(bool ok)> done = nullptr) {
    captures_.push_back({std::move(pngPath), std::move(done)});
  }
  std::vector<CaptureRequest> takeCaptureRequests() { return std::exchange(captures_, {}); }

  Scenes& scenes() { return *scenes_; }
  Tweens& tweens() { return *tweens_; }
  Input& input() { return *input_; }
  AudioSystem& audio() { return *audio_; }
  UiEvents& ui() { return *ui_; }

  // Timed calls and tasks, kept here for every component.
  void schedule(Component* owner, const std::string& name, double due, double period,
                std::function<void()> fn);
  void cancelCalls(const Component* owner, const std::string* name);
  bool hasCalls(const Component* owner, const std::string& name) const;
  void addTask(Component* owner, Task task);
  void endTasks(const Component* owner);
  int taskCount(const Component* owner) const;

  // Ends every root object not marked to survive (used by scene loads).
  void clearScene();
  // Destroys objects queued for destruction now (end of frame, scene loads).
  void flushDestroyed();

  // Lifecycle hooks used by GameObject.
  void componentAdded(Component* c);
  void objectDestroying(GameObject* obj);

 private:
  void collect(GameObject& obj, std::vector<Component*>& out);
  void runStarts();
  void runPhase(void (Component::*fn)());
  void runCalls();
  void runTasks();

  struct Call {
    Component* owner;
    std::string name;
    double due;
    double period;  // < 0: once
    std::function<void()> fn;
    bool cancelled = false;
    unsigned long long seq;
  };
  struct OwnedTask {
    Component* owner;
    Task task;
  };

  std::unique_ptr<GameObject> root_;
  std::unique_ptr<Scenes> scenes_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<UiEvents> ui_;
  std::vector<Call> calls_;
  std::vector<std::unique_ptr<OwnedTask>> tasks_;
  std::vector<Component*> pendingStart_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<CaptureRequest> captures_;
  std::vector<Component*> scratch_;
  unsigned long long callSeq_ = 0;
  double time_ = 0;
  float deltaTime_ = 0;
  double fixedAccumulator_ = 0;
  long long frame_ = 0;
  bool inTasks_ = false;
  bool sceneryPaused_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace rillmark
