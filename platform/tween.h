#pragma once
// Tweening service: small steppers that move one property of an object over
// time and say when they are done. A new tween of the same property on the
// same object replaces the running one (whose completion never fires).
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"

namespace rillmark {

class GameObject;

using Easing = float (*)(float);

namespace ease {
float linear(float t);
float inOutSine(float t);
float inOutQuad(float t);
// Overshoots and settles: the tile's turn.
float spring(float t);
}  // namespace ease

enum class TweenProperty { Rotation, Scale, Position, Custom };

class Tween {
 public:
  Tween& onComplete(std::function<void()> fn) {
    complete_ = std::move(fn);
    return *this;
  }
  GameObject* target() const { return target_; }
  TweenProperty property() const { return property_; }
  bool done() const { return done_; }

 private:
  friend class Tweens;
  GameObject* target_ = nullptr;
  TweenProperty property_ = TweenProperty::Custom;
  int channel_ = 0;
  float duration_ = 0;
  float elapsed_ = 0;
  Easing easing_ = ease::linear;
  std::function<void(float)> apply_;  // eased progress in
  std::function<void()> complete_;
  bool done_ = false;
};

class Tweens {
 public:
  // Turn about the object's own local axis by `degrees`.
  Tween& turnLocalAxis(GameObject* obj, vec3 axis, float degrees, float duration,
                       Easing easing = ease::spring);
  // Turn the local yaw to `yaw` degrees the shorter way, ease-in-out sine.
  Tween& turnYaw(GameObject* obj, float yaw, float duration);
  Tween& scaleTo(GameObject* obj, vec3 scale, float duration, Easing easing = ease::inOutQuad);
  Tween& moveLocal(GameObject* obj, vec3 position, float duration, Easing easing = ease::inOutQuad);
  // Any value; `channel` tells apart several custom tweens on one object.
  Tween& custom(GameObject* obj, int channel, float duration, std::function<void(float)> apply,
                Easing easing = ease::linear);

  void step(float dt);
  void killAll(const GameObject* obj);
  bool isTweening(const GameObject* obj, TweenProperty p) const;
  size_t count() const { return tweens_.size(); }

 private:
  Tween& add(GameObject* obj, TweenProperty p, int channel, float duration, Easing easing,
             std::function<void(float)> apply);
  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace rillmark
