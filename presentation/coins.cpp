#include "presentation/coins.h"

#include <algorithm>
#include <cmath>

#include "core/game_script.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace rillmark {

std::string coinText(int total) {
  if (total < 0) return "-" + coinText(total == INT_MIN ? INT_MAX : -total);
  if (total < 100'000) {
    std::string digits = std::to_string(total);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
  }
  const char* suffix = total >= 1'000'000'000 ? "B" : total >= 1'000'000 ? "M" : "K";
  const long long unit = total >= 1'000'000'000 ? 1'000'000'000 : total >= 1'000'000 ? 1'000'000 : 1'000;
  // Three significant digits: 1.23, 12.3 or 123 units.
  const long long whole = total / unit;
  const int decimals = whole >= 100 ? 0 : whole >= 10 ? 1 : 2;
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const long long kept = static_cast<long long>(total) * scale / unit;
  std::string text = std::to_string(kept / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(kept % scale);
    text += "." + std::string(size_t(decimals) - fraction.size(), '0') + fraction;
  }
  return text + suffix;
}

void ScoreDoubler::preview(int factor, coins_double type) {
  if (scoretext) scoretext->text = coinText(saturatingMultiply(storedCoins(), factor));
  if (GameScript::instance) GameScript::instance->type = type;
}

void MultiplierSweep::update() {
  if (!doubler) return;
  // Five zones along the bar: x2, x3, x4, x5 and x3 again towards the right end.
  const float x = gameObject()->localPosition().x;
  const int zone = std::clamp(int((x + halfWidth) / (2 * halfWidth) * 5), 0, 4);
  if (zone == zone_) return;
  zone_ = zone;
  switch (zone) {
    case 0: doubler->score2x(); break;
    case 1: doubler->score3x(); break;
    case 2: doubler->score4x(); break;
    case 3: doubler->score5x(); break;
    default: doubler->score3x(); break;
  }
}

Task CoinsAnimation::FollowTarget() {
  co_await seconds(delay);
  while (isFollowing) {
    if (target) {
      GameObject* self = gameObject();
      const vec3 to = target->position();
      const vec3 at = self->position();
      const float step = speed * engine().deltaTime();
      const vec3 d = to - at;
      const float dist = glm::length(d);
      self->setPosition(dist <= step ? to : at + d / dist * step);
      const vec3 left = target->position() - self->position();
      if (glm::dot(left, left) < 1e-10f) {
        self->setActive(false);
        isFollowing = false;
        if (islast && GameScript::instance) GameScript::instance->last_coin_reached();
      }
    }
    co_await nextFrame();
  }
}

int Credentials::_coins() const { return shown_; }
void Credentials::_coins(int v) {
  shown_ = v;
  if (coins) coins->text = coinText(v);
}
int Credentials::_health() const { return health ? json::parseInt32(health->text).value_or(0) : 0; }
void Credentials::_health(int v) {
  if (health) health->text = std::to_string(v);
}

void Credentials::onEnable() {
  _coins(storedCoins());
  _health(100);
}

}  // namespace rillmark
