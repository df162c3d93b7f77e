#pragma once
// Fast paths for textured rectangles. SDL's software renderer fills textured
// triangles slowly, but copies upright rectangles with its blitters: so an
// upright rectangle is copied, and a rotated one that keeps its angle from
// frame to frame (a board tile at rest) is rotated once into a cached texture
// and copied from then on; in the first frame drawn, every turned one is.
#include <SDL.h>

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/render.h"

namespace rillmark::sdl {

class QuadPainter {
 public:
  explicit QuadPainter(SDL_Renderer* renderer);
  ~QuadPainter();
  QuadPainter(const QuadPainter&) = delete;
  QuadPainter& operator=(const QuadPainter&) = delete;

  // Corners in target pixels: bottom left, bottom right, top right, top left;
  // the texture's left `u1` part is shown. False when the quad is not a
  // rectangle this can copy (the caller then fills triangles).
  // An `opaque` texture drawn without transparency is copied, not blended:
  // the same pixels, at the speed of a copy.
  bool drawRect(SDL_Texture* texture, const std::array<vec2, 4>& corners, float u1, Color color,
                bool opaque = false);
  // Fills an upright rectangle with the pixel colour a one-colour texture of
  // `pixel` tinted by `color` would blend: the same pixels, without the texture.
  // False when the corners are not an upright rectangle.
  bool fillRect(const std::array<vec2, 4>& corners, SDL_Color pixel, Color color);
  void endFrame();
  // True when the last frame drew turned pictures the next one would draw
  // from the cache: frames then differ in their pixels though nothing moved.
  bool settling() const;
  // Drops what was made from a texture about to be destroyed.
  void forget(SDL_Texture* texture);

 private:
  // Texture, its shown width, the rectangle's size, angle and sub-pixel phase, quantised.
  using Key = std::tuple<SDL_Texture*, int, int, int, int, int, int>;
  struct Rotated {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    long long lastUsed = 0;
  };
  // The rectangle's whole pixels when it is upright and not mirrored.
  static std::optional<SDL_FRect> upright(const std::array<vec2, 4>& corners);
  // The whole pixels and the flip of an upright rectangle that is mirrored.
  static std::optional<std::pair<SDL_FRect, SDL_RendererFlip>> mirrored(const std::array<vec2, 4>& corners);
  SDL_Texture* rotate(SDL_Texture* texture, vec2 size, float degrees, float u1, vec2 phase, int w, int h);

  SDL_Renderer* renderer_;
  bool software_ = false;  // a GPU fills turned triangles fast, and filtered: no cache there
  std::map<Key, Rotated> rotated_;
  std::map<Key, long long> seen_;  // asked for once: rotated on the next ask
  long long frame_ = 0;
};

}  // namespace rillmark::sdl
