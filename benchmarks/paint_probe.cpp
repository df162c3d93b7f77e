// Starts a program under the X display in $DISPLAY and reports, on one line:
//   map_ms      exec to the first top-level window being mapped
//   paint_ms    exec to the first time a mapped window shows a picture (more
//               than a few colours), checked at every X damage report
//   blank_ms    how long the window was on screen before that picture
//   idle_cpu    CPU of the program over the idle period, % of one core
//   idle_damage damage reports during the idle period (frames it drew)
//   peak_kib    peak resident memory (VmHWM) at the end of the idle period
//   gl          1 when a software OpenGL stack is mapped into the program
// usage: paint_probe [--settle S] [--idle S] [--timeout S] -- PROGRAM ARGS...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields after the name: state is 3rd; utime and stime are the 14th and 15th.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

long statusKib(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

bool mapsSoftwareGl(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(in, line))
    if (line.find("swrast") != std::string::npos || line.find("libLLVM") != std::string::npos ||
        line.find("libgallium") != std::string::npos)
      return true;
  return false;
}

// A picture, not a cleared or unpainted window: more than a few distinct colours.
bool painted(Display* dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 32 || a.height < 32)
    return false;
  XImage* img = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return false;
  std::set<unsigned long> colours;
  for (int y = 0; y < a.height && colours.size() <= 8; y += 3)
    for (int x = 0; x < a.width && colours.size() <= 8; x += 3) colours.insert(XGetPixel(img, x, y) & 0xffffff);
  XDestroyImage(img);
  return colours.size() > 8;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

}  // namespace

int main(int argc, char** argv) {
  double settle = 1, idle = 10, timeout = 30;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) break;
    if (a == "--settle") settle = std::atof(argv[++i]);
    else if (a == "--idle") idle = std::atof(argv[++i]);
    else if (a == "--timeout") timeout = std::atof(argv[++i]);
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: paint_probe [--settle S] [--idle S] [--timeout S] -- PROGRAM ARGS...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "paint_probe: no X display\n");
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
    std::fprintf(stderr, "paint_probe: the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const double start = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    std::perror("paint_probe: exec");
    _exit(127);
  }

  std::map<Window, Damage> damages;
  double mapMs = -1, paintMs = -1, idleFrom = -1, idleTo = -1;
  long ticksFrom = 0, idleDamage = 0;
  bool exited = false;
  const int fd = ConnectionNumber(dpy);
  while (!exited) {
    const double t = nowMs();
    if (paintMs < 0 && t - start > timeout * 1e3) break;
    if (paintMs >= 0 && idleFrom < 0 && t >= start + paintMs + settle * 1e3) {
      idleFrom = t;
      ticksFrom = cpuTicks(pid);
      idleDamage = 0;
    }
    if (idleFrom >= 0 && t >= idleFrom + idle * 1e3) {
      idleTo = t;
      break;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    if (!XPending(dpy)) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 5);
      continue;
    }
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
      damages[e.xcreatewindow.window] = XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (e.type == MapNotify && e.xmap.event == root) {
      // No look at the picture here: a grab at map time would only delay the paint it waits for.
      if (mapMs < 0) mapMs = nowMs() - start;
    } else if (e.type == damageEvent + XDamageNotify) {
      auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
      XDamageSubtract(dpy, d->damage, None, None);
      if (idleFrom >= 0) ++idleDamage;
      if (paintMs < 0 && painted(dpy, d->drawable)) paintMs = nowMs() - start;
    }
  }

  const long ticksTo = cpuTicks(pid);
  const long peak = statusKib(pid, "VmHWM:");
  const bool gl = mapsSoftwareGl(pid);
  if (!exited) {
    kill(pid, SIGTERM);
    for (int n = 0; n < 300 && waitpid(pid, nullptr, WNOHANG) != pid; ++n) usleep(10000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  const double idleCpu =
      idleTo > idleFrom && idleFrom >= 0
          ? 100.0 * double(ticksTo - ticksFrom) / double(sysconf(_SC_CLK_TCK)) / ((idleTo - idleFrom) / 1e3)
          : -1;
  std::printf("map_ms=%.1f paint_ms=%.1f blank_ms=%.1f idle_cpu=%.2f idle_damage=%ld peak_kib=%ld gl=%d\n", mapMs,
              paintMs, paintMs >= 0 && mapMs >= 0 ? paintMs - mapMs : -1, idleCpu, idleDamage, peak, gl ? 1 : 0);
  XCloseDisplay(dpy);
  return paintMs >= 0 ? 0 : 1;
}
