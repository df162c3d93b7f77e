// The game binary: command line, backend, scenes, frame loop.
#include <sched.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/game_scenes.h"
#include "app/options.h"
#include "app/runner.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/scene_state.h"
#include "platform/render.h"
#include "platform/web/web_backend.h"
#else
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_raster_file.h"
#include "platform/sdl/sdl_x11.h"
#endif
#include "rillmark_version.h"
#include "online/deployment.h"
#include "screens/constant.h"
#include "screens/level_script.h"
#include "sync/server_level.h"

using namespace rillmark;

#ifdef __EMSCRIPTEN__
namespace {
Engine* webEngine = nullptr;
}

// What the running scene shows, for the page and its tests (as a state file would).
extern "C" EMSCRIPTEN_KEEPALIVE const char* rm_scene_state() {
  static std::string json;
  json = webEngine ? app::sceneStateJson(*webEngine) : "{}";
  return json.c_str();
}

// Where the main camera is, where it looks and where on its rig it sits, for
// tests of the orbit gestures.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rm_camera_state() {
  static std::string json;
  Camera* cam = webEngine ? Camera::main(*webEngine) : nullptr;
  if (!cam) return "null";
  const vec3 p = cam->gameObject()->position(), f = cam->gameObject()->forward();
  // Its place on its rig: where a pan has moved it.
  const vec3 l = cam->gameObject()->localPosition();
  auto triple = [](vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  };
  json = "{\"position\": " + triple(p) + ", \"forward\": " + triple(f) + ", \"local\": " + triple(l) + "}";
  return json.c_str();
}

// Where the game's screen sits on the canvas (canvas pixels), for tests of the fit.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rm_screen_fit() {
  static std::string json;
  if (!webEngine) return "null";
  const ScreenFit& f = webEngine->input().screenFit();
  json = "{\"output\": [" + std::to_string(f.output.x) + ", " + std::to_string(f.output.y) +
         "], \"scale\": " + std::to_string(f.scale) + ", \"origin\": [" + std::to_string(f.origin.x) + ", " +
         std::to_string(f.origin.y) + "]}";
  return json.c_str();
}
#endif

namespace {
// The processors this process may run on (taskset, a container's share), not the machine's.
int usableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return int(std::max(1u, std::thread::hardware_concurrency()));
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto opts = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!opts) {
    std::fprintf(stderr, "rillmark: %s\n%s", error.c_str(), app::usage().c_str());
    return 2;
  }
  if (opts->help) {
    std::printf("%s", app::usage().c_str());
    return 0;
  }
  if (opts->version) {
    std::printf("rillmark %s\n", RILLMARK_VERSION);
    return 0;
  }
  std::optional<app::Script> script;
  if (!opts->script.empty()) {
    auto text = files::readAll(opts->script);
    if (!text) {
      std::fprintf(stderr, "rillmark: cannot read script %s\n", opts->script.c_str());
      return 2;
    }
    script = app::parseScript(*text, error);
    if (!script) {
      std::fprintf(stderr, "rillmark: %s\n", error.c_str());
      return 2;
    }
  }
  if (!opts->dataDir.empty()) files::setPersistentDataPath(opts->dataDir);
  if (!opts->cacheDir.empty()) files::setCachePath(opts->cacheDir);
  Prefs::open(files::persistentDataPath() + "/prefs.json");
  levelsync::removeStaleDownloads();
  Deployment::load(files::persistentDataPath() + "/settings.json", opts->extra);

  // A closed terminal or a kill still ends the run normally, so nothing is lost.
  std::signal(SIGINT, [](int) { app::requestQuit(); });
  std::signal(SIGTERM, [](int) { app::requestQuit(); });

  int code = 0;
  {
#ifndef __EMSCRIPTEN__
    // Libraries opened once the first frame is shown: it needs none of them,
    // and a thread the game starts while one loads waits for it.
    std::jthread opener;
#endif
    std::unique_ptr<Backend> backend;
#ifdef __EMSCRIPTEN__
    // The browser's loop outlives main: these are never destroyed.
    // A run of a fixed number of frames shows each one whole.
    backend = std::make_unique<WebBackend>(app::contentDir(), opts->frames >= 0 || !opts->script.empty());
    Engine& engine = *(webEngine = new Engine);
#else
    if (opts->headless) {
      backend = std::make_unique<HeadlessBackend>();
    } else {
      SdlBackend::Options so;
      so.contentDir = app::contentDir();
      log::write("content folder: " + so.contentDir);
      so.hidden = opts->hidden;
      so.windowWidth = opts->windowWidth;
      so.windowHeight = opts->windowHeight;
      // The cache folder, not the data folder: backups of progress need not carry pictures.
      so.rasterDir = files::cachePath() + "/raster-cache";
      // A start rasterises what neither the shipped rasters nor the cache have:
      // beside the frames, not in them, on two threads at least (one picture
      // large enough would keep a lone helper from the rest).
      so.rasterThreads = std::clamp(usableCores() - 1, 2, 4);
      // A display that goes away takes the window with it: the store is saved first.
      sdl::setDisplayLostHandler([] { Prefs::close(); });
      auto sdl = std::make_unique<SdlBackend>(so);
      if (!sdl->ok()) {
        log::write("no window could be opened; running headless");
        backend = std::make_unique<HeadlessBackend>();
      } else {
        backend = std::move(sdl);
      }
    }
    Engine engine;
#endif
    app::RunConfig rc;
#ifdef __EMSCRIPTEN__
    engine.audio().setDevice(backend->makeAudio());
#else
    // The sound system opens after the first frame is shown, not before it;
    // the network helper at the first request, and not before that either.
    auto later = std::make_unique<LaterAudioDevice>();
    HttpRequest::holdHelper(true);
    rc.onceShowing = [&, device = later.get()] {
      HttpRequest::holdHelper(false);
      // Before the thread: a library loading there would hold this one up.
      device->open(backend->makeAudio());
      // One thread: starting a second while the first loads would wait for it.
      if (!backend->headless()) opener = std::jthread([] { sdl::openMediaLibraries(); });
    };
    engine.audio().setDevice(std::move(later));
#endif
    app::registerScenes(engine);
    app::applyStoredSound(engine);
    const std::string scene = opts->scene.empty() ? app::firstScene() : opts->scene;
    if (!engine.scenes().has(scene)) {
      std::fprintf(stderr, "rillmark: no scene named '%s'\n", scene.c_str());
      code = 2;
    } else {
      // A run started straight in a later screen plays the section last opened,
      // as if the player had come through the section map.
      if (!opts->scene.empty()) LevelScript::sectionID = LevelScript::getSectionID();
      (void)engine.scenes().loadNow(scene);  // known: asked above
      rc.frames = opts->frames;
      rc.script = std::move(script);
      rc.screenshot = opts->screenshot;
      rc.frameTimes = opts->frameTimes;
#ifdef __EMSCRIPTEN__
      app::run(engine, *backend.release(), rc);
#else
      app::run(engine, *backend, rc);
#endif
    }
  }
  Prefs::close();
#ifndef __EMSCRIPTEN__
  // Earlier versions kept their pictures in the data folder. At exit, where it
  // costs no frame.
  if (const std::string old = files::persistentDataPath() + "/raster-cache"; old != files::cachePath() + "/raster-cache")
    sdl::removeRasterFolder(old);
#endif
  return code;
}
