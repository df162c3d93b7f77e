#pragma once
// A water surface that grows when its tile gets water and shrinks when it loses
// it; marked as an end, it rises to its end position whenever it is enabled.
#include "platform/object.h"

namespace rillmark {

class FillWater : public Behaviour<FillWater> {
 public:
  vec3 endPosition{0, 0, 0};
  vec3 endscale{1, 1, 1};
  vec3 Resetscale{0, 0, 0};
  float dduration = 0.25f;
  bool ismoving = false;
  bool isreset = false;
  bool isend = false;

  void scale_up_water();
  void scale_down_water();
  void fill_water();
  void onEnable() override;

 private:
  void endSnap();
};

}  // namespace rillmark
