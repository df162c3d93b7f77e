/*
 * Animates a water surface by tweening its scale or position from the current value to a target
 * over dduration. Growing and rising share the ismoving flag, so a call to either is ignored while
 * one runs; draining has its own flag, isreset, and can overlap growth. Each flag clears when its
 * tween completes.
 */
#include "widgets/fill_water.h"

#include "platform/engine.h"
#include "platform/tween.h"

namespace rillmark {
namespace {
// Fill and drain run as two tweens side by side (a tile set dry and wet again in
// one evaluation starts both); the one started last is applied last each frame.
constexpr int kFillChannel = 1;
constexpr int kDrainChannel = 2;
constexpr int kRiseChannel = 3;
// Compared with a squared length, so about 1e-10 here means a distance of about 0.00001.
constexpr float kSnapDistance2 = 9.99999944e-11f;

float distance2(vec3 a, vec3 b) {
  const vec3 d = a - b;
  return glm::dot(d, d);
}
}  // namespace

void FillWater::scale_up_water() {
  if (ismoving) return;
  ismoving = true;
  GameObject* o = gameObject();
  const vec3 from = o->localScale(), to = endscale;
  engine()
      .tweens()
      .custom(o, kFillChannel, dduration, [o, from, to](float v) { o->setLocalScale(from + (to - from) * v); },
              ease::inOutQuad)
      .onComplete([this] {
        ismoving = false;
        endSnap();
      });
}

void FillWater::scale_down_water() {
  if (isreset) return;
  isreset = true;
  GameObject* o = gameObject();
  // The start scale is read now, so a drain begun halfway through growth shrinks from the current
  // size.
  const vec3 from = o->localScale(), to = Resetscale;
  engine()
      .tweens()
      .custom(o, kDrainChannel, dduration, [o, from, to](float v) { o->setLocalScale(from + (to - from) * v); },
              ease::inOutQuad)
      .onComplete([this] { isreset = false; });
}

void FillWater::fill_water() {
  if (ismoving) return;
  ismoving = true;
  GameObject* o = gameObject();
  const vec3 from = o->localPosition(), to = endPosition;
  engine()
      .tweens()
      .custom(o, kRiseChannel, dduration,
              [o, from, to](float v) { o->setLocalPosition(from + (to - from) * v); }, ease::inOutQuad)
      .onComplete([this] {
        ismoving = false;
        endSnap();
      });
}

void FillWater::onEnable() {
  if (isend) fill_water();
}

// isend picks what is settled: the position when set, even after a growth tween, otherwise the
// scale.
void FillWater::endSnap() {
  GameObject* o = gameObject();
  if (isend) {
    if (distance2(o->localPosition(), endPosition) >= kSnapDistance2) o->setLocalPosition(endPosition);
  } else if (distance2(o->localScale(), endscale) >= kSnapDistance2) {
    o->setLocalScale(endscale);
  }
}

}  // namespace rillmark
