#pragma once
// A still picture of the level the player goes on with: the play board's
// tiles, placed and turned as the level document lays them out, with no water
// evaluation and no reaction to taps.
#include <vector>

#include "platform/object.h"

namespace rillmark {

class DummyLevelGenerator : public Behaviour<DummyLevelGenerator> {
 public:
  // Set in the scene.
  std::vector<GameObject*> soilTemplates;  // by template number
  GameObject* parentObject = nullptr;      // the preview's board parent

  void start() override;
  void level_Delay();
  void initLevel(int level);

  int getSoilID(int level, int i) const;
  bool isEndSoil(int level, int i) const;
  int getSoilRotation(int level, int i) const;
  bool soilHasWater(int level, int i) const;
  int getTurn(int level) const;
  GameObject* getSoilTemplateById(int id) const;
  static void setSoilRotation(int rotation, GameObject* soilObj);

  void remap(const RefMap& m) override;
};

}  // namespace rillmark
