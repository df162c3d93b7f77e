#include "widgets/ui_scale_animation.h"


namespace rillmark {

void UIScaleAnimation::init() {
  if (!popupTarget) return;
  popupTarget->setLocalScale(vec3(0));
  // One growth tween lives on the target; restarting it replaces a running one.
  auto* tw = popupTarget->getComponent<ScaleTween>();
  if (!tw) tw = popupTarget->addComponent<ScaleTween>();
  tw->from = vec3(0);
  tw->to = scaleTo;
  tw->duration = duration;
  tw->delay = startDelay;
  tw->curve = animationCurve;
  tw->style = TweenStyle::Once;
  tw->resetToBeginning();
  tw->playForward();
  popupTarget->setActive(true);
}

void UIScaleAnimation::setDisable() {
  if (!popupTarget) return;
  popupTarget->setLocalScale(vec3(0));
  popupTarget->setActive(false);
}

void ToastMessage::show(const std::string& text) {
  if (msg)
    if (auto* l = msg->getComponent<Label>()) l->text = text;
  if (auto* anim = gameObject()->getComponent<UIScaleAnimation>()) anim->open();
  cancelInvoke("closeToast");
  invoke("closeToast", 3, [this] { closeToast(); });
}

void ToastMessage::closeToast() {
  if (auto* anim = gameObject()->getComponent<UIScaleAnimation>()) anim->close();
}

}  // namespace rillmark
