// One engine frame of a scene of 2,000 objects with a component each.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

using namespace rillmark;

namespace {

class Spinner : public Behaviour<Spinner> {
 public:
  float angle = 0;
  void update() override { angle += 90 * engine().deltaTime(); }
  void lateUpdate() override { gameObject()->setLocalEulerAngles({0, angle, 0}); }
};

void BM_Frame2000Objects(benchmark::State& state) {
  Engine engine;
  // A shallow tree, like a scene: 40 groups of 50.
  for (int g = 0; g < 40; ++g) {
    GameObject* group = engine.createObject("group");
    for (int i = 0; i < 50; ++i) group->createChild("item")->addComponent<Spinner>();
  }
  engine.frame(1 / 60.0f);
  for (auto _ : state) engine.frame(1 / 60.0f);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Frame2000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
