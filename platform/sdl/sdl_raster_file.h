#pragma once
// Rasters kept on disk between runs: raw ARGB rows behind a header that names
// what they are a picture of. A torn, foreign or stale file is simply not used.
#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>

namespace rillmark::sdl {

unsigned long long contentHash(std::string_view bytes);
// The file at `path` when it holds the picture `key`, else nullptr.
SDL_Surface* readRasterFile(const std::string& path, std::string_view key);
// The same, read into the ARGB8888 surface `into` gives for the picture's size
// (the caller's to free); false, with nothing whole read in, otherwise.
bool readRasterFile(const std::string& path, std::string_view key,
                    const std::function<SDL_Surface*(int width, int height)>& into);
// Written beside, then renamed; the folder is made when missing. Failures only cost a later rasterisation.
void writeRasterFile(const std::string& path, std::string_view key, SDL_Surface* surface);
// A file name for `key` in `dir`, readable by people: `label` plus the key's hash.
std::string rasterFileName(const std::string& dir, std::string label, std::string_view key);

}  // namespace rillmark::sdl
