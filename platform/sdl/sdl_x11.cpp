#include "platform/sdl/sdl_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

#include "platform/log.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace rillmark::sdl {
namespace {

std::atomic<bool> gone{false};
void (*displayLost)() = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using IOErrorHandler = int (*)(Display*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);

Window watched = 0;
ErrorHandler previous = nullptr;
SetErrorHandler setErrorHandler = nullptr;

// Requests about a window another client destroyed fail; they are expected
// once it is gone, and the game quits. Anything else goes where it went before.
int onError(Display* display, XErrorEvent* error) {
  if (watched && error->resourceid == watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)) {
    gone = true;
    return 0;
  }
  return previous ? previous(display, error) : 0;
}

// Xlib cannot go on without its connection, and exits if this returns.
[[noreturn]] int onConnectionLost(Display*) {
  log::write("the display connection was lost; saving and quitting");
  if (displayLost) displayLost();
  ::_exit(0);
}
#endif

}  // namespace

void watchX11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL opened Xlib itself; this only finds it.
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  watched = info.info.x11.window;
  gone = false;
  // Once: a second window's handler would otherwise chain to itself.
  if (setErrorHandler) return;
  setErrorHandler = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"));
  if (!setErrorHandler) {
    watched = 0;
    return;
  }
  previous = setErrorHandler(onError);
  if (auto setIOError = reinterpret_cast<SetIOErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler")))
    setIOError(onConnectionLost);
  // DestroyNotify has no SDL event of its own.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void stopWatchingX11Window() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // A window already gone stays watched: destroying it, and closing the
  // display after, fail about it too.
  if (gone || !setErrorHandler) return;
  setErrorHandler(previous);
  setErrorHandler = nullptr;
  watched = 0;
#endif
}

void noteX11Event(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && watched && x.xdestroywindow.window == watched) gone = true;
  }
#else
  (void)event;
#endif
}

bool x11WindowGone() { return gone; }

void setDisplayLostHandler(void (*handler)()) { displayLost = handler; }

}  // namespace rillmark::sdl
