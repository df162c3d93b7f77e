#pragma once
// Small camera helpers of the 3D garden: a drag-turned model that keeps a camera
// beside it, objects that face a camera, and a position report on release.
#include "platform/object.h"

namespace rillmark {

class Camera;
class ScrollView;

// Sits on the object that drags turn; keeps `mainCamera` beside `targetObject`
// at a distance that grows with the model's active parts.
class CameraMovement : public Behaviour<CameraMovement> {
 public:
  float rotationSpeed = 0.2f;
  GameObject* targetObject = nullptr;
  GameObject* mainCamera = nullptr;
  float minDistance = 5;
  float maxDistance = 10;
  bool set_distance = false;

  void start() override;
  void update() override;
  // Keeping its object beside the target is a glide that never quite ends: scenery.
  bool ambient() const override { return set_distance; }
  void couin();
  void remap(const RefMap& m) override {
    m(targetObject);
    m(mainCamera);
  }
};

class LookAtCamera : public Behaviour<LookAtCamera> {
 public:
  Camera* lookAtCamera = nullptr;  // empty: the scene's main camera
  bool lookOnlyOnAwake = false;

  void start() override;
  void update() override;
  void LookCam();
  void remap(const RefMap& m) override;
};

class CenterOnObject : public Behaviour<CenterOnObject> {
 public:
  ScrollView* dragPanel = nullptr;  // carried for the scene; not used

  void update() override;
  void remap(const RefMap& m) override;
};

}  // namespace rillmark
