#pragma once
// Where the logical screen every scene is laid out for sits on a device's
// screen of any shape: scaled to fit inside the safe area (clear of notches),
// centred. Scenery reaches past it to every edge; buttons and panels stay in it.
// Both backends map their pixels through this, so drawing and input agree.
#include <array>

#include "platform/math.h"

namespace rillmark {

// Logical screen size every scene is laid out for (portrait).
inline constexpr vec2 kScreenSize{540, 960};

// Edges of the output a notch or rounded corner may hide, in device pixels.
struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
};

struct ScreenFit {
  vec2 output = kScreenSize;  // the whole drawable, device pixels
  float scale = 1;            // device pixels per logical pixel
  vec2 origin{0, 0};          // the logical screen's top left corner, device pixels

  static ScreenFit make(vec2 output, Insets safe = {});

  vec2 toLogical(vec2 pixel) const { return (pixel - origin) / scale; }
  vec2 toPixels(vec2 logical) const { return origin + logical * scale; }
  // What the output shows, in logical pixels: the logical screen is 0,0 to
  // kScreenSize, and this reaches beyond it wherever the output is wider or taller.
  vec2 visibleMin() const { return toLogical({0, 0}); }
  vec2 visibleMax() const { return toLogical(output); }
  // The logical screen in whole device pixels: x, y (top left), width, height.
  std::array<int, 4> designPixels() const;
  // Clip space made for the logical screen to clip space of the whole output.
  mat4 clipFit() const;
  bool operator==(const ScreenFit&) const = default;
};

}  // namespace rillmark
