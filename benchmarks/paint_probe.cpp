// Starts a program under the X display in $DISPLAY and reports, on one line:
//   map_ms      exec to the first top-level window being mapped
//   paint_ms    exec to the first time a mapped window shows a picture (more
//               than a few colours), checked at every X damage report
//   blank_ms    how long the window was on screen before that picture
//   complete_ms exec to the first frame showing everything the window shows at
//               rest: it differs from the settled picture (taken --settle
//               seconds after the first paint) in at most 0.2 % of the pixels,
//               leaving out those that still change at rest (animations)
//   idle_cpu    CPU of the program over the idle period, % of one core
//   idle_damage damage reports during the idle period (frames it drew)
//   peak_kib    peak resident memory (VmHWM) at the end of the idle period
//   gl          1 when a software OpenGL stack is mapped into the program
// usage: paint_probe [--settle S] [--idle S] [--timeout S] [--frames] -- PROGRAM ARGS...
// --frames also prints, to stderr, each grabbed frame's time and how many of
// its pixels differ from the picture at rest (what a complete frame still lacks).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cmath>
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

// Every second pixel of every second row of a mapped window; empty when it cannot be read.
std::vector<unsigned> grab(Display* dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 32 || a.height < 32) return {};
  XImage* img = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<unsigned> px;
  px.reserve(size_t(a.width / 2 + 1) * size_t(a.height / 2 + 1));
  for (int y = 0; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2) px.push_back(unsigned(XGetPixel(img, x, y) & 0xffffff));
  XDestroyImage(img);
  return px;
}

// A picture, not a cleared or unpainted window: more than a few distinct colours.
bool painted(const std::vector<unsigned>& px) {
  std::set<unsigned> colours;
  for (size_t i = 0; i < px.size() && colours.size() <= 8; i += 3) colours.insert(px[i]);
  return colours.size() > 8;
}

bool near(unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 8) return false;
  return true;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

}  // namespace

int main(int argc, char** argv) {
  double settle = 1, idle = 10, timeout = 30;
  bool listFrames = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--frames") {
      listFrames = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (a == "--settle") settle = std::atof(argv[++i]);
    else if (a == "--idle") idle = std::atof(argv[++i]);
    else if (a == "--timeout") timeout = std::atof(argv[++i]);
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: paint_probe [--settle S] [--idle S] [--timeout S] [--frames] -- PROGRAM ARGS...\n");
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
  // The painted window's frames until it settles, to find the first complete one.
  Window shown = None;
  std::vector<std::pair<double, std::vector<unsigned>>> frames;
  std::vector<unsigned> rest;
  std::vector<bool> moving;
  long ticksFrom = 0, idleDamage = 0;
  bool exited = false;
  const int fd = ConnectionNumber(dpy);
  while (!exited) {
    const double t = nowMs();
    if (paintMs < 0 && t - start > timeout * 1e3) break;
    if (paintMs >= 0 && idleFrom < 0 && t >= start + paintMs + settle * 1e3) {
      // The picture at rest, and which of its pixels still change (animations).
      for (int k = 0; k < 5; ++k) {
        if (k) usleep(100000);
        auto px = grab(dpy, shown);
        if (px.size() != frames.front().second.size()) continue;
        if (rest.empty()) moving.assign(px.size(), false);
        else
          for (size_t j = 0; j < px.size(); ++j)
            if (!near(px[j], rest[j])) moving[j] = true;
        rest = std::move(px);
      }
      idleFrom = nowMs();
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
      const double at = nowMs() - start;
      if (idleFrom < 0 && (shown == None || d->drawable == shown)) {
        auto px = grab(dpy, d->drawable);
        if (paintMs < 0 && !px.empty() && painted(px)) {
          paintMs = at;
          shown = d->drawable;
        }
        if (shown != None && !px.empty()) frames.emplace_back(at, std::move(px));
      }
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
  double completeMs = -1;
  for (const auto& [at, px] : frames) {
    if (rest.empty() || px.size() != rest.size()) continue;
    size_t off = 0;
    for (size_t j = 0; j < px.size(); ++j)
      if (!moving[j] && !near(px[j], rest[j])) ++off;
    if (listFrames) std::fprintf(stderr, "frame %.1f ms: %zu of %zu pixels off\n", at, off, px.size());
    if (double(off) <= 0.002 * double(px.size()) && completeMs < 0) {
      completeMs = at;
      if (!listFrames) break;
    }
  }
  const double idleCpu =
      idleTo > idleFrom && idleFrom >= 0
          ? 100.0 * double(ticksTo - ticksFrom) / double(sysconf(_SC_CLK_TCK)) / ((idleTo - idleFrom) / 1e3)
          : -1;
  std::printf("map_ms=%.1f paint_ms=%.1f complete_ms=%.1f blank_ms=%.1f idle_cpu=%.2f idle_damage=%ld peak_kib=%ld gl=%d\n",
              mapMs, paintMs, completeMs, paintMs >= 0 && mapMs >= 0 ? paintMs - mapMs : -1, idleCpu, idleDamage, peak,
              gl ? 1 : 0);
  XCloseDisplay(dpy);
  return paintMs >= 0 ? 0 : 1;
}
