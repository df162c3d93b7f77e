#include "platform/sdl/sdl_sprites.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/log.h"

namespace rillmark::sdl {
namespace {

constexpr int kMaxSize = 2048;
constexpr long long kKeepFrames = 120;

// The SVG loaders leave their source open, so it is closed here.
SDL_Surface* rasterise(const std::vector<char>& svg, int width) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = width > 0 ? IMG_LoadSizedSVG_RW(rw, width, 0) : IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  return s;
}

bool readFile(const std::string& path, std::vector<char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A copy of `s` at exactly w x h (nullptr on failure); `s` is kept.
SDL_Surface* resized(SDL_Surface* s, int w, int h) {
  SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!src) return nullptr;
  if (src->w == w && src->h == h) return src;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  SDL_FreeSurface(src);
  return out;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string spriteDir,
                         std::function<void(SDL_Texture*)> onDestroy)
    : renderer_(renderer), dir_(std::move(spriteDir)), onDestroy_(std::move(onDestroy)) {}

SpriteCache::~SpriteCache() {
  for (auto& [name, e] : entries_) {
    for (auto& [size, s] : e.sizes) destroy(s.texture);
    SDL_FreeSurface(e.bitmap);
  }
}

void SpriteCache::destroy(SDL_Texture* t) {
  if (!t) return;
  if (onDestroy_) onDestroy_(t);
  SDL_DestroyTexture(t);
}

SpriteCache::Entry SpriteCache::load(const std::string& name) {
  Entry e;
  const std::string base = dir_ + "/" + name;
  if (readFile(base + ".svg", e.svg)) {
    SDL_Surface* s = rasterise(e.svg, 0);
    if (!s || s->w <= 0 || s->h <= 0) {
      log::write("sprite " + name + ": cannot read " + base + ".svg (" + IMG_GetError() + ")");
      e.missing = true;
    } else {
      e.native = {float(s->w), float(s->h)};
    }
    SDL_FreeSurface(s);
    return e;
  }
  e.bitmap = IMG_Load((base + ".png").c_str());
  if (e.bitmap) {
    e.native = {float(e.bitmap->w), float(e.bitmap->h)};
    return e;
  }
  log::write("sprite " + name + " not found: no " + base + ".svg or .png");
  e.missing = true;
  return e;
}

SDL_Texture* SpriteCache::make(Entry& e, const std::string& name, int w, int h) {
  SDL_Surface* exact = nullptr;
  if (e.bitmap) {
    exact = resized(e.bitmap, w, h);
  } else {
    // Rasterised just large enough on both axes, then fitted to the exact size.
    const float zoom = std::max(float(w) / e.native.x, float(h) / e.native.y);
    const int rw = std::max(1, int(std::ceil(e.native.x * zoom - 0.01f)));
    if (SDL_Surface* s = rasterise(e.svg, rw)) {
      exact = resized(s, w, h);
      SDL_FreeSurface(s);
    }
  }
  SDL_Texture* t = exact ? SDL_CreateTextureFromSurface(renderer_, exact) : nullptr;
  SDL_FreeSurface(exact);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  } else {
    // Remembered as no texture, so a failing size is not retried every frame.
    log::write("sprite " + name + ": cannot make it at " + std::to_string(w) + "x" + std::to_string(h) + " px");
  }
  return t;
}

SDL_Texture* SpriteCache::get(const std::string& name, vec2 pixels) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) it = entries_.emplace(name, load(name)).first;
  Entry& e = it->second;
  if (e.missing) return nullptr;
  // Beyond the largest size the picture is stretched by the renderer instead.
  const float fit = std::min(1.0f, float(kMaxSize) / std::max({pixels.x, pixels.y, 1.0f}));
  const int w = std::max(1, int(std::lround(pixels.x * fit)));
  const int h = std::max(1, int(std::lround(pixels.y * fit)));
  auto [s, fresh] = e.sizes.try_emplace({w, h});
  if (fresh) s->second.texture = make(e, name, w, h);
  s->second.lastUsed = frame_;
  return s->second.texture;
}

void SpriteCache::endFrame() {
  ++frame_;
  for (auto& [name, e] : entries_) {
    for (auto it = e.sizes.begin(); it != e.sizes.end();) {
      if (frame_ - it->second.lastUsed > kKeepFrames) {
        destroy(it->second.texture);
        it = e.sizes.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace rillmark::sdl
