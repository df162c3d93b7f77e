#pragma once
// Label text as textures: SDL2_ttf renders each (text, size, colours, width)
// once, and a later run reads it from disk; entries unused for a while are
// dropped, so changing texts do not pile up.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "platform/render.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace rillmark::sdl {
struct FontLibrary;

struct TextImage {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;  // pixels
};

class TextCache {
 public:
  // `onDestroy` hears of every texture before it is destroyed.
  // `rasterDir`: where rendered texts are kept between runs (empty: nowhere).
  TextCache(SDL_Renderer* renderer, std::string fontDir, std::function<void(SDL_Texture*)> onDestroy,
            std::string rasterDir = {});
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Text at `pixelSize`, wrapped at `wrapWidth` pixels, lines aligned by `align`.
  // The colour's alpha is not baked in: draw the texture with it. nullptr when
  // there is no font or nothing to show. `keep`: also kept on disk (sizes that come again).
  // `appearing`: the label was not on screen last frame (see spreadRenders).
  const TextImage* get(const std::string& text, int pixelSize, Color color, Color outline,
                       bool bold, int wrapWidth, TextAlign align, bool keep = true, bool appearing = false);
  // Drops textures not used in the last few frames.
  void endFrame();
  // From now on a frame renders the texts of labels appearing on screen for a
  // few milliseconds at most; get() returns nullptr for the rest, which come in
  // later frames. waiting() is then true, and also when the frame rendered more
  // than one: it is better not drawn too. Labels already on screen, changing or
  // not, are rendered at once: they would otherwise hold every frame back.
  void spreadRenders() { spread_ = true; }
  // A new frame; `all`: this one renders every text it asks for.
  void beginFrame(bool all = false);
  bool waiting() const { return waiting_; }
  // Texts rendered when the game was built, read-only, looked in before `rasterDir`.
  void readShippedFrom(std::string dir) { shippedDir_ = std::move(dir); }
  // Texts rendered with the font by this cache (not read from disk).
  int renders() const { return renders_; }

 private:
  using Key = std::tuple<std::string, int, uint32_t, uint32_t, bool, int, int>;
  struct Entry {
    TextImage image;
    long long lastUsed = 0;
  };
  // Opens and starts the font library the first time.
  bool ttfReady();
  TTF_Font* font(bool bold, int pixelSize);
  SDL_Surface* render(const std::string& text, TTF_Font* f, int pixelSize, Color color, Color outline,
                      int wrapWidth, TextAlign align);
  // The texture of a rendered text; frees the surface.
  TextImage upload(SDL_Surface* surface);

  void destroy(SDL_Texture* t);

  SDL_Renderer* renderer_;
  std::string fontDir_;
  std::function<void(SDL_Texture*)> onDestroy_;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  std::map<bool, std::string> fontFiles_;
  // The font file's name, size and content hash (read at the first text kept): a new font renders anew.
  std::map<bool, std::string> fontIdentities_;
  const std::string& fontIdentity(bool bold);
  std::string rasterDir_;
  std::string shippedDir_;
  std::map<Key, Entry> entries_;
  long long frame_ = 0;
  int renders_ = 0;
  bool spread_ = false, all_ = true, waiting_ = false;
  double spentMs_ = 0;  // rendering texts in this frame
  int rendered_ = 0;    // texts rendered in this frame
  const FontLibrary* ttf_ = nullptr;
  bool ttfTried_ = false;
  bool ttfReady_ = false;
  bool noFontLogged_ = false;
};

}  // namespace rillmark::sdl
