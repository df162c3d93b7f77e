#include "presentation/camera_facing.h"

#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace rillmark {

void CameraMovement::start() {
  invoke("couin", 0.15f, [this] { couin(); });
}

void CameraMovement::couin() {
  int count = 0;
  if (targetObject)
    for (size_t i = 0; i < targetObject->childCount(); ++i)
      if (targetObject->child(i)->activeInHierarchy()) ++count;
  minDistance = float(count) * 10 * 1.5f;
  set_distance = true;
  log::write("Number of active immediate children: " + std::to_string(count));
}

void CameraMovement::update() {
  const Input& in = engine().input();
  GameObject* self = gameObject();
  if (in.touchCount() > 0 && in.touch(0).phase == TouchPhase::Moved)
    self->rotateLocal({0, 0, 1}, -(in.touch(0).deltaPosition.x * rotationSpeed));
  if (in.getMouseButton(0)) self->rotateLocal({1, 0, 0}, -(in.mouseDelta().x * rotationSpeed));

  if (!set_distance || !mainCamera || !targetObject) return;
  float d = glm::distance(mainCamera->localPosition(), targetObject->localPosition());
  // The minimum is tested first, so a minimum above the maximum wins while below it.
  if (d < minDistance) d = minDistance;
  else if (d > maxDistance) d = maxDistance;
  const vec3 goal = targetObject->localPosition() + d * mainCamera->right();
  const float t = clamp01(engine().deltaTime() * 2);
  const vec3 p = mainCamera->localPosition();
  mainCamera->setLocalPosition(p + (goal - p) * t);
}

void LookAtCamera::start() {
  if (!lookAtCamera) lookAtCamera = Camera::main(engine());
  if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::update() {
  if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
  if (!lookAtCamera || !lookAtCamera->gameObject()) return;
  gameObject()->lookAt(lookAtCamera->gameObject()->position(), vec3(0, 1, 0));
}

void LookAtCamera::remap(const RefMap& m) { m(lookAtCamera); }

void CenterOnObject::remap(const RefMap& m) { m(dragPanel); }

void CenterOnObject::update() {
  if (!engine().input().getMouseButtonUp(0)) return;
  const vec3 p = gameObject()->position();
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
  log::write(std::string("pos ") + text);
}

}  // namespace rillmark
