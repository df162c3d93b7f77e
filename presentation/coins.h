#pragma once
// Coins around the completion panel: the multiplier preview, the coins that fly
// to the coin display, and the display itself.
#include <string>

#include "core/reward.h"
#include "platform/object.h"

namespace rillmark {

class Label;

// A coin total as the displays show it: grouped digits up to 99,999, then
// three significant digits with K, M or B ("14.7M"), cut rather than rounded
// so a display never shows more than the player holds.
std::string coinText(int total);

class ScoreDoubler : public Behaviour<ScoreDoubler> {
 public:
  Label* scoretext = nullptr;
  void score2x() { preview(2, coins_double::two); }
  void score3x() { preview(3, coins_double::three); }
  void score4x() { preview(4, coins_double::four); }
  void score5x() { preview(5, coins_double::five); }
  void remap(const RefMap& m) override { m(scoretext); }

 private:
  void preview(int factor, coins_double type);
};

// Moves the pointer of the multiplier panel along its bar and previews the
// multiplier of the zone it is over, as the panel's animation events would.
class MultiplierSweep : public Behaviour<MultiplierSweep> {
 public:
  ScoreDoubler* doubler = nullptr;
  float halfWidth = 180;  // the five zones span -halfWidth to +halfWidth of the bar
  void update() override;
  void remap(const RefMap& m) override { m(doubler); }

 private:
  int zone_ = -1;
};

class CoinsAnimation : public Behaviour<CoinsAnimation> {
 public:
  GameObject* target = nullptr;
  float speed = 1;
  float delay = 0.5f;
  bool isFollowing = true;
  bool islast = false;

  void start() override { startTask(FollowTarget()); }
  Task FollowTarget();
  void remap(const RefMap& m) override { m(target); }
};

// The shown total is kept as a number: its text may be the short form.
class Credentials : public Behaviour<Credentials> {
 public:
  Label* coins = nullptr;
  Label* health = nullptr;
  int _coins() const;
  void _coins(int v);
  int _health() const;
  void _health(int v);
  void onEnable() override;
  void remap(const RefMap& m) override {
    m(coins);
    m(health);
  }

 private:
  int shown_ = 0;
};

}  // namespace rillmark
