// Generating one proven level: the median over seeds, and the worst seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "rules/deduction.h"
#include "rules/level_generator.h"
#include "core/map_handler.h"
#include "platform/resources.h"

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

// Seeds 1..100 at each difficulty, each timed once: "median_ms", "p95_ms" and "worst_ms".
void BM_100Seeds(benchmark::State& state) {
  const int difficulty = int(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    for (uint64_t seed = 1; seed <= 100; ++seed) {
      const auto t0 = std::chrono::steady_clock::now();
      auto level = rillmark::generateLevel(seed, difficulty);
      benchmark::DoNotOptimize(level);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["p95_ms"] = times[times.size() * 95 / 100];
  state.counters["worst_ms"] = times.back();
}
BENCHMARK(BM_100Seeds)->DenseRange(1, 10)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reasoning on the thirty built-in levels, with one step of trial allowed.
void BM_DeduceBuiltInLevels(benchmark::State& state) {
  std::vector<rillmark::BoardModel> models;
  for (int n = 1; n <= rillmark::kLevelCount; ++n)
    models.push_back(rillmark::BoardModel::fromDocument(
        *rillmark::json::parse(*rillmark::resources::load("Level/lv1_" + std::to_string(n)))));
  for (auto _ : state)
    for (const auto& m : models) benchmark::DoNotOptimize(rillmark::deduce(m, {1}));
}
BENCHMARK(BM_DeduceBuiltInLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
