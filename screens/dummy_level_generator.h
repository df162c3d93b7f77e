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
  // A frame to fit the shown tiles into, centred, on the board's x-z plane in
  // world units; a zero size leaves the board parent as the scene placed it.
  vec2 frameSize{0, 0};
  vec2 frameCentre{0, 0};
  float maxScale = 1;  // a small level is not blown up beyond this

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
  // Scale and centre of the board parent that fit tiles spanning lo..hi
  // (cell centres, x-z, board units) into the frame.
  struct Fit {
    float scale;
    vec2 at;
  };
  Fit fitFor(vec2 lo, vec2 hi) const;

  void remap(const RefMap& m) override;
};

}  // namespace rillmark
