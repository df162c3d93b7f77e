#include "platform/sdl/sdl_libraries.h"

#include <atomic>
#include <thread>

namespace rillmark::sdl {
namespace {

// The sonames of the libraries' SDL 2 ABI, which does not change.
template <class Table, class Bind>
const Table* opened(const char* soname, Bind bindAll) {
  // Never destroyed: a thread opening them may still be at it during exit.
  static SharedLibrary& library = *new SharedLibrary(soname);
  static Table& table = *new Table;
  if (!library.open() || !bindAll(library, table)) return nullptr;
  return &table;
}

}  // namespace

const ImageLibrary* imageLibrary() {
  static const ImageLibrary* const lib =
      opened<ImageLibrary>("libSDL2_image-2.0.so.0", [](const SharedLibrary& library, ImageLibrary& table) {
        bool bound = true;
        RILLMARK_IMAGE_FUNCTIONS(RILLMARK_LIBRARY_BIND)
        return bound;
      });
  return lib;
}

const FontLibrary* fontLibrary() {
  static const FontLibrary* const lib =
      opened<FontLibrary>("libSDL2_ttf-2.0.so.0", [](const SharedLibrary& library, FontLibrary& table) {
        bool bound = true;
        RILLMARK_FONT_FUNCTIONS(RILLMARK_LIBRARY_BIND)
        return bound;
      });
  return lib;
}

const SoundLibrary* soundLibrary() {
  static const SoundLibrary* const lib =
      opened<SoundLibrary>("libSDL2_mixer-2.0.so.0", [](const SharedLibrary& library, SoundLibrary& table) {
        bool bound = true;
        RILLMARK_SOUND_FUNCTIONS(RILLMARK_LIBRARY_BIND)
        return bound;
      });
  return lib;
}

const FontLibrary* fontLibraryAside() {
  static std::atomic<bool> opened{false};
  static std::jthread opener;  // joined at exit
  if (opened) return fontLibrary();
  if (!opener.joinable()) opener = std::jthread([] {
      fontLibrary();
      opened = true;
    });
  return nullptr;
}

void openMediaLibraries() { soundLibrary(); }

}  // namespace rillmark::sdl
