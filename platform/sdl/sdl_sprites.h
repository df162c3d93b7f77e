#pragma once
// Sprite textures by name, read from <dir>/<name>.svg or .png. Each is made at
// exactly the pixel size it is drawn at: SVGs are rasterised for it, so they
// stay crisp, and the software renderer can copy them without scaling.
// Sizes not drawn for a while are dropped.
#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace rillmark::sdl {

class SpriteCache {
 public:
  // `onDestroy` hears of every texture before it is destroyed.
  SpriteCache(SDL_Renderer* renderer, std::string spriteDir, std::function<void(SDL_Texture*)> onDestroy);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture for a sprite about to be drawn `pixels` large; nullptr (logged
  // once per name) when it has no file or cannot be read.
  SDL_Texture* get(const std::string& name, vec2 pixels);
  void endFrame();

 private:
  struct Sized {
    SDL_Texture* texture = nullptr;
    long long lastUsed = 0;
  };
  struct Entry {
    bool missing = false;
    std::vector<char> svg;           // SVG text, kept for rasterising at new sizes
    SDL_Surface* bitmap = nullptr;   // a PNG as read
    vec2 native{0, 0};
    std::map<std::pair<int, int>, Sized> sizes;
  };
  Entry load(const std::string& name);
  SDL_Texture* make(Entry& e, const std::string& name, int w, int h);
  void destroy(SDL_Texture* t);

  SDL_Renderer* renderer_;
  std::string dir_;
  std::function<void(SDL_Texture*)> onDestroy_;
  std::unordered_map<std::string, Entry> entries_;
  long long frame_ = 0;
};

}  // namespace rillmark::sdl
