#pragma once
// User interface toolkit: buttons, text fields, a scroll view that centres a
// child, and tween components (scale with a shaping curve, rotation, position).
#include <functional>
#include <string>
#include <vector>

#include "platform/render.h"

namespace rillmark {

// Cubic Hermite keys; values between keys follow the tangents unclamped, so a
// curve may overshoot. Outside the keys it holds the end values.
struct CurveKey {
  float time, value, inTangent = 0, outTangent = 0;
};
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}
  static AnimationCurve linear() { return AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }
  float evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }

 private:
  std::vector<CurveKey> keys_;
};

class Button : public Behaviour<Button> {
 public:
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.7f};
  std::vector<std::function<void()>> onClick;

  void addListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  void removeAllListeners() { onClick.clear(); }
  // The picture shown in the normal state (the button's own Image).
  void setNormalSprite(const std::string& sprite);
  void click();  // as a player's click would

  bool wantsPointer() const override { return true; }
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;
  void onEnable() override { tint(false); }
  void lateUpdate() override;

 private:
  void tint(bool pressed);
  bool pressed_ = false;
  bool lastInteractable_ = true;
};

// Single-line text entry: a click focuses it, typed text is appended.
class TextField : public Behaviour<TextField> {
 public:
  std::string text;
  std::string placeholder;
  size_t maxLength = 32;
  Label* label = nullptr;  // shows the text or the placeholder
  bool focused = false;
  std::function<void(const std::string&)> onEndEdit;

  bool wantsPointer() const override { return true; }
  void onPointerClick(const PointerEvent&) override { focused = true; }
  void update() override;
  void remap(const RefMap& m) override { m(label); }
};

// A viewport whose `content` child is moved to show a chosen child in the middle.
class ScrollView : public Behaviour<ScrollView> {
 public:
  GameObject* content = nullptr;
  bool horizontal = true;
  bool vertical = false;
  float smoothRate = 8;  // per second, for smooth centring
  bool draggable = true;

  void centerOn(GameObject* child, bool smooth);
  bool isMoving() const { return moving_; }

  bool wantsPointer() const override { return draggable; }
  void onPointerDown(const PointerEvent&) override { dragging_ = true; moving_ = false; }
  void onPointerUp(const PointerEvent&) override { dragging_ = false; }
  void update() override;
  bool busy() const override { return moving_; }
  void remap(const RefMap& m) override { m(content); }

 private:
  vec3 target_{0, 0, 0};
  bool moving_ = false;
  bool dragging_ = false;
};

enum class TweenStyle { Once, Loop, PingPong };

// Runs while enabled: progress goes from 0 to 1 over `duration` after `delay`.
class TweenerBase : public Component {
 public:
  float duration = 1;
  float delay = 0;
  TweenStyle style = TweenStyle::Once;
  AnimationCurve curve = AnimationCurve::linear();
  std::function<void()> onFinished;

  void playForward();
  void resetToBeginning();
  float progress() const { return progress_; }
  bool finished() const { return finished_; }
  void update() override;
  bool busy() const override { return !finished_; }

 protected:
  virtual void apply(float curveValue) = 0;

 private:
  float elapsed_ = 0;
  float progress_ = 0;
  bool finished_ = false;
};

template <class T>
class Tweener : public TweenerBase {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

class ScaleTween : public Tweener<ScaleTween> {
 public:
  vec3 from{0, 0, 0}, to{1, 1, 1};

 protected:
  void apply(float v) override { gameObject()->setLocalScale(from + (to - from) * v); }
};

class RotationTween : public Tweener<RotationTween> {
 public:
  vec3 from{0, 0, 0}, to{0, 0, 0};  // local Euler angles, degrees

 protected:
  void apply(float v) override { gameObject()->setLocalEulerAngles(from + (to - from) * v); }
};

class PositionTween : public Tweener<PositionTween> {
 public:
  vec3 from{0, 0, 0}, to{0, 0, 0};

 protected:
  void apply(float v) override { gameObject()->setLocalPosition(from + (to - from) * v); }
};

}  // namespace rillmark
