#include "presentation/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui_events.h"

namespace rillmark {
namespace {

// Screen input runs y down; the rig's vertical input counts upward movement as
// positive, as a conventional input axis does.
vec2 upward(vec2 screenDelta) { return {screenDelta.x, -screenDelta.y}; }

// How much of a frame one finger step stands for: the frame time over the time
// since the finger's previous position.
float fingerFactor(const Input& in, float dt) { return dt / (in.touch(0).deltaTime + 0.001f); }

}  // namespace

void OrbitCamera::start() {
  useTouch = InputSelection == InputType::AUTOMATIC || InputSelection == InputType::TOUCH;
  const vec3 e = gameObject()->eulerAngles();
  rotationYAxis = e.y;
  rotationXAxis = e.x;
  lerpDistance = distance;
  if (auto* body = gameObject()->getComponent<Rigidbody>()) body->freezeRotation = true;
  storedLimit = yMinLimit;
  if (auto* cam = gameObject()->getComponentInChildren<Camera>()) targetPanCam = cam->gameObject();
  eventSystem = &engine().ui();
}

void OrbitCamera::update() {
  if (!eventSystem) return;
  const Input& in = engine().input();
  bool over = eventSystem->isPointerOverUI(in.mousePosition());
  for (int i = 0; i < 3 && i < in.touchCount(); ++i)
    over = over || eventSystem->isPointerOverUI(in.touch(i).position);
  uiBlocking = over;
}

bool OrbitCamera::busy() const {
  if (enableAutomaticOrbiting) return false;
  constexpr float kAtRest = 1e-4f;
  return std::abs(velocityX) > kAtRest || std::abs(velocityY) > kAtRest || std::abs(lerpDistance - distance) > kAtRest;
}

void OrbitCamera::lateUpdate() {
  if (!target) return;
  const float dt = engine().deltaTime();
  if (useTouch) touchOrbitAndZoom(dt);
  else mouseOrbitAndZoom(dt);

  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  if (!(yMinLimit == 0 && yMaxLimit == 0)) rotationXAxis = clamp(rotationXAxis, yMinLimit, yMaxLimit);
  if (!(xMinLimit == 0 && xMaxLimit == 0)) rotationYAxis = clamp(rotationYAxis, xMinLimit, xMaxLimit);
  if (useable && EnableOrbiting) rotation = eulerToQuat({rotationXAxis, rotationYAxis, 0});

  panInput(dt);
  obstaclesAndGround(dt);
  placeAndDamp(dt);
}

void OrbitCamera::mouseOrbitAndZoom(float) {
  const Input& in = engine().input();
  // The frame of the press carries the jump to where the finger or pointer
  // came down, which is a tap's aim, not a drag: it must not swing the view.
  if (in.getKey(orbitKey) && !in.getKeyDown(orbitKey) && !blocked()) {
    const vec2 m = upward(in.mouseDelta());
    if (!limitToXAxis) velocityX += xSpeed * m.x * 0.2f;
    if (!limitToYAxis) velocityY += ySpeed * m.y * 0.2f;
  }
  if (enableZooming)
    distance = clamp(distance + in.scrollDelta() * zoomSpeed * -5, distanceMin, distanceMax);
}

void OrbitCamera::touchOrbitAndZoom(float dt) {
  const Input& in = engine().input();
  if (in.touchCount() == 1 && !blocked()) {
    const vec2 m = upward(in.touch(0).deltaPosition);
    const float f = fingerFactor(in, dt);
    if (!limitToXAxis) velocityX += xSpeed * m.x * f * 0.01f;
    if (!limitToYAxis) velocityY += ySpeed * m.y * f * 0.01f;
  }
  if (in.touchCount() == 2 && enableZooming) {
    const Touch& a = in.touch(0);
    const Touch& b = in.touch(1);
    const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    const float now = glm::length(a.position - b.position);
    const float delta = before - now;  // positive when the fingers close
    if (!UiBlocksInteraction) {
      distance = clamp(distance + delta * zoomSpeed * 5, distanceMin, distanceMax);
    } else if (!uiBlocking) {
      // Deliberately huge: any pinch drives the goal to one of the limits.
      const float goal = clamp(distance + delta * 100000 * zoomSpeed, distanceMin, distanceMax);
      distance = lerp(distance, goal, clamp01(zoomSpeed * dt * smoothTime * 0.1f));
    }
  }
}

void OrbitCamera::panInput(float dt) {
  const Input& in = engine().input();
  if (!useTouch) {
    if (useable && in.getKey(panKey) && !in.getKeyDown(panKey) && enablePanning && !blocked()) {
      const vec2 m = upward(in.mouseDelta());
      velocityPanX += panSpeed * m.x * 0.2f;
      velocityPanY += panSpeed * m.y * 0.2f;
    }
    return;
  }
  if (!enablePanning || !useable) return;
  vec2 change{0, 0};
  bool pans = false;
  if (in.touchCount() == 2 && panKey != KeyCode::Mouse0) {
    const float f = fingerFactor(in, dt);
    const vec2 m0 = upward(in.touch(0).deltaPosition), m1 = upward(in.touch(1).deltaPosition);
    change = 0.5f * (panSpeed * m0 * f * 0.05f + panSpeed * m1 * f * 0.05f);
    pans = true;
  } else if (in.touchCount() == 1 && panKey == KeyCode::Mouse0) {
    change = panSpeed * upward(in.touch(0).deltaPosition) * fingerFactor(in, dt) * 0.05f;
    pans = true;
  }
  if (pans && !blocked()) {
    velocityPanX += change.x;
    velocityPanY += change.y;
  }
}

void OrbitCamera::obstaclesAndGround(float dt) {
  GameObject* rig = gameObject();
  if (NoObjectsBetween) {
    if (auto hit = physics::linecast(engine(), target->position(), rig->position())) {
      const float goal = std::max(distance - hit->distance, distanceMin);
      distance = lerp(distance, goal, clamp01(dt * smoothTime * 0.5f));
    }
  }
  if (EnableGroundHovering) {
    if (auto hit = physics::raycast(engine(), rig->position(), vec3(0, -1, 0))) {
      if (hit->distance > GroundHoverDistance) yMinLimit = storedLimit;
      else if (hit->distance < GroundHoverDistance) yMinLimit = rotationXAxis;
    }
  }
}

void OrbitCamera::placeAndDamp(float dt) {
  GameObject* rig = gameObject();
  lerpDistance = lerp(lerpDistance, distance, clamp01(smoothTime * dt));
  rig->setRotation(rotation);
  rig->setPosition(rotation * vec3(0, 0, -lerpDistance) + target->position() + vec3(xOffset, yOffset, 0));

  const float t = clamp01(dt * smoothTime);
  if (enableAutomaticOrbiting) velocityX = lerp(velocityX, orbitingSpeed, t);
  velocityX = lerp(velocityX, 0, t);
  tempPanPosition = vec3(-velocityPanX * distance / 10, -velocityPanY * distance / 10, 0);
  velocityY = lerp(velocityY, 0, t);

  if (targetPanCam && useable && enablePanning) {
    const float k = clamp01(dt * smoothTime * 1.5f);
    const vec3 p = targetPanCam->localPosition();
    vec3 moved(lerp(p.x, tempPanPosition.x, k), lerp(p.y, tempPanPosition.y, k), lerp(p.z, tempPanPosition.z, k));
    if (LimitPan) {
      moved.x = clamp(moved.x, PanLimitsLeftRight.x, PanLimitsLeftRight.y);
      moved.y = clamp(moved.y, PanLimitsUpDown.x, PanLimitsUpDown.y);
    }
    targetPanCam->setLocalPosition(moved);
  }
}

void OrbitCamera::ResetValues() {
  const vec3 e = gameObject()->eulerAngles();
  rotationYAxis = e.y;
  rotationXAxis = e.x;
  velocityX = 0;
  velocityY = 0;
  velocityPanX = -tempPanPosition.x / (distance / 10);
  velocityPanY = -tempPanPosition.y / (distance / 10);
}

}  // namespace rillmark
