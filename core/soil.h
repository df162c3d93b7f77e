#pragma once
// One board tile: its game state, the pictures that show it, and the tap that
// turns it. State changes only through the setters, which update the pictures.
#include <cstdint>
#include <functional>

#include "platform/object.h"

namespace rillmark {

class BoxCollider;
class RotationTween;

class Soil : public Behaviour<Soil> {
 public:
  // Stored switch: a tap on a turning tile lands that turn at once and starts the next.
  static constexpr const char* QuickTurnsKey = "QuickTurns";

  // State.
  bool hasWater = false;
  bool isEnd = false;
  bool hasPurifier = false;
  bool hasPolution = false;
  int soilID = 1;
  int purifierID = 0;
  int polutionID = 0;
  static constexpr int kTurnRumbleMs = 60;
  float rotationAngle = -60;
  float duration = 1;
  bool isRotating = false;
  vec3 targetRotation{0, 0, 0};
  // Arms that show dirt: bit k-1 for opening k.
  uint8_t dirtyArms = 0;
  // Set by the board that builds the tile: runs after every counted turn.
  std::function<void(Soil&)> onTurnFinished;
  // Settled by the player: taps leave the tile alone until it is unpinned.
  bool pinned = false;

  // Pictures and parts, set on the template.
  GameObject* hasWaterImg = nullptr;
  GameObject* noWaterImg = nullptr;
  GameObject* sproutImg = nullptr;
  GameObject* polution = nullptr;
  GameObject* purifier = nullptr;
  GameObject* dirty = nullptr;
  GameObject* fan = nullptr;
  GameObject* collisionCheck = nullptr;
  std::vector<BoxCollider*> collider_length;
  GameObject* inner_surface_water = nullptr;
  GameObject* props = nullptr;
  GameObject* fountain_start = nullptr;
  GameObject* fountain_end = nullptr;
  GameObject* G_rays = nullptr;
  GameObject* hexa_props = nullptr;
  GameObject* pinImg = nullptr;

  // Property setters and getters.
  void setHasWater(bool value);
  void setIsEnd(bool value);
  void setHasPurifier(bool value);
  void setHasPolution(bool value);
  void setPolutionID(int value);
  void setSoilID(int value) { soilID = value; }
  void setPurifierID(int value) { purifierID = value; }
  void setDirtyArms(uint8_t arms);
  void setDirtyArm(int opening, bool on);
  bool dirtyArm(int opening) const { return opening >= 1 && (dirtyArms >> (opening - 1) & 1); }
  // Every arm the tile has a dirt mark for.
  uint8_t allArms() const;
  bool HasWater() const { return hasWater; }
  bool IsEnd() const { return isEnd; }
  int SoilID() const { return soilID; }
  int PolutionID() const { return polutionID; }

  void highlight_on();
  void highlight_off();
  void rotate();
  // The other way round (+60 degrees): secondary button, Shift+click, long press.
  void rotateBack();
  // A long press turns the tile back at once; the release that follows is no tap.
  void longPress();
  // A player's tap from any control: honours the pin, shows the highlight, turns.
  void tapTurn(bool back);
  void endLongPress() { swallowClick_ = false; }
  void setPinned(bool value);
  // Starts the reverse of a counted turn; false when the tile cannot take it now.
  bool startUndo(float angle);
  // A tap that cannot turn the tile now (its turn still runs): a short swell
  // of the tile says the tap was seen.
  void nudge();
  bool nudging() const { return nudging_; }
  static constexpr float kNudgeSeconds = 0.25f;
  static constexpr float kNudgeSwell = 0.12f;
  // Angle of the turn under way (or the last one).
  float turnAngle() const { return turnAngle_; }
  // Whether that turn takes back an earlier one.
  bool undoing() const { return undoing_; }
  // Seconds of play when that turn was tapped.
  double turnTappedAt() const { return turnTappedAt_; }
  Task RotateOverTime(float angle, float seconds);
  void OnRotationComplete();

  void rotatePolution();
  void rotatePurifier();
  void rotateFan();
  void stopRotatePolution();
  void stopRotatePurifier();
  void stopRotateFan();

  // The opening boxes, in their order on the opening-check object.
  std::vector<BoxCollider*> openings() const;

  void onEnable() override;
  void start() override;
  bool wantsPointer() const override { return true; }
  void onPointerClick(const PointerEvent&) override;
  void remap(const RefMap& m) override;

 private:
  void turn(float angle);
  bool finishTurnNow();
  void showExtras(bool wet);
  float turnAngle_ = 0;
  double turnTappedAt_ = 0;
  bool undoing_ = false;
  bool swallowClick_ = false;
  bool nudging_ = false;
  vec3 nudgeBase_{1, 1, 1}, openingsBase_{1, 1, 1};
  void endNudge();
  void startSpinner(GameObject* obj, bool needShown);
  void stopSpinner(GameObject* obj, bool needShown);
};

}  // namespace rillmark
