#include "widgets/gesture_text.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"

namespace rillmark {

void GestureText::apply() {
  auto* label = gameObject()->getComponent<Label>();
  if (!label) return;
  const PointerDevice d = engine().input().pointerDevice();
  if (d == PointerDevice::Unknown) return;
  const std::string& text = d == PointerDevice::Touch ? touch : mouse;
  if (label->text != text) label->text = text;
}

}  // namespace rillmark
