#include "presentation/hexa_mover.h"

#include <cmath>

#include "core/game_script.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace rillmark {

int HexaMover::rotated = 0;

void HexaMover::start() {
  setEnabled(false);
  startPosition = gameObject()->localPosition();
}

void HexaMover::rotate() {
  if (isRotating || !turnable()) return;
  startTask(RotateOverTime(rotationAngle, duration));
}

Task HexaMover::RotateOverTime(float angle, float length) {
  GameObject* tile = gameObject();
  const quat from = tile->rotation();
  const quat to = from * glm::angleAxis(glm::radians(angle), vec3(0, 0, 1));
  // Same hemisphere, so the blend takes the short way round.
  const quat goal = glm::dot(from, to) < 0 ? -to : to;
  // Per rendered frame, not per second: the turn takes a fixed number of frames.
  // Counting the steps keeps 25 steps of 0.04 from summing to just under 1.
  int steps = 0;
  for (float elapsed = 0; elapsed < length; elapsed = float(++steps) * 2 * Engine::fixedDeltaTime) {
    const float t = elapsed / length;
    tile->setRotation(glm::normalize(from * (1 - t) + goal * t));
    isRotating = true;
    co_await nextFrame();
  }
  tile->setRotation(to);
  OnRotationComplete();
}

void HexaMover::OnRotationComplete() {
  if (!turnable()) return;
  if (!GameScript::countTurn()) return;
  ++rotated;
  isRotating = false;
}

void HexaMover::pointerEntered() { setEnabled(true); }

void HexaMover::pointerLeft() {
  setEnabled(false);
  gameObject()->setLocalPosition(startPosition);
}

void HexaMover::pointerPressed() {
  if (enabled()) rotate();
}

void HexaPointer::onPointerEnter(const PointerEvent&) {
  auto* hexa = gameObject()->getComponent<HexaMover>();
  if (!hexa) return;
  hexa->pointerEntered();
  gameObject()->setLocalPosition(hexa->startPosition + vec3(0, hoverLift, 0));
}

void HexaPointer::onPointerExit(const PointerEvent&) {
  if (auto* hexa = gameObject()->getComponent<HexaMover>()) hexa->pointerLeft();
}

void HexaPointer::onPointerDown(const PointerEvent&) {
  if (auto* hexa = gameObject()->getComponent<HexaMover>()) hexa->pointerPressed();
}

void mover::update() {
  const Input& in = engine().input();
  if (!in.getMouseButtonDown(0)) return;
  Camera* cam = Camera::main(engine());
  if (!cam) return;
  const Ray ray = cam->screenPointToRay(in.mousePosition(), in.screenSize());
  auto hit = physics::raycast(engine(), ray.origin, ray.direction);
  if (hit && (hit->object == gameObject() || hit->object->isChildOf(gameObject()))) RotateTile();
}

void mover::RotateTile() {
  GameObject* o = gameObject();
  // fmod keeps the sign of the dividend, as the turn rule wants.
  const float goal = std::fmod(o->localEulerAngles().y + fixedAngle, 360.0f);
  engine().tweens().turnYaw(o, goal, rotateDuration);
}

}  // namespace rillmark
