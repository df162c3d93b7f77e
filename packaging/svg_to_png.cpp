// Rasterises an SVG into a square PNG with the same SVG reader the game draws
// its sprites with, so the packaged icons look like the window's icon.
//
//   svg_to_png IN.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: svg_to_png IN.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size <= 0) {
    std::fprintf(stderr, "svg_to_png: bad size '%s'\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!picture || picture->w != size || picture->h != size) {
    std::fprintf(stderr, "svg_to_png: cannot draw %s at %d px: %s\n", argv[1], size, SDL_GetError());
    return 1;
  }
  const int saved = IMG_SavePNG(picture, argv[3]);
  SDL_FreeSurface(picture);
  if (saved != 0) {
    std::fprintf(stderr, "svg_to_png: cannot write %s: %s\n", argv[3], SDL_GetError());
    return 1;
  }
  return 0;
}
