#pragma once
// The camera rig of the 3D garden: orbits a target with mouse or fingers, zooms,
// pans a camera below it, and glides to rest through smoothed velocities.
#include "platform/input.h"
#include "platform/object.h"

namespace rillmark {

class UiEvents;

enum class InputType { AUTOMATIC = 0, MOUSE = 1, TOUCH = 2 };

class OrbitCamera : public Behaviour<OrbitCamera> {
 public:
  GameObject* target = nullptr;
  bool useable = true;
  bool EnableOrbiting = true;
  KeyCode orbitKey = KeyCode::None;
  float xSpeed = 10;
  float ySpeed = 10;
  float distance = 5;
  float lerpDistance = 5;
  float distanceMin = 3;
  float distanceMax = 15;
  bool limitToXAxis = false;
  bool limitToYAxis = false;
  float yMinLimit = -20;
  float yMaxLimit = 80;
  float xMinLimit = -360;
  float xMaxLimit = 360;
  float storedLimit = -20;
  float smoothTime = 2;
  float rotationYAxis = 0;
  float rotationXAxis = 0;
  quat rotation{1, 0, 0, 0};
  float velocityX = 0;
  float velocityY = 0;
  bool enableZooming = true;
  float zoomSpeed = 1;
  bool enablePanning = false;
  GameObject* targetPanCam = nullptr;
  KeyCode panKey = KeyCode::None;
  float panSpeed = 1;
  bool LimitPan = false;
  vec2 PanLimitsLeftRight{0, 0};
  vec2 PanLimitsUpDown{0, 0};
  float xOffset = 0;
  float yOffset = 0;
  bool enableAutomaticOrbiting = false;
  float orbitingSpeed = 1;
  bool NoObjectsBetween = false;
  bool EnableGroundHovering = true;
  float GroundHoverDistance = 5;
  bool UiBlocksInteraction = false;
  bool uiBlocking = false;
  InputType InputSelection = InputType::AUTOMATIC;
  bool useTouch = false;
  vec3 tempPanPosition{0, 0, 0};
  float velocityPanX = 0;
  float velocityPanY = 0;
  UiEvents* eventSystem = nullptr;

  void start() override;
  // The input check: runs with the updates, before anything moves this frame.
  void update() override;
  // The rig step: after all other objects have moved.
  void lateUpdate() override;
  // Orbiting by itself is scenery; gliding to rest after the player's input is not.
  bool ambient() const override { return enableAutomaticOrbiting; }
  bool busy() const override;
  void ResetValues();
  void remap(const RefMap& m) override {
    m(target);
    m(targetPanCam);
  }

 private:
  bool blocked() const { return UiBlocksInteraction && uiBlocking; }
  void mouseOrbitAndZoom(float dt);
  void touchOrbitAndZoom(float dt);
  void panInput(float dt);
  void obstaclesAndGround(float dt);
  void placeAndDamp(float dt);
};

}  // namespace rillmark
