#include "platform/sdl/sdl_png.h"

#include "platform/files.h"
#include "platform/sdl/sdl_libraries.h"

namespace rillmark::sdl {
namespace {

// A write-only stream that grows a string.
size_t append(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
  return count;
}

}  // namespace

bool savePng(SDL_Surface* picture, const std::string& path, std::string& error) {
  const ImageLibrary* img = imageLibrary();
  if (!img) {
    error = "the picture library cannot be opened";
    return false;
  }
  std::string bytes;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
  rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = append;
  rw->close = [](SDL_RWops* self) {
    SDL_FreeRW(self);
    return 0;
  };
  rw->hidden.unknown.data1 = &bytes;
  if (img->IMG_SavePNG_RW(picture, rw, 1) != 0) {
    error = IMG_GetError();
    return false;
  }
  if (!files::writeAllBytes(path, bytes)) {
    error.clear();  // its own log line says why
    return false;
  }
  return true;
}

}  // namespace rillmark::sdl
