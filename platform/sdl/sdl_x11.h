#pragma once
// The window's X11 side, where it has one: another client may destroy the
// window (a window manager's close, `xdotool windowclose`) or cut the display
// connection. Xlib's defaults end the process at once for either; here the
// first is a normal quit and the second saves what it can and exits 0.
#include <SDL.h>

namespace rillmark::sdl {

// Starts watching `window`; nothing where it is not an X11 window.
void watchX11Window(SDL_Window* window);
void stopWatchingX11Window();
// Every event, so that the window's destruction is seen.
void noteX11Event(const SDL_Event& event);
// True once the watched window is gone.
bool x11WindowGone();
// Runs when the display connection is lost, just before the process exits 0.
void setDisplayLostHandler(void (*handler)());

}  // namespace rillmark::sdl
