#pragma once
// Pictures saved as PNG where the player asks: encoded in memory, then written
// by files::writeAllBytes, so a device or a pipe at that path is never replaced.
#include <SDL.h>

#include <string>

namespace rillmark::sdl {

// False when the picture cannot be encoded (`error` says why) or written (the
// write has logged why; `error` is empty).
bool savePng(SDL_Surface* picture, const std::string& path, std::string& error);

}  // namespace rillmark::sdl
