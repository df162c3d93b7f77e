#include "screens/screen_parts.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render.h"

namespace rillmark {

std::string SpriteAtlas::lookup(const std::string& frameName) const {
  auto it = sprites.find(frameName);
  return it == sprites.end() ? frameName : it->second;
}

void showFrame(GameObject* obj, const std::string& frameName) {
  if (!obj) return;
  auto* img = obj->getComponent<Image>();
  if (!img) return;
  if (auto* atlas = obj->getComponent<SpriteAtlas>()) {
    atlas->frame = frameName;
    img->sprite = atlas->lookup(frameName);
  } else {
    img->sprite = frameName;
  }
}

void ScreenFade::onEnable() {
  elapsed_ = 0;
  begun_ = false;
  done_ = false;
  apply(from);
}

void ScreenFade::apply(float alpha) {
  if (!gameObject()) return;
  if (auto* img = gameObject()->getComponent<Image>()) img->color.a = alpha;
}

void ScreenFade::update() {
  if (done_) return;
  if (!begun_) {
    begun_ = true;
    if (onBegin) onBegin();
  } else {
    elapsed_ += engine().deltaTime();
  }
  const float t = std::clamp((elapsed_ - delay) / std::max(duration, 1e-4f), 0.0f, 1.0f);
  apply(from + (to - from) * t);
  if (t >= 1) {
    done_ = true;
    if (onEnd) onEnd();
  }
}

void FillBar::onEnable() {
  elapsed_ = 0;
  done_ = false;
  if (gameObject())
    if (auto* img = gameObject()->getComponent<Image>()) img->fillAmount = 0;
}

void FillBar::update() {
  if (done_) return;
  elapsed_ += engine().deltaTime();
  const float t = std::min(elapsed_ / std::max(duration, 1e-4f), 1.0f);
  if (auto* img = gameObject()->getComponent<Image>()) img->fillAmount = t;
  if (t >= 1) {
    done_ = true;
    if (onFilled) onFilled();
  }
}

}  // namespace rillmark
