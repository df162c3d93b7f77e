// Decodes a tune into the mixer's format with the same SDL_mixer the game
// plays it with, so the game can play the samples without decoding them.
//
//   decode_music IN.ogg OUT.wav
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

#include "platform/sdl/sdl_music.h"

using namespace rillmark::sdl;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decode_music IN.ogg OUT.wav\n");
    return 2;
  }
  // No sound is heard: the dummy driver takes the mixer's format as asked.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kMixRate, kMixFormat, kMixChannels, 2048) != 0 ||
      !Mix_QuerySpec(&rate, &format, &channels) || !isMixFormat(rate, format, channels)) {
    std::fprintf(stderr, "decode_music: no mixer in the game's format: %s\n", Mix_GetError());
    return 1;
  }
  Mix_Chunk* tune = Mix_LoadWAV(argv[1]);
  if (!tune || tune->alen == 0) {
    std::fprintf(stderr, "decode_music: cannot decode %s: %s\n", argv[1], Mix_GetError());
    return 1;
  }
  // Written aside and renamed: a build stopped halfway leaves no short tune to ship.
  const std::string part = std::string(argv[2]) + ".part";
  const auto head = decodedMusicHeader(tune->alen);
  FILE* out = std::fopen(part.c_str(), "wb");
  const bool ok = out && std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
                  std::fwrite(tune->abuf, 1, tune->alen, out) == tune->alen;
  if (!out || std::fclose(out) != 0 || !ok || std::rename(part.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "decode_music: cannot write %s\n", argv[2]);
    std::remove(part.c_str());
    return 1;
  }
  Mix_FreeChunk(tune);
  Mix_CloseAudio();
  SDL_Quit();
  return 0;
}
