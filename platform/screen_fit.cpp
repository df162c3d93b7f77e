#include "platform/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace rillmark {

ScreenFit ScreenFit::make(vec2 output, Insets safe) {
  ScreenFit f;
  f.output = glm::max(output, vec2(1, 1));
  // An inset larger than the output leaves the whole output rather than nothing.
  const vec2 lo(std::max(0.0f, safe.left), std::max(0.0f, safe.top));
  vec2 avail = f.output - lo - vec2(std::max(0.0f, safe.right), std::max(0.0f, safe.bottom));
  vec2 start = lo;
  if (avail.x < 1 || avail.y < 1) {
    avail = f.output;
    start = {0, 0};
  }
  f.scale = std::min(avail.x / kScreenSize.x, avail.y / kScreenSize.y);
  // Whole pixels, so pictures at rest stay as crisp as on a window of their size.
  f.origin = glm::round(start + (avail - kScreenSize * f.scale) * 0.5f);
  return f;
}

std::array<int, 4> ScreenFit::designPixels() const {
  const vec2 lo = glm::round(origin), hi = glm::round(origin + kScreenSize * scale);
  return {int(lo.x), int(lo.y), std::max(1, int(hi.x - lo.x)), std::max(1, int(hi.y - lo.y))};
}

mat4 ScreenFit::clipFit() const {
  const vec2 size = kScreenSize * scale;
  mat4 m(1);
  m[0][0] = size.x / output.x;
  m[1][1] = size.y / output.y;
  m[3][0] = (2 * origin.x + size.x) / output.x - 1;
  m[3][1] = 1 - (2 * origin.y + size.y) / output.y;
  return m;
}

}  // namespace rillmark
