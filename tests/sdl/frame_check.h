#pragma once
// Helpers for checking drawn frames: capture through the backend, read pixels
// back, and compare them with a sprite's own raster.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/sdl_backend.h"

namespace rillmark::test {

// The suite also runs outside ctest (by hand, in a debugger): no display needed.
inline const bool kDummyDrivers = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

// A folder for one test's files, kept only when the test fails (to look at).
class Scratch {
 public:
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("rillmark-sdl-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline SdlBackend::Options hiddenWindow(std::string contentDir = RILLMARK_CONTENT_DIR, int w = 540, int h = 960) {
  SdlBackend::Options o;
  o.contentDir = std::move(contentDir);
  o.hidden = true;
  o.windowWidth = w;
  o.windowHeight = h;
  return o;
}

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  int distance(const Rgba& o) const {
    return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b), std::abs(a - o.a)});
  }
  static Rgba of(Color c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)),
            int(std::lround(c.a * 255))};
  }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// An image read back into RGBA bytes.
class Picture {
 public:
  explicit Picture(SDL_Surface* s) {
    if (s) surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
  }
  ~Picture() { SDL_FreeSurface(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  Rgba at(int x, int y) const {
    x = std::clamp(x, 0, surface_->w - 1);
    y = std::clamp(y, 0, surface_->h - 1);
    const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  Rgba at(vec2 p) const { return at(int(std::floor(p.x)), int(std::floor(p.y))); }
  // Texel at normalised (u, v), v down.
  Rgba uv(vec2 t) const { return at(vec2(t.x * float(width()), t.y * float(height()))); }
  // True when every pixel within `radius` of (u, v) is within `tolerance` of it.
  bool uniformAround(vec2 t, int radius, int tolerance) const {
    const int cx = int(t.x * float(width())), cy = int(t.y * float(height()));
    const Rgba c = at(cx, cy);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (at(cx + dx, cy + dy).distance(c) > tolerance) return false;
    return true;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// Draws `frames` frames and reads the last back through a PNG, as a player's
// screenshot would be.
inline std::unique_ptr<Picture> drawAndCapture(SdlBackend& backend, Engine& engine, const std::string& png,
                                               int frames = 1) {
  for (int i = 0; i < frames; ++i) backend.render(engine);
  if (!backend.capture(png)) return nullptr;
  auto pic = std::make_unique<Picture>(IMG_Load(png.c_str()));
  return pic->ok() ? std::move(pic) : nullptr;
}

inline std::unique_ptr<Picture> loadPicture(const std::string& path) {
  auto pic = std::make_unique<Picture>(IMG_Load(path.c_str()));
  return pic->ok() ? std::move(pic) : nullptr;
}

// Pixels of two captures of one size that are not exactly alike.
inline int differingPixels(const Picture& a, const Picture& b) {
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differ += a.at(x, y).distance(b.at(x, y)) != 0;
  return differ;
}

// Points of a sprite's raster that are opaque and flat in colour, where any
// correct drawing must show exactly that colour whatever its filtering.
inline std::vector<vec2> flatTexels(const Picture& raster, int grid = 24) {
  std::vector<vec2> out;
  for (int j = 1; j < grid; ++j)
    for (int i = 1; i < grid; ++i) {
      const vec2 t(float(i) / grid, float(j) / grid);
      if (raster.uv(t).a >= 250 && raster.uniformAround(t, 6, 6)) out.push_back(t);
    }
  return out;
}

// Screen point of texel (u, v) of a world sprite, through the camera.
inline vec2 worldTexel(const Camera& cam, const GameObject& obj, const Image& img, vec2 t) {
  const vec3 local((t.x - 0.5f) * img.size.x, (0.5f - t.y) * img.size.y, 0);
  return vec2(*cam.worldToScreen(obj.transformPoint(local), kScreenSize));
}

// Screen point of texel (u, v) of a UI image.
inline vec2 uiTexel(const GameObject& obj, const Image& img, vec2 t) {
  const auto q = uiCorners(obj, img.size, {0.5f, 0.5f}, kScreenSize);
  const vec2 bottom = q[0] + (q[1] - q[0]) * t.x, top = q[3] + (q[2] - q[3]) * t.x;
  return top + (bottom - top) * t.y;
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A one-colour square sprite for layout tests (test data, not game art).
inline std::string squareSvg(const std::string& fill) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
         "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" fill=\"" + fill + "\"/></svg>";
}

}  // namespace rillmark::test
