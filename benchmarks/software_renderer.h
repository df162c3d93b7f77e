#pragma once
// What the drawing benchmarks share: a hidden window on SDL's software renderer
// without a display, so numbers compare across machines.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace rillmark::bench {

inline SdlBackend::Options hiddenWindow() {
  SdlBackend::Options o;
  o.contentDir = RILLMARK_CONTENT_DIR;
  o.hidden = true;
  return o;
}

inline int runWithSoftwareRenderer(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace rillmark::bench
