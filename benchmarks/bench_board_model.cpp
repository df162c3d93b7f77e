// The board model without scene objects: one evaluation of the heaviest
// built-in level, and the solver's proof of all of them.
#include <benchmark/benchmark.h>

#include <bit>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "core/map_handler.h"
#include "rules/solver.h"
#include "platform/log.h"
#include "platform/resources.h"

using namespace rillmark;

namespace {

std::vector<BoardModel> builtInModels() {
  log::setQuiet(true);
  std::vector<BoardModel> out;
  for (int n = 1; n <= kLevelCount; ++n) {
    auto text = resources::load("Level/lv1_" + std::to_string(n));
    auto doc = text ? json::parse(*text) : std::nullopt;
    if (doc) out.push_back(BoardModel::fromDocument(*doc));
  }
  return out;
}

void BM_ModelEvaluateHeaviestLevel(benchmark::State& state) {
  const auto models = builtInModels();
  // The most tiles, evaluated in its solved layout, where water goes furthest.
  const BoardModel* heaviest = &models.front();
  auto tiles = [](const BoardModel& m) {
    int n = 0;
    for (const auto& c : m.cells) n += !c.hidden;
    return n;
  };
  for (const auto& m : models)
    if (tiles(m) > tiles(*heaviest)) heaviest = &m;
  const Taps taps = solve(*heaviest).best;
  for (auto _ : state) benchmark::DoNotOptimize(heaviest->evaluate(taps));
  state.counters["tiles"] = tiles(*heaviest);
  state.counters["wet"] = std::popcount(heaviest->evaluate(taps));
}
BENCHMARK(BM_ModelEvaluateHeaviestLevel)->Unit(benchmark::kNanosecond);

void BM_SolveAllLevels(benchmark::State& state) {
  const auto models = builtInModels();
  for (auto _ : state)
    for (const auto& m : models) {
      const SearchResult r = solve(m);
      if (!r.solvable || !r.complete) state.SkipWithError("a built-in level did not solve");
      benchmark::DoNotOptimize(r.taps);
    }
  state.counters["levels"] = double(models.size());
}
BENCHMARK(BM_SolveAllLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
