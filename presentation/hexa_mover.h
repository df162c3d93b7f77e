#pragma once
// Solid hex tiles of the 3D garden. `HexaMover` turns its tile 60 degrees on a
// press, counted against the move limit of the level in play; `mover` yaw-turns
// its object on a click with an eased tween.
#include "rules/grid.h"
#include "platform/object.h"

namespace rillmark {

class HexaMover : public Behaviour<HexaMover> {
 public:
  // Moves made, for the play controller's limit rules. Kept here until
  // GameScript carries a `rotated` field of its own.
  static int rotated;

  int soilID = 0;
  bool isEnd = false;
  bool isRotating = false;
  float duration = 1;
  float rotationAngle = -60;
  vec3 startPosition{0, 0, 0};

  int SoilID() const { return soilID; }
  void SoilID(int id) { soilID = id; }

  void start() override;
  void rotate();
  Task RotateOverTime(float angle, float duration);
  void OnRotationComplete();

  // Pointer events, delivered by HexaPointer.
  void pointerEntered();
  void pointerLeft();
  void pointerPressed();

 private:
  bool turnable() const { return turnableKind(soilID, isEnd); }
};

// The event layer only talks to components that are switched on, but a tile's
// HexaMover hears enter and leave while off and presses only while on: this
// relay on the same object passes the events on under those rules, and lifts
// the tile a little while the pointer is over it.
class HexaPointer : public Behaviour<HexaPointer> {
 public:
  float hoverLift = 0.12f;  // along the parent's up axis

  bool wantsPointer() const override { return true; }
  void onPointerEnter(const PointerEvent&) override;
  void onPointerExit(const PointerEvent&) override;
  void onPointerDown(const PointerEvent&) override;
};

class mover : public Behaviour<mover> {
 public:
  float fixedAngle = 60;
  float rotateDuration = 0.25f;

  void update() override;
  void RotateTile();
};

}  // namespace rillmark
