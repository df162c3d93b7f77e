#pragma once
// Both renderers draw a picture whose size is in motion from the made size
// nearest to it, stretched, rather than making one at every size it passes.
#include <cmath>

namespace rillmark {

// The made size (a texture present) nearest to w x h by area, or nullptr.
// `sizes` maps {width, height} to records with `texture` and `lastUsed`.
template <class Sizes>
auto* nearestMadeSize(Sizes& sizes, int w, int h, long long frame) {
  decltype(&sizes.begin()->second) best = nullptr;
  float bestGap = 0;
  for (auto& [size, sized] : sizes) {
    if (!sized.texture) continue;
    const float gap = std::abs(std::log(float(size.first) * float(size.second) / (float(w) * float(h))));
    if (!best || gap < bestGap) {
      best = &sized;
      bestGap = gap;
    }
  }
  if (best) best->lastUsed = frame;
  return best;
}

}  // namespace rillmark
