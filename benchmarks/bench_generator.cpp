// Generating one proven level: the median over seeds, and the worst seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/level_generator.h"

namespace {

void BM_GenerateDifficulty(benchmark::State& state) {
  const int difficulty = int(state.range(0));
  uint64_t seed = 1;
  for (auto _ : state) {
    auto level = rillmark::generateLevel(seed++, difficulty);
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_GenerateDifficulty)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

// Seeds 1..100 at difficulty 5, each timed once: "median_ms" and "worst_ms".
void BM_100SeedsDifficulty5(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    for (uint64_t seed = 1; seed <= 100; ++seed) {
      const auto t0 = std::chrono::steady_clock::now();
      auto level = rillmark::generateLevel(seed, 5);
      benchmark::DoNotOptimize(level);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["worst_ms"] = times.back();
}
BENCHMARK(BM_100SeedsDifficulty5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
