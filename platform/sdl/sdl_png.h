#pragma once
// Pictures saved as PNG where the player asks: encoded in memory, then written
// by files::writeAllBytes, so a device or a pipe at that path is never replaced.
#include <SDL.h>

#include <string>

namespace rillmark::sdl {

// False, with `error` set, when the picture cannot be encoded or written.
bool savePng(SDL_Surface* picture, const std::string& path, std::string& error);

}  // namespace rillmark::sdl
