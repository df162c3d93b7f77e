#pragma once
// The UI event layer: turns queued pointer actions into press, release, click,
// enter and exit on objects. UI elements are tested first (topmost first), then
// the world through the main camera's ray against box colliders.
#include <optional>

#include "platform/object.h"

namespace rillmark {

class Engine;

class UiEvents {
 public:
  explicit UiEvents(Engine& engine) : engine_(engine) {}

  // The object that would take a pointer event at this screen point.
  GameObject* hitTest(vec2 screen);
  // Whether a UI element (raycast target under a canvas) lies under the point.
  bool isPointerOverUI(vec2 screen);
  bool isPointerOverUI();  // at the mouse position

  void dispatch();
  void forget(const GameObject* obj);
  // A gesture of several fingers is no tap: the press under way still gets its
  // release, but no click.
  void cancelClick() { clickCancelled_ = pressed_ != nullptr; }

 private:
  GameObject* hitUi(vec2 screen);
  GameObject* hitWorld(vec2 screen);
  static GameObject* handlerOf(GameObject* hit);
  void send(GameObject* target, void (Component::*fn)(const PointerEvent&), const PointerEvent& e);

  Engine& engine_;
  GameObject* pressed_ = nullptr;
  GameObject* hovered_ = nullptr;
  bool clickCancelled_ = false;
};

}  // namespace rillmark
