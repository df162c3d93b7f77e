#include "presentation/environment.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace rillmark {

void EnvironmentFiller::onPointerDown(const PointerEvent&) {
  if (coins <= 0) return;
  isFilling = true;
  startTask(fill());
}

void EnvironmentFiller::onPointerUp(const PointerEvent&) { isFilling = false; }

Task EnvironmentFiller::fill() {
  while (isFilling && coins > 0) {
    if (coinTemplate) {
      GameObject* coin = engine().instantiate(*coinTemplate);
      coin->setPosition(gameObject()->position());
      coin->setRotation(quat(1, 0, 0, 0));
      coin->setActive(true);  // the template itself stays hidden
    }
    --coins;
    targetFill = clamp01(targetFill + 0.01f);
    if (imageToFill) {
      const float current = imageToFill->getFloat("_FillAmount");
      const float t = clamp01(fillSpeed * engine().deltaTime());
      imageToFill->setFloat("_FillAmount", current + (targetFill - current) * t);
    }
    co_await nextFrame();
  }
}

void Harvesting::onEnable() {
  for (size_t i = 0; i < dry_tress.size(); ++i) {
    if (dry_tress[i]) dry_tress[i]->setActive(false);
    if (i < fresh_tress.size() && fresh_tress[i]) fresh_tress[i]->setActive(true);
  }
}

void RandomObjects::onEnable() {
  const int candidates = int(std::min<size_t>(objs.size(), 3));
  if (candidates == 0) return;
  if (GameObject* o = objs[size_t(device::randomRange(0, 3) % candidates)]) o->setActive(true);
}

void BoatNavi::update() {
  if (currentWaypointIndex < 0 || size_t(currentWaypointIndex) >= waypoints.size()) return;
  GameObject* waypoint = waypoints[size_t(currentWaypointIndex)];
  if (!waypoint) return;
  GameObject* boat = gameObject();
  const float dt = engine().deltaTime();
  const vec3 target = waypoint->position();

  vec3 heading = target - boat->position();
  heading.y = 0;
  if (glm::length(heading) > 1e-6f) {
    const quat desired = glm::quatLookAtLH(glm::normalize(heading), vec3(0, 1, 0));
    boat->setRotation(glm::slerp(boat->rotation(), desired, clamp01(rotationSpeed * dt)));
  }

  const vec3 at = boat->position();
  const vec3 toTarget = target - at;
  const float left = glm::length(toTarget);
  const float step = moveSpeed * dt;
  boat->setPosition(left <= step ? target : at + toTarget / left * step);

  if (glm::distance(boat->position(), target) < 0.1f)
    currentWaypointIndex = (currentWaypointIndex + 1) % int(waypoints.size());
}

}  // namespace rillmark
