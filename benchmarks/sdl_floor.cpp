// The least an SDL program does to put a picture in a window: the floor under
// the game's first paint in startup.sh. Opens a 540x960 window hidden, with the
// software renderer presenting straight to it and no compose table (as the game
// does), draws a few coloured bands, shows the window and presents, then waits
// for the window to be closed.
#include <SDL.h>
#include <cstdlib>

int main(int, char**) {
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : NULL;
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 40, 120, 40, 255);
  SDL_RenderClear(r);
  /* More colours than a cleared window has, so the probe counts it as painted. */
  for (int i = 0; i < 16; ++i) {
    SDL_Rect band = {0, i * 60, 540, 30};
    SDL_SetRenderDrawColor(r, (Uint8)(i * 16), (Uint8)(200 - i * 8), (Uint8)(60 + i * 10), 255);
    SDL_RenderFillRect(r, &band);
  }
  SDL_ShowWindow(w);
  // What is presented before the window is exposed is lost on X: wait for that, briefly.
  SDL_Event e;
  for (const Uint32 until = SDL_GetTicks() + 100; SDL_GetTicks() < until;)
    if (SDL_WaitEventTimeout(&e, 1) && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) break;
  SDL_RenderPresent(r);
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
