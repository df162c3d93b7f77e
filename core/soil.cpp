#include "core/soil.h"

#include <cmath>
#include <numbers>

#include "core/game_script.h"
#include "rules/grid.h"
#include "core/sound_switches.h"
#include "platform/device.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "widgets/fill_water.h"

namespace rillmark {
namespace {

void setActive(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

bool held(const Input& in, KeyCode a, KeyCode b) { return in.getKey(a) || in.getKey(b); }

constexpr int kNudgeChannel = 1;

// Off by default: a turning tile then ignores taps, as it always has.
bool quickTurns() { return Prefs::getInt(Soil::QuickTurnsKey, 0) == 1; }

GameObject* childOf(GameObject* o, size_t i) { return o ? o->child(i) : nullptr; }

// fountain_end: child 0 holds the first effect as its child 0; child 1 is the second.
void showEndEffects(GameObject* fountainEnd, bool on) {
  setActive(childOf(childOf(fountainEnd, 0), 0), on);
  setActive(childOf(fountainEnd, 1), on);
}

}  // namespace

void Soil::remap(const RefMap& m) {
  m(hasWaterImg);
  m(noWaterImg);
  m(sproutImg);
  m(polution);
  m(purifier);
  m(dirty);
  m(fan);
  m(collisionCheck);
  for (auto*& c : collider_length) m(c);
  m(inner_surface_water);
  m(props);
  m(fountain_start);
  m(fountain_end);
  m(G_rays);
  m(hexa_props);
  m(pinImg);
}

std::vector<BoxCollider*> Soil::openings() const {
  return collisionCheck ? collisionCheck->getComponents<BoxCollider>() : std::vector<BoxCollider*>{};
}

uint8_t Soil::allArms() const { return dirty ? uint8_t((1u << dirty->childCount()) - 1) : uint8_t(0); }

void Soil::setDirtyArms(uint8_t arms) {
  dirtyArms = arms & allArms();
  for (size_t i = 0; dirty && i < dirty->childCount(); ++i) dirty->child(i)->setActive(dirtyArms >> i & 1);
}

void Soil::setDirtyArm(int opening, bool on) {
  if (opening < 1) return;
  const uint8_t b = uint8_t(1u << (opening - 1));
  setDirtyArms(on ? dirtyArms | b : dirtyArms & ~b);
}

void Soil::onEnable() {
  if (collisionCheck) collider_length = openings();
}

void Soil::start() {
  if (G_rays) G_rays->setActive(false);
}

void Soil::showExtras(bool wet) {
  setActive(noWaterImg ? noWaterImg->find("extra") : nullptr, !wet);
  setActive(hasWaterImg ? hasWaterImg->find("extra") : nullptr, wet);
}

void Soil::setHasWater(bool value) {
  hasWater = value;
  if (!hasWaterImg) return;
  auto* fill = inner_surface_water ? inner_surface_water->getComponent<FillWater>() : nullptr;
  if (value) {
    setActive(inner_surface_water, true);
    if (isEnd) showEndEffects(fountain_end, true);
    if (fill) fill->scale_up_water();
    if (isEnd && polutionID == 0 && sproutImg) {
      setActive(sproutImg->find("dry"), false);
      setActive(sproutImg->find("fresh"), true);
    }
    if (hasPolution) {
      showExtras(true);
      rotatePolution();
    }
    if (hasPurifier) {
      showExtras(true);
      if (purifierID == 5 || purifierID == polutionID) rotatePurifier();
    }
    if (soilID == kDoorKind) rotateFan();
    if (soilID == kFountainKind && !isEnd) {
      setActive(fountain_start, true);
      setActive(props, true);
    }
  } else {
    if (fill) fill->scale_down_water();
    if (isEnd) {
      if (sproutImg) {
        setActive(sproutImg->find("dry"), true);
        setActive(sproutImg->find("fresh"), false);
      }
      showEndEffects(fountain_end, false);
    }
    if (hasPolution) {
      showExtras(false);
      if (!dirtyArms) stopRotatePolution();
    }
    if (hasPurifier) {
      showExtras(false);
      if (!dirtyArms) stopRotatePurifier();
    }
  }
}

void Soil::setIsEnd(bool value) {
  isEnd = value;
  setActive(sproutImg, value);
}

void Soil::setHasPurifier(bool value) {
  hasPurifier = value;
  setActive(purifier, value);
}

void Soil::setHasPolution(bool value) {
  hasPolution = value;
  setActive(polution, value);
}

void Soil::setPolutionID(int value) {
  polutionID = value;
  if (value != 0) {
    if (isEnd && sproutImg) {
      setActive(sproutImg->find("dry"), true);
      setActive(sproutImg->find("fresh"), false);
    }
    if (!hasPolution) setDirtyArms(allArms());
    return;
  }
  setDirtyArms(0);
}

// ---- Spinners: a looping rotation tween on the spinner picture.

void Soil::startSpinner(GameObject* obj, bool needShown) {
  if (!obj) return;
  auto* tw = obj->getComponent<RotationTween>();
  if (!tw || tw->isActiveAndEnabled()) return;
  if (needShown && !obj->activeSelf()) return;
  tw->from = {0, 0, 0};
  tw->to = {0, 0, -360};
  tw->duration = 1;
  tw->playForward();
  tw->setEnabled(true);
  tw->resetToBeginning();
}

void Soil::stopSpinner(GameObject* obj, bool needShown) {
  if (!obj) return;
  auto* tw = obj->getComponent<RotationTween>();
  if (!tw || !tw->isActiveAndEnabled()) return;
  if (needShown && !obj->activeSelf()) return;
  tw->setEnabled(false);
  tw->resetToBeginning();
}

void Soil::rotatePolution() { startSpinner(polution, true); }
void Soil::rotatePurifier() { startSpinner(purifier, true); }
void Soil::rotateFan() { startSpinner(fan, false); }
void Soil::stopRotatePolution() { stopSpinner(polution, true); }
void Soil::stopRotatePurifier() { stopSpinner(purifier, true); }
void Soil::stopRotateFan() { stopSpinner(fan, false); }

// ---- The tap.

void Soil::onPointerClick(const PointerEvent&) {
  if (swallowClick_) {
    swallowClick_ = false;
    return;
  }
  const Input& in = engine().input();
  if (held(in, KeyCode::LeftControl, KeyCode::RightControl)) {
    setPinned(!pinned);
    return;
  }
  tapTurn(held(in, KeyCode::LeftShift, KeyCode::RightShift));
}

void Soil::tapTurn(bool back) {
  if (pinned) return;
  if (turnableKind(soilID, isEnd)) highlight_on();
  if (back) {
    rotateBack();
  } else {
    rotate();
  }
}

void Soil::longPress() {
  swallowClick_ = true;
  tapTurn(true);
}

void Soil::setPinned(bool value) {
  if (value && (GameScript::isComplete || GameScript::isGameOver || !(turnableKind(soilID, isEnd)))) return;
  pinned = value;
  setActive(pinImg, value);
}

void Soil::highlight_on() {
  highlight_off();
  if (GameScript::instance) GameScript::instance->last_ob = G_rays;
  setActive(G_rays, true);
}

void Soil::highlight_off() {
  if (GameScript::instance && GameScript::instance->last_ob) GameScript::instance->last_ob->setActive(false);
}

void Soil::rotate() { turn(rotationAngle); }
void Soil::rotateBack() { turn(-rotationAngle); }

void Soil::turn(float angle) {
  if (isRotating && !GameScript::isComplete && quickTurns() && finishTurnNow()) {
    // The turn just landed may have finished the level: nothing more to turn.
    if (GameScript::instance && GameScript::instance->isFinish) return;
  }
  if (!isRotating && !GameScript::isComplete) {
    if (turnableKind(soilID, isEnd)) {
      undoing_ = false;
      startTask(RotateOverTime(angle, duration));
    } else {
      return;  // a fountain that gives water cannot turn
    }
  } else if (!GameScript::isComplete && !GameScript::isGameOver &&
             engine().tweens().isTweening(gameObject(), TweenProperty::Rotation)) {
    // Without quick turns this tap is lost: show it, and say once how to land it.
    nudge();
    if (GameScript::instance) GameScript::instance->tapWhileTurning();
  }
  if (GameScript::instance) GameScript::instance->clicked_hexa();
}

bool Soil::finishTurnNow() {
  auto& tweens = engine().tweens();
  // A tile locked by a lost level or spent moves has no turn running to finish.
  if (!tweens.isTweening(gameObject(), TweenProperty::Rotation)) return false;
  endNudge();
  tweens.killAll(gameObject());
  OnRotationComplete();
  return true;
}

bool Soil::startUndo(float angle) {
  if (GameScript::isComplete || GameScript::isGameOver || !(turnableKind(soilID, isEnd))) return false;
  if (isRotating && quickTurns()) finishTurnNow();
  if (isRotating) return false;
  undoing_ = true;
  startTask(RotateOverTime(angle, duration));
  return true;
}

void Soil::nudge() {
  GameObject* o = gameObject();
  // A nudge on a nudge swells from the tile's own size, not from the last swell.
  if (!nudging_) {
    nudgeBase_ = o->localScale();
    if (collisionCheck) openingsBase_ = collisionCheck->localScale();
  }
  nudging_ = true;
  // The swell is for the eye: the openings shrink by as much, so the water
  // rules never see a bigger tile.
  auto swell = [o, base = nudgeBase_, openings = collisionCheck, openingsBase = openingsBase_](float t) {
    const float f = 1 + kNudgeSwell * std::sin(std::numbers::pi_v<float> * t);
    o->setLocalScale(base * f);
    if (openings) openings->setLocalScale(openingsBase / f);
  };
  engine().tweens().custom(o, kNudgeChannel, kNudgeSeconds, swell).onComplete([this] { endNudge(); });
}

void Soil::endNudge() {
  if (!nudging_) return;
  nudging_ = false;
  gameObject()->setLocalScale(nudgeBase_);
  if (collisionCheck) collisionCheck->setLocalScale(openingsBase_);
}

Task Soil::RotateOverTime(float angle, float seconds) {
  GameObject* o = gameObject();
  turnAngle_ = angle;
  if (GameScript::instance) turnTappedAt_ = GameScript::instance->secondsPlayed();
  targetRotation = o->eulerAngles();
  targetRotation.z += angle;
  engine().tweens().turnLocalAxis(o, {0, 0, 1}, angle, seconds, ease::spring).onComplete([this] {
    OnRotationComplete();
  });
  isRotating = true;
  if (auto* gs = GameScript::instance; gs && gs->rot_move) gs->rot_move->playOneShot(gs->rot_sound);
  // A short rumble with the turn, where the player left vibration on.
  if (sound::vibrationOn()) device::vibrate(kTurnRumbleMs);
  co_await rillmark::seconds(seconds);
}

void Soil::OnRotationComplete() {
  gameObject()->setEulerAngles(targetRotation);
  if (!turnableKind(soilID, isEnd)) return;
  if (!GameScript::countTurn()) return;
  isRotating = false;
  if (onTurnFinished) onTurnFinished(*this);
}

}  // namespace rillmark
