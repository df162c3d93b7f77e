#include "platform/input.h"

#include <algorithm>

namespace rillmark {

bool Input::getKey(KeyCode k) const { return k != KeyCode::None && held_[size_t(k)]; }
bool Input::getKeyDown(KeyCode k) const { return k != KeyCode::None && down_[size_t(k)]; }
bool Input::getKeyUp(KeyCode k) const { return k != KeyCode::None && up_[size_t(k)]; }

void Input::setKey(KeyCode k, bool down) {
  const size_t i = size_t(k);
  if (k == KeyCode::None || i >= N) return;
  if (down && !held_[i]) down_[i] = true;
  if (!down && held_[i]) up_[i] = true;
  if (held_[i] != down) ++changes_;
  held_[i] = down;
}

bool Input::anyHeld() const {
  return !touches_.empty() || std::find(held_.begin(), held_.end(), true) != held_.end();
}

void Input::moveMouse(vec2 pos) {
  mouseDelta_ += pos - mouse_;
  mouse_ = pos;
  ++changes_;
  actions_.push_back({PointerAction::Move, pos, 0});
}

void Input::setMouseButton(int b, bool down) {
  setKey(mouseKey(b), down);
  actions_.push_back({down ? PointerAction::Down : PointerAction::Up, mouse_, b});
}

void Input::touchDown(int id, vec2 pos, double time) {
  touches_.push_back(Touch{id, pos, {0, 0}, 0, TouchPhase::Began});
  ++changes_;
  touchTimes_.push_back(time);
}

void Input::touchMove(int id, vec2 pos, double time) {
  for (size_t i = 0; i < touches_.size(); ++i) {
    if (touches_[i].fingerId != id) continue;
    ++changes_;
    touches_[i].deltaPosition += pos - touches_[i].position;
    touches_[i].position = pos;
    touches_[i].deltaTime = float(time - touchTimes_[i]);
    touches_[i].phase = TouchPhase::Moved;
    touchTimes_[i] = time;
  }
}

void Input::touchUp(int id, vec2 pos, double time) {
  touchMove(id, pos, time);
  for (auto& t : touches_)
    if (t.fingerId == id) t.phase = TouchPhase::Ended;
}

std::vector<PointerAction> Input::takePointerActions() {
  auto out = std::move(actions_);
  actions_.clear();
  return out;
}

void Input::endFrame() {
  down_.fill(false);
  up_.fill(false);
  mouseDelta_ = {0, 0};
  scroll_ = 0;
  typed_.clear();
  for (size_t i = touches_.size(); i-- > 0;) {
    if (touches_[i].phase == TouchPhase::Ended) {
      touches_.erase(touches_.begin() + long(i));
      touchTimes_.erase(touchTimes_.begin() + long(i));
    } else {
      touches_[i].deltaPosition = {0, 0};
      touches_[i].phase = TouchPhase::Stationary;
    }
  }
}

}  // namespace rillmark
