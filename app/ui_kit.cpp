#include "app/ui_kit.h"

#include "widgets/gesture_text.h"

namespace rillmark::app::ui {

GameObject* worldPicture(Engine& engine, const char* name, const char* sprite, vec3 at, vec2 size, int order) {
  GameObject* o = engine.createObject(name);
  o->setLocalPosition(at);
  o->setLocalEulerAngles({90, 0, 0});
  auto* img = o->addComponent<Image>();
  img->sprite = sprite;
  img->size = size;
  img->raycastTarget = false;
  img->sortingOrder = order;
  // World pictures the size of the screen are the scene's backdrop.
  img->fillsScreen = size == kScreenSize;
  return o;
}

GameObject* canvas(Engine& engine, const std::string& name, int sortOrder) {
  GameObject* o = engine.createObject(name);
  o->addComponent<Canvas>()->sortOrder = sortOrder;
  return o;
}

GameObject* group(GameObject* parent, const std::string& name, vec2 at, bool active) {
  GameObject* o = parent->createChild(name);
  o->setLocalPosition({at, 0});
  if (!active) o->setActive(false);
  return o;
}

Image* image(GameObject* parent, const std::string& name, const std::string& sprite, vec2 at, vec2 size,
             bool blocksPointer) {
  GameObject* o = group(parent, name, at);
  auto* img = o->addComponent<Image>();
  img->sprite = sprite;
  img->size = size;
  img->raycastTarget = blocksPointer;
  return img;
}

Label* label(GameObject* parent, const std::string& name, const std::string& text, vec2 at, float fontSize,
             vec2 size, Color color, Color outline) {
  GameObject* o = group(parent, name, at);
  auto* l = o->addComponent<Label>();
  l->text = text;
  l->fontSize = fontSize;
  l->size = size;
  l->color = color;
  l->outline = outline;
  return l;
}

Label* gestures(Label* label, const std::string& touch, const std::string& mouse) {
  auto* g = label->gameObject()->addComponent<GestureText>();
  g->touch = touch;
  g->mouse = mouse;
  return label;
}

Image* dimmer(GameObject* parent, float alpha) {
  Image* d = image(parent, "dim", "dim", {0, 0}, kScreenSize, true);
  d->fillsScreen = true;
  d->color = Color{1, 1, 1, alpha};
  return d;
}

ButtonParts iconButton(GameObject* parent, const std::string& name, const std::string& plate,
                       const std::string& icon, vec2 at, float size, std::function<void()> onClick) {
  Image* img = image(parent, name, plate, at, {size, size}, true);
  GameObject* o = img->gameObject();
  if (!icon.empty()) image(o, "icon", icon, {0, 2}, {size * 0.62f, size * 0.62f});
  auto* b = o->addComponent<Button>();
  if (onClick) b->addListener(std::move(onClick));
  return {o, b, img, nullptr};
}

ButtonParts textButton(GameObject* parent, const std::string& name, const std::string& plate,
                       const std::string& text, vec2 at, vec2 size, std::function<void()> onClick) {
  Image* img = image(parent, name, plate, at, size, true);
  GameObject* o = img->gameObject();
  Label* caption = label(o, "caption", text, {0, 4}, size.y * 0.36f, {size.x * 0.8f, size.y * 0.6f});
  auto* b = o->addComponent<Button>();
  if (onClick) b->addListener(std::move(onClick));
  return {o, b, img, caption};
}

ToastMessage* toast(GameObject* canvas, vec2 at, float fontSize) {
  GameObject* toastObj = group(canvas, "Toast", at);
  auto* t = toastObj->addComponent<ToastMessage>();
  GameObject* body = group(toastObj, "body", {0, 0}, false);
  image(body, "bg", "toast-bg", {0, 0}, {460, 90});
  t->msg = label(body, "msg", "", {0, 0}, fontSize, {420, 70})->gameObject();
  auto* pop = toastObj->addComponent<UIScaleAnimation>();
  pop->popupTarget = body;
  pop->setEnabled(false);  // opened by the toast, not by the scene start
  return t;
}

}  // namespace rillmark::app::ui
