#include "platform/sdl/sdl_raster_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace rillmark::sdl {
namespace {
constexpr char kMagic[4] = {'R', 'M', 'P', '2'};
}  // namespace

unsigned long long contentHash(std::string_view bytes) {
  unsigned long long h = 1469598103934665603ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::string rasterFileName(const std::string& dir, std::string label, std::string_view key) {
  std::replace_if(label.begin(), label.end(), [](char c) { return c == '/' || c == '\\' || c == '.'; }, '_');
  if (label.size() > 40) label.resize(40);
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", contentHash(key));
  return dir + "/" + label + "-" + hash + ".argb";
}

bool readRasterFile(const std::string& path, std::string_view key,
                    const std::function<SDL_Surface*(int width, int height)>& into) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char magic[4];
  Uint32 head[3];  // key length, width, height
  bool ok = false;
  std::string stored;
  if (std::fread(magic, 1, 4, f) == 4 && std::equal(magic, magic + 4, kMagic) && std::fread(head, sizeof head, 1, f) == 1 &&
      head[0] == key.size() && head[1] > 0 && head[2] > 0 && head[1] <= 8192 && head[2] <= 8192) {
    stored.resize(head[0]);
    if (std::fread(stored.data(), 1, stored.size(), f) == stored.size() && stored == key) {
      SDL_Surface* s = into(int(head[1]), int(head[2]));
      ok = s && s->w == int(head[1]) && s->h == int(head[2]) && s->format->format == SDL_PIXELFORMAT_ARGB8888;
      // Rows read one by one go through stdio's small buffer, a system call
      // every few rows; rows without padding come in one read.
      if (ok && s->pitch == s->w * 4)
        ok = std::fread(s->pixels, size_t(s->pitch) * size_t(s->h), 1, f) == 1;
      else
        for (int y = 0; ok && y < s->h; ++y)
          ok = std::fread(static_cast<char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4, 1, f) == 1;
      ok = ok && std::fgetc(f) == EOF;
    }
  }
  std::fclose(f);
  return ok;
}

SDL_Surface* readRasterFile(const std::string& path, std::string_view key) {
  SDL_Surface* s = nullptr;
  const bool ok = readRasterFile(path, key, [&s](int w, int h) {
    return s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  });
  if (ok) return s;
  SDL_FreeSurface(s);
  return nullptr;
}

void writeRasterFile(const std::string& path, std::string_view key, SDL_Surface* surface) {
  if (!surface) return;
  SDL_Surface* s = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                       ? surface
                       : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    const Uint32 head[3] = {Uint32(key.size()), Uint32(s->w), Uint32(s->h)};
    bool ok = std::fwrite(kMagic, 1, 4, f) == 4 && std::fwrite(head, sizeof head, 1, f) == 1 &&
              std::fwrite(key.data(), 1, key.size(), f) == key.size();
    if (ok && s->pitch == s->w * 4)
      ok = std::fwrite(s->pixels, size_t(s->pitch) * size_t(s->h), 1, f) == 1;
    else
      for (int y = 0; ok && y < s->h; ++y)
        ok = std::fwrite(static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4, 1, f) == 1;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
  }
  if (s != surface) SDL_FreeSurface(s);
}

}  // namespace rillmark::sdl
