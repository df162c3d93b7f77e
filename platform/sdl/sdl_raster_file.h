#pragma once
// Rasters kept on disk between runs: raw ARGB rows behind a header that names
// what they are a picture of. A file that is not exactly what was asked for
// (torn, foreign, stale, another size, not a regular file) is not used.
#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rillmark::sdl {

// The size a kept raster must have: exactly width x height, or, for a picture
// whose size is known only once it is made (a text), at most that.
struct RasterSize {
  int width = 0;
  int height = 0;
  bool exact = true;
};

unsigned long long contentHash(std::string_view bytes);
// What a file's header must hold beside the sizes it claims for `key`.
unsigned long long rasterHeaderCheck(std::string_view key, unsigned width, unsigned height);
// The file at `path` when it holds the picture `key` at `size`, else nullptr.
// A file there that is not that picture is removed when `removeRejected` (a
// cache folder; not a folder of pictures shipped with the game).
SDL_Surface* readRasterFile(const std::string& path, std::string_view key, RasterSize size,
                            bool removeRejected = true);
// The same, read into the ARGB8888 surface `into` gives for the picture's size
// (the caller's to free); false, with nothing whole read in, otherwise. `into`
// is called only once the file's length proves the size.
bool readRasterFile(const std::string& path, std::string_view key, RasterSize size,
                    const std::function<SDL_Surface*(int width, int height)>& into, bool removeRejected = true);
// Written beside, then renamed; the folder is made when missing. Skipped when
// it would leave less free space than the floor (the store's saves come
// first); past the folder's limit the pictures used longest ago are removed.
// Failures only cost a later rasterisation.
void writeRasterFile(const std::string& path, std::string_view key, SDL_Surface* surface);
// A file name for `key` in `dir`, readable by people: `label` plus the key's hash.
std::string rasterFileName(const std::string& dir, std::string label, std::string_view key);
// `label` as a file name holds it: cut short, without path characters.
std::string rasterLabel(std::string label);
// The sizes of the pictures in `dir` whose files were named for them with the
// label "NAME-WxH", by rasterLabel(NAME). What a name tells may be wrong (a label cut short,
// another picture's file): only reading the file for its key proves it.
std::unordered_map<std::string, std::vector<std::pair<int, int>>> rasterSizesIn(const std::string& dir);

// What a cache folder may hold, and the free space a write must leave.
inline constexpr unsigned long long kRasterFolderLimit = 32ull << 20;
inline constexpr unsigned long long kRasterFreeSpaceFloor = 4ull << 20;
// For tests: other limits (0 restores the defaults).
void setRasterLimits(unsigned long long folderLimit, unsigned long long freeSpaceFloor);
// Removes the rasters in `dir` and the folder when that leaves it empty; for
// a cache folder the game no longer uses.
void removeRasterFolder(const std::string& dir);

}  // namespace rillmark::sdl
