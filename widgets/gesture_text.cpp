#include "widgets/gesture_text.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"

namespace rillmark {

void GestureText::apply() {
  auto* label = gameObject()->getComponent<Label>();
  if (!label) return;
  const std::string& text = engine().input().pointerDevice() == PointerDevice::Touch ? touch : mouse;
  if (label->text != text) label->text = text;
}

}  // namespace rillmark
