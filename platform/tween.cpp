#include "platform/tween.h"

#include <cmath>
#include <numbers>

#include "platform/object.h"

namespace rillmark {

namespace ease {
float linear(float t) { return t; }
float inOutSine(float t) { return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2; }
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2; }
float spring(float t) {
  t = clamp01(t);
  const float pi = std::numbers::pi_v<float>;
  return (std::sin(pi * t * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
         (1 + 1.2f * (1 - t));
}
}  // namespace ease

Tween& Tweens::add(GameObject* obj, TweenProperty p, int channel, float duration, Easing easing,
                   std::function<void(float)> apply) {
  for (auto& t : tweens_)
    if (t->target_ == obj && t->property_ == p && t->channel_ == channel) t->done_ = true;
  auto t = std::make_unique<Tween>();
  t->target_ = obj;
  t->property_ = p;
  t->channel_ = channel;
  t->duration_ = duration;
  t->easing_ = easing;
  t->apply_ = std::move(apply);
  tweens_.push_back(std::move(t));
  return *tweens_.back();
}

Tween& Tweens::turnLocalAxis(GameObject* obj, vec3 axis, float degrees, float duration, Easing easing) {
  const quat start = obj->localRotation();
  const vec3 a = glm::normalize(axis);
  return add(obj, TweenProperty::Rotation, 0, duration, easing, [obj, start, a, degrees](float v) {
    obj->setLocalRotation(start * glm::angleAxis(glm::radians(degrees * v), a));
  });
}

Tween& Tweens::turnYaw(GameObject* obj, float yaw, float duration) {
  const vec3 e = obj->localEulerAngles();
  const float delta = deltaAngle(e.y, yaw);
  return add(obj, TweenProperty::Rotation, 0, duration, ease::inOutSine, [obj, e, delta](float v) {
    obj->setLocalEulerAngles(vec3(e.x, e.y + delta * v, e.z));
  });
}

Tween& Tweens::scaleTo(GameObject* obj, vec3 scale, float duration, Easing easing) {
  const vec3 start = obj->localScale();
  return add(obj, TweenProperty::Scale, 0, duration, easing,
             [obj, start, scale](float v) { obj->setLocalScale(start + (scale - start) * v); });
}

Tween& Tweens::moveLocal(GameObject* obj, vec3 position, float duration, Easing easing) {
  const vec3 start = obj->localPosition();
  return add(obj, TweenProperty::Position, 0, duration, easing, [obj, start, position](float v) {
    obj->setLocalPosition(start + (position - start) * v);
  });
}

Tween& Tweens::custom(GameObject* obj, int channel, float duration, std::function<void(float)> apply,
                      Easing easing) {
  return add(obj, TweenProperty::Custom, channel, duration, easing, std::move(apply));
}

void Tweens::step(float dt) {
  // Tweens made by a completion callback start stepping next frame.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = tweens_[i].get();
    if (t->done_) continue;
    t->elapsed_ += dt;
    const float p = t->duration_ > 0 ? clamp01(t->elapsed_ / t->duration_) : 1.0f;
    // The last step lands exactly on the end value, whatever the easing gives at 1.
    t->apply_(p >= 1.0f ? 1.0f : t->easing_(p));
    if (p >= 1.0f) {
      t->done_ = true;
      if (t->complete_) {
        auto fn = std::move(t->complete_);
        fn();
      }
    }
  }
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->done_; });
}

void Tweens::killAll(const GameObject* obj) {
  for (auto& t : tweens_)
    if (t->target_ == obj) t->done_ = true;
}

bool Tweens::isTweening(const GameObject* obj, TweenProperty p) const {
  for (auto& t : tweens_)
    if (!t->done_ && t->target_ == obj && t->property_ == p) return true;
  return false;
}

}  // namespace rillmark
