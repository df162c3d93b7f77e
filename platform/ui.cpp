#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"

namespace rillmark {

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return t;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  for (size_t i = 0; i + 1 < keys_.size(); ++i) {
    const CurveKey& a = keys_[i];
    const CurveKey& b = keys_[i + 1];
    if (t > b.time) continue;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
  }
  return keys_.back().value;
}

// ---- Button

void Button::setNormalSprite(const std::string& sprite) {
  if (auto* img = gameObject()->getComponent<Image>()) img->sprite = sprite;
}


void Button::tint(bool pressed) {
  if (auto* img = gameObject()->getComponent<Image>())
    img->color = !interactable ? disabledColor : pressed ? pressedColor : normalColor;
}

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  auto listeners = onClick;  // a listener may change the list
  for (auto& fn : listeners) fn();
}

void Button::onPointerDown(const PointerEvent&) {
  pressed_ = true;
  tint(interactable);
}

void Button::onPointerUp(const PointerEvent&) {
  pressed_ = false;
  tint(false);
}

void Button::onPointerClick(const PointerEvent&) { click(); }

void Button::lateUpdate() {
  if (interactable != lastInteractable_) {
    lastInteractable_ = interactable;
    tint(pressed_);
  }
}

// ---- TextField

void TextField::update() {
  auto& in = engine().input();
  if (focused) {
    for (char c : in.typedText())
      if (text.size() < maxLength && static_cast<unsigned char>(c) >= 0x20) text += c;
    if (in.getKeyDown(KeyCode::Backspace) && !text.empty()) {
      // Drop one whole UTF-8 character.
      size_t n = text.size() - 1;
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
      text.erase(n);
    }
    if (in.getKeyDown(KeyCode::Return)) {
      focused = false;
      if (onEndEdit) onEndEdit(text);
    }
  }
  if (label) label->text = text.empty() && !focused ? placeholder : text + (focused ? "|" : "");
}

// ---- ScrollView

void ScrollView::centerOn(GameObject* child, bool smooth) {
  if (!content || !child) return;
  // Where the content must stand for the child's centre to sit on the viewport's.
  const vec3 childInView = gameObject()->inverseTransformPoint(child->position());
  vec3 t = content->localPosition();
  if (horizontal) t.x -= childInView.x;
  if (vertical) t.y -= childInView.y;
  target_ = t;
  if (smooth) {
    moving_ = true;
  } else {
    content->setLocalPosition(t);
    moving_ = false;
  }
}

void ScrollView::update() {
  if (!content) return;
  auto& in = engine().input();
  if (dragging_ && in.getMouseButton(0)) {
    const vec2 d = in.mouseDelta();
    vec3 p = content->localPosition();
    if (horizontal) p.x += d.x;
    if (vertical) p.y -= d.y;
    content->setLocalPosition(p);
  }
  if (moving_) {
    const vec3 p = content->localPosition();
    const float k = clamp01(engine().deltaTime() * smoothRate);
    vec3 n = p + (target_ - p) * k;
    if (glm::length(target_ - n) < 0.5f) {
      n = target_;
      moving_ = false;
    }
    content->setLocalPosition(n);
  }
}

// ---- Tweeners

void TweenerBase::playForward() {
  finished_ = false;
  setEnabled(true);
}

void TweenerBase::resetToBeginning() {
  elapsed_ = 0;
  progress_ = 0;
  finished_ = false;
  if (gameObject()) apply(curve.evaluate(0));
}

void TweenerBase::update() {
  if (finished_) return;
  elapsed_ += engine().deltaTime();
  const float t = elapsed_ - delay;
  if (t < 0) return;
  const float d = std::max(duration, 1e-4f);
  float p = t / d;
  switch (style) {
    case TweenStyle::Once:
      if (p >= 1) {
        p = 1;
        finished_ = true;
      }
      break;
    case TweenStyle::Loop: p = p - std::floor(p); break;
    case TweenStyle::PingPong: {
      const float m = std::fmod(p, 2.0f);
      p = m > 1 ? 2 - m : m;
      break;
    }
  }
  progress_ = p;
  apply(curve.evaluate(p));
  if (finished_) {
    setEnabled(false);
    if (onFinished) {
      auto fn = onFinished;
      fn();
    }
  }
}

}  // namespace rillmark
