// Time to make one frame of the demo scene with SDL's software renderer: one
// like the last (gathered, compared, not drawn), one where a picture moves.
#include <benchmark/benchmark.h>

#include <string>

#include "app/demo_scene.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/sdl_backend.h"
#include "software_renderer.h"

namespace {

using namespace rillmark;

void BM_RenderDemoScene(benchmark::State& state) {
  Engine engine;
  app::buildDemoScene(engine);
  engine.runFrames(3);
  SdlBackend backend(bench::hiddenWindow());
  if (!backend.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  backend.render(engine);  // sprites and texts rasterised once, as in play
  for (auto _ : state) backend.render(engine);
  state.SetLabel(backend.rendererName());
}
BENCHMARK(BM_RenderDemoScene)->Unit(benchmark::kMillisecond);

// The button nudged by a pixel and back: every frame differs, so every frame is drawn.
void BM_RenderDemoSceneMoving(benchmark::State& state) {
  Engine engine;
  app::buildDemoScene(engine);
  engine.runFrames(3);
  GameObject* button = engine.findObject("Turn Button");
  SdlBackend backend(bench::hiddenWindow());
  if (!backend.ok() || !button) {
    state.SkipWithError("no renderer");
    return;
  }
  backend.render(engine);
  const vec3 at = button->localPosition();
  long n = 0;
  for (auto _ : state) {
    button->setLocalPosition(at + vec3(float(++n % 2), 0, 0));
    backend.render(engine);
  }
  state.SetLabel(backend.rendererName());
}
BENCHMARK(BM_RenderDemoSceneMoving)->Unit(benchmark::kMillisecond);

// A counter that changes every frame: one new text texture per frame.
void BM_RenderDemoSceneNewTextEachFrame(benchmark::State& state) {
  Engine engine;
  app::buildDemoScene(engine);
  engine.runFrames(3);
  Label* moves = engine.findObject("Moves")->getComponent<Label>();
  SdlBackend backend(bench::hiddenWindow());
  if (!backend.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  backend.render(engine);
  long n = 0;
  for (auto _ : state) {
    moves->text = "Moves  " + std::to_string(++n);
    backend.render(engine);
  }
  state.SetLabel(backend.rendererName());
}
BENCHMARK(BM_RenderDemoSceneNewTextEachFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return rillmark::bench::runWithSoftwareRenderer(argc, argv); }
