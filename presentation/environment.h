#pragma once
// The garden's landscape in motion: a filler that spends coins to raise a
// material's fill level, trees that turn fresh, a random decoration, and a boat
// sailing a loop of waypoints.
#include <memory>
#include <vector>

#include "platform/object.h"

namespace rillmark {

class Material;

class EnvironmentFiller : public Behaviour<EnvironmentFiller> {
 public:
  std::shared_ptr<Material> imageToFill;
  float fillSpeed = 1;
  float targetFill = 0;
  int coins = 0;  // this filler's own purse, not the player's balance
  bool isFilling = false;
  GameObject* coinTemplate = nullptr;  // copied once for every coin spent

  void AddCoins(int amount) { coins += amount; }

  bool wantsPointer() const override { return true; }
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void remap(const RefMap& m) override { m(coinTemplate); }

 private:
  Task fill();
};

class Harvesting : public Behaviour<Harvesting> {
 public:
  std::vector<GameObject*> dry_tress;
  std::vector<GameObject*> fresh_tress;  // paired with dry_tress by index

  void onEnable() override;
  void remap(const RefMap& m) override {
    for (auto*& o : dry_tress) m(o);
    for (auto*& o : fresh_tress) m(o);
  }
};

class RandomObjects : public Behaviour<RandomObjects> {
 public:
  std::vector<GameObject*> objs;  // the first three are the candidates

  void onEnable() override;
  void remap(const RefMap& m) override {
    for (auto*& o : objs) m(o);
  }
};

class BoatNavi : public Behaviour<BoatNavi> {
 public:
  std::vector<GameObject*> waypoints;  // the loop, in sailing order
  float moveSpeed = 5;
  float rotationSpeed = 2;
  int currentWaypointIndex = 0;

  void update() override;
  bool ambient() const override { return true; }
  void remap(const RefMap& m) override {
    for (auto*& o : waypoints) m(o);
  }
};

}  // namespace rillmark
