#pragma once
// Both renderers draw a picture whose size is in motion from the made size
// nearest to it, stretched, rather than making one at every size it passes.
#include <cmath>
#include <utility>

namespace rillmark {

// How far `size` is from w x h, by area: a picture twice as large is as far as one half as large.
inline float areaGap(std::pair<int, int> size, int w, int h) {
  return std::abs(std::log(float(size.first) * float(size.second) / (float(w) * float(h))));
}

// The made size (a texture present) nearest to w x h by area, or nullptr.
// `sizes` maps {width, height} to records with `texture` and `lastUsed`.
template <class Sizes>
auto* nearestMadeSize(Sizes& sizes, int w, int h, long long frame) {
  decltype(&sizes.begin()->second) best = nullptr;
  float bestGap = 0;
  for (auto& [size, sized] : sizes) {
    if (!sized.texture) continue;
    const float gap = areaGap(size, w, h);
    if (!best || gap < bestGap) {
      best = &sized;
      bestGap = gap;
    }
  }
  if (best) best->lastUsed = frame;
  return best;
}

}  // namespace rillmark
