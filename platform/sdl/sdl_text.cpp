#include "platform/sdl/sdl_text.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_raster_file.h"

namespace rillmark::sdl {
namespace {

constexpr long long kKeepFrames = 120;
// About a fifth of a 60 Hz frame: the rest is drawing and presenting. A frame
// that rendered several texts of labels new on screen is not drawn as well: the
// next one is.
constexpr double kRenderBudgetMs = 3.5;

uint32_t pack(Color c, bool withAlpha) {
  auto b = [](float v) { return uint32_t(std::lround(clamp01(v) * 255)); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | (withAlpha ? b(c.a) : 255u);
}

SDL_Color sdlColor(uint32_t packed) {
  return {Uint8(packed >> 24), Uint8(packed >> 16), Uint8(packed >> 8), Uint8(packed)};
}

int wrappedAlign(TextAlign a) {
  return a == TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
         : a == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                 : TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontDir, std::function<void(SDL_Texture*)> onDestroy,
                     std::string rasterDir)
    : renderer_(renderer), fontDir_(std::move(fontDir)), onDestroy_(std::move(onDestroy)), rasterDir_(std::move(rasterDir)) {
  // The game's own font first; DejaVu keeps labels readable if it is missing.
  const std::pair<bool, std::vector<std::string>> choices[] = {
      {true, {fontDir_ + "/Comfortaa-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}},
      {false, {fontDir_ + "/Comfortaa-Regular.ttf", fontDir_ + "/Comfortaa-Bold.ttf",
               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}};
  for (const auto& [bold, files] : choices) {
    for (const auto& f : files) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(f, ec)) {
        fontFiles_[bold] = f;
        break;
      }
    }
  }
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) destroy(e.image.texture);
  for (auto& [key, f] : fonts_)
    if (f) ttf_->TTF_CloseFont(f);
  if (ttfReady_) ttf_->TTF_Quit();
}

void TextCache::destroy(SDL_Texture* t) {
  if (!t) return;
  if (onDestroy_) onDestroy_(t);
  SDL_DestroyTexture(t);
}

bool TextCache::ttfReady() {
  // At the first text to render, not at start: a start whose texts are all on disk needs no fonts.
  if (ttfTried_) return ttfReady_;
  // Frames go on without the texts it would render while it opens; a frame
  // that must be whole waits for it.
  if (!all_ && !fontLibraryAside()) {
    waiting_ = true;
    return false;
  }
  ttfTried_ = true;
  ttf_ = fontLibrary();
  ttfReady_ = ttf_ && ttf_->TTF_Init() == 0;
  if (!ttfReady_) log::write(std::string("text disabled: ") + (ttf_ ? TTF_GetError() : "SDL_ttf cannot be opened"));
  return ttfReady_;
}

TTF_Font* TextCache::font(bool bold, int pixelSize) {
  if (!ttfReady()) return nullptr;
  auto key = std::make_pair(bold, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  auto file = fontFiles_.find(bold);
  if (file != fontFiles_.end()) {
    // At 72 dpi a point is a pixel, so the size is the label's size on screen.
    f = ttf_->TTF_OpenFont(file->second.c_str(), pixelSize);
    if (!f) log::write("cannot open font " + file->second + ": " + TTF_GetError());
  } else if (!noFontLogged_) {
    noFontLogged_ = true;
    log::write("no font found in " + fontDir_ + " (nor DejaVu); labels are not drawn");
  }
  fonts_[key] = f;
  return f;
}

SDL_Surface* TextCache::render(const std::string& text, TTF_Font* f, int pixelSize, Color color,
                               Color outline, int wrapWidth, TextAlign align) {
  ttf_->TTF_SetFontWrappedAlign(f, wrappedAlign(align));
  ttf_->TTF_SetFontOutline(f, 0);
  SDL_Surface* surface = ttf_->TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), sdlColor(pack(color, false)),
                                                        Uint32(std::max(0, wrapWidth)));
  if (!surface) return nullptr;
  if (outline.a > 0) {
    const int o = std::max(1, int(std::lround(float(pixelSize) * 0.07f)));
    ttf_->TTF_SetFontOutline(f, o);
    SDL_Surface* back = ttf_->TTF_RenderUTF8_Blended_Wrapped(
        f, text.c_str(), sdlColor(pack(outline, true)), Uint32(wrapWidth > 0 ? wrapWidth + 2 * o : 0));
    ttf_->TTF_SetFontOutline(f, 0);
    if (back) {
      // The outlined glyphs are the fill glyphs grown by `o` on every side.
      SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
      SDL_Rect dst{o, o, surface->w, surface->h};
      SDL_BlitSurface(surface, nullptr, back, &dst);
      SDL_FreeSurface(surface);
      surface = back;
    }
  }
  return surface;
}

TextImage TextCache::upload(SDL_Surface* surface) {
  if (!surface) return {};
  TextImage img;
  img.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  img.width = surface->w;
  img.height = surface->h;
  SDL_FreeSurface(surface);
  if (img.texture) {
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(img.texture, SDL_ScaleModeLinear);
  }
  return img;
}

const std::string& TextCache::fontIdentity(bool bold) {
  auto [it, fresh] = fontIdentities_.try_emplace(bold);
  auto file = fontFiles_.find(bold);
  if (!fresh || file == fontFiles_.end()) return it->second;
  // By name and content, not by path or time: rasters made when the game was
  // built are read wherever it is installed.
  std::string bytes;
  if (std::FILE* f = std::fopen(file->second.c_str(), "rb")) {
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  if (!bytes.empty())
    it->second = std::filesystem::path(file->second).filename().string() + ":" + std::to_string(bytes.size()) + ":" +
                 std::to_string(contentHash(bytes));
  return it->second;
}

const TextImage* TextCache::get(const std::string& text, int pixelSize, Color color, Color outline,
                                bool bold, int wrapWidth, TextAlign align, bool keep, bool appearing) {
  if (text.empty() || pixelSize < 2) return nullptr;
  pixelSize = std::min(pixelSize, 512);
  Key key{text, pixelSize, pack(color, false), outline.a > 0 ? pack(outline, true) : 0u, bold,
          wrapWidth, int(align)};
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    std::string file, id;
    SDL_Surface* kept = nullptr;
    if (keep && (!rasterDir_.empty() || !shippedDir_.empty()) && !fontIdentity(bold).empty()) {
      id = text + '\x1f' + std::to_string(pixelSize) + ':' + std::to_string(std::get<2>(key)) + ':' +
           std::to_string(std::get<3>(key)) + ':' + std::to_string(wrapWidth) + ':' + std::to_string(int(align)) +
           ':' + fontIdentity(bold);
      // A text's size is known only once drawn: bounded by what its glyphs could
      // cover, so a file claiming more (or a side turned) is not used.
      const int lines = 1 + int(std::count(text.begin(), text.end(), '\n')) + (wrapWidth > 0 ? int(text.size()) : 0);
      const int wide = wrapWidth > 0 ? wrapWidth + pixelSize : pixelSize * 2 * (int(text.size()) + 1);
      const RasterSize bound{std::min(wide, 8192), std::min(pixelSize * 2 * lines, 8192), false};
      if (!shippedDir_.empty()) kept = readRasterFile(rasterFileName(shippedDir_, "text", id), id, bound, false);
      if (!kept && !rasterDir_.empty()) {
        file = rasterFileName(rasterDir_, "text", id);
        kept = readRasterFile(file, id, bound);
      }
    }
    TextImage image;
    if (kept) {
      image = upload(kept);
    } else {
      const bool spread = !all_ && appearing;
      if (spread && spentMs_ >= kRenderBudgetMs) {
        waiting_ = true;
        return nullptr;
      }
      const auto start = std::chrono::steady_clock::now();
      TTF_Font* f = font(bold, pixelSize);
      if (!f) return nullptr;
      SDL_Surface* surface = render(text, f, pixelSize, color, outline, wrapWidth, align);
      ++renders_;
      if (spread) {
        spentMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (++rendered_ > 1) waiting_ = true;
      }

      if (surface && !file.empty()) writeRasterFile(file, id, surface);
      image = upload(surface);
    }
    it = entries_.emplace(std::move(key), Entry{image, 0}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.image.texture ? &it->second.image : nullptr;
}

void TextCache::beginFrame(bool all) {
  all_ = all || !spread_;
  waiting_ = false;
  spentMs_ = 0;
  rendered_ = 0;
}

void TextCache::endFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      destroy(it->second.image.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rillmark::sdl
