#pragma once
// Screen boxes of canvas pictures and labels, for the layout tests.
#include <algorithm>
#include <ostream>

#include "platform/render.h"

namespace rillmark::testing {

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;  // screen pixels, y down
  void add(vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(const Box& o, float slack = 0) const {
    return x0 >= o.x0 - slack && x1 <= o.x1 + slack && y0 >= o.y0 - slack && y1 <= o.y1 + slack;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ".." << b.x1 << " x " << b.y0 << ".." << b.y1 << "]";
}

// The screen box of a canvas picture or label.
inline Box uiBox(const GameObject* o) {
  vec2 size{0, 0};
  if (auto* img = o->getComponent<Image>()) size = img->size;
  if (auto* l = o->getComponent<Label>()) size = l->size;
  Box b;
  for (vec2 c : uiCorners(*o, size, {0.5f, 0.5f}, kScreenSize)) b.add(c);
  return b;
}

}  // namespace rillmark::testing
