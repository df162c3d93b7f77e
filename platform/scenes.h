#pragma once
// Scenes registered by name and number, each built by a setup function.
// A load ends every root object not marked to survive, at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rillmark {

class Engine;

// A background load: progress climbs to 0.9 and holds there until activation is allowed.
struct AsyncLoad {
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  int index = -1;
};

class Scenes {
 public:
  using Setup = std::function<void(Engine&)>;
  explicit Scenes(Engine& engine) : engine_(engine) {}

  void add(std::string name, int index, Setup setup);
  bool has(const std::string& name) const;
  // Queued: the old scene ends and the new one is built after this frame.
  void load(const std::string& name);
  void load(int index);
  // Builds a scene right now (program start, tests).
  [[nodiscard]] bool loadNow(const std::string& name);
  std::shared_ptr<AsyncLoad> loadAsync(int index);

  const std::string& activeName() const { return active_; }
  int loadsDone() const { return loadsDone_; }
  // A scene change is queued or in progress.
  bool changing() const { return !pending_.empty() || async_ != nullptr; }
  void afterFrame();

 private:
  struct Entry {
    std::string name;
    int index;
    Setup setup;
  };
  const Entry* byName(const std::string& name) const;
  const Entry* byIndex(int index) const;
  Engine& engine_;
  std::vector<Entry> entries_;
  std::string active_;
  std::string pending_;
  std::shared_ptr<AsyncLoad> async_;
  int loadsDone_ = 0;
};

}  // namespace rillmark
