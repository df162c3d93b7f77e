// One frame of the 3D garden: the engine's update and a draw with SDL's
// software renderer, as the game runs it at 60 frames per second.
#include <benchmark/benchmark.h>


#include "app/garden_scene.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/sdl/sdl_backend.h"
#include "software_renderer.h"
#include "presentation/environment.h"

namespace {

using namespace rillmark;

size_t meshTriangles(Engine& engine) {
  size_t n = 0;
  engine.root().visit([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    for (auto* mr : o.getComponents<MeshRenderer>())
      if (mr->enabled() && mr->mesh) n += mr->mesh->indices.size() / 3;
  });
  return n;
}

// The garden as it opens: everything still dry, the camera orbiting by itself.
void BM_GardenFrame(benchmark::State& state) {
  Engine engine;
  app::buildGardenScene(engine);
  SdlBackend backend(bench::hiddenWindow());
  if (!backend.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  engine.runFrames(3);
  backend.render(engine);  // labels and sprites rasterised once, as in play
  for (auto _ : state) {
    engine.frame(1 / 60.0f);
    backend.render(engine);
  }
  state.counters["triangles"] = double(meshTriangles(engine));
  state.SetLabel(backend.rendererName());
}
BENCHMARK(BM_GardenFrame)->Unit(benchmark::kMillisecond);

// While the player holds the fountain: coins fly and the lake is rebuilt each frame.
void BM_GardenFrameFilling(benchmark::State& state) {
  Engine engine;
  app::buildGardenScene(engine);
  SdlBackend backend(bench::hiddenWindow());
  if (!backend.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  engine.runFrames(3);
  auto* filler = engine.findObject("Fountain")->getComponent<EnvironmentFiller>();
  backend.render(engine);
  for (auto _ : state) {
    if (filler->coins < 40) filler->AddCoins(60);  // keeps it filling for as long as the run lasts
    if (!filler->isFilling) filler->onPointerDown({});
    engine.frame(1 / 60.0f);
    backend.render(engine);
  }
  filler->onPointerUp({});
  state.counters["triangles"] = double(meshTriangles(engine));
  state.SetLabel(backend.rendererName());
}
BENCHMARK(BM_GardenFrameFilling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return rillmark::bench::runWithSoftwareRenderer(argc, argv); }
