#include "platform/scenes.h"
#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace rillmark {

void Scenes::add(std::string name, int index, Setup setup) {
  entries_.push_back(Entry{std::move(name), index, std::move(setup)});
}

const Scenes::Entry* Scenes::byName(const std::string& name) const {
  for (auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

const Scenes::Entry* Scenes::byIndex(int index) const {
  for (auto& e : entries_)
    if (e.index == index) return &e;
  return nullptr;
}

bool Scenes::has(const std::string& name) const { return byName(name) != nullptr; }

void Scenes::load(const std::string& name) {
  if (!byName(name)) {
    log::write("scene not found: " + name);
    return;
  }
  pending_ = name;
}

void Scenes::load(int index) {
  if (const Entry* e = byIndex(index)) {
    pending_ = e->name;
  } else {
    log::write("scene not found: #" + std::to_string(index));
  }
}

bool Scenes::loadNow(const std::string& name) {
  const Entry* e = byName(name);
  if (!e) {
    log::write("scene not found: " + name);
    return false;
  }
  auto setup = e->setup;  // the setup may register scenes
  engine_.clearScene();
  active_ = name;
  ++loadsDone_;
  setup(engine_);
  return true;
}

std::shared_ptr<AsyncLoad> Scenes::loadAsync(int index) {
  auto op = std::make_shared<AsyncLoad>();
  op->index = index;
  if (!byIndex(index)) {
    log::write("scene not found: #" + std::to_string(index));
    op->isDone = true;
    return op;
  }
  async_ = op;
  return op;
}

void Scenes::afterFrame() {
  if (async_) {
    auto op = async_;
    op->progress = std::min(0.9f, op->progress + 0.3f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
      async_.reset();
      if (const Entry* e = byIndex(op->index)) {
        pending_.clear();
        (void)loadNow(e->name);  // known by its number: it loads
      }
      op->progress = 1;
      op->isDone = true;
      return;
    }
  }
  if (!pending_.empty()) {
    std::string name = std::move(pending_);
    pending_.clear();
    (void)loadNow(name);  // checked when it was asked for; a miss is logged
  }
}

}  // namespace rillmark
