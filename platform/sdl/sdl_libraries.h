#pragma once
// SDL's image, font and sound libraries, each opened at its first use rather
// than at exec (see platform/shared_library.h): a later start draws its first
// frame from kept rasters and needs none of them for it.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "platform/shared_library.h"

namespace rillmark::sdl {

#define RILLMARK_IMAGE_FUNCTIONS(X) X(IMG_Load) X(IMG_LoadSVG_RW) X(IMG_LoadSizedSVG_RW) X(IMG_SavePNG_RW)

#define RILLMARK_FONT_FUNCTIONS(X)                                                                      \
  X(TTF_Init) X(TTF_Quit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_SetFontOutline) X(TTF_SetFontWrappedAlign) \
  X(TTF_RenderUTF8_Blended_Wrapped)

#define RILLMARK_SOUND_FUNCTIONS(X)                                                                         \
  X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_LoadWAV) X(Mix_LoadWAV_RW) X(Mix_FreeChunk) \
  X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_PlayChannel) X(Mix_PlayMusic) X(Mix_HaltChannel) X(Mix_HaltMusic)       \
  X(Mix_Playing) X(Mix_PlayingMusic) X(Mix_Volume) X(Mix_VolumeMusic) X(Mix_MasterVolume) X(Mix_HookMusic)        \
  X(Mix_QuerySpec)

struct ImageLibrary {
  RILLMARK_IMAGE_FUNCTIONS(RILLMARK_LIBRARY_MEMBER)
};
struct FontLibrary {
  RILLMARK_FONT_FUNCTIONS(RILLMARK_LIBRARY_MEMBER)
};
struct SoundLibrary {
  RILLMARK_SOUND_FUNCTIONS(RILLMARK_LIBRARY_MEMBER)
};

// Each opens its library on the first call, from any thread; nullptr (logged
// once) when it cannot be opened or lacks a function the game calls.
const ImageLibrary* imageLibrary();
const FontLibrary* fontLibrary();
const SoundLibrary* soundLibrary();

// The font library once it is open; until then nullptr, and it is opened on
// a thread of its own (started by the first call), so no frame waits for it.
const FontLibrary* fontLibraryAside();

// Opens the sound library now: the music starts as soon as the first frame is
// up. Pictures and fonts are opened where first needed: a start whose
// pictures and texts are all kept needs neither (1.5 MiB with their own
// libraries).
void openMediaLibraries();

}  // namespace rillmark::sdl
