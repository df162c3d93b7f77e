// What the web service spends checking one score: the replay of a 100-tap log
// on the level it made (once) for the date, with and without reading the JSON.
#include <benchmark/benchmark.h>

#include "core/generated_play.h"
#include "rules/solver.h"
#include "server/levels.h"
#include "server/replay.h"

using namespace rillmark;
using namespace rillmark::server;

namespace {

struct Fixture {
  BoardModel level;
  Play play;
  std::string body;
};

// The day's solution, padded to 100 taps with a tap and a turn back on a
// tile no solution needs; the move limit, if the day has one, is lifted.
const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture f;
    LevelCache cache;
    f.level = *cache.daily(*generated::dayNumber("2026-12-21"));
    f.level.turn = 0;
    const SearchResult r = solve(f.level);
    int spare = -1;
    for (int c = 0; c < kCellCount && spare < 0; ++c)
      if (f.level.cells[size_t(c)].turnable && f.level.cells[size_t(c)].period > 1 && r.best[size_t(c)] == 0)
        spare = c;
    int64_t at = 0;
    auto tap = [&](int cell, int dir) {
      f.play.log.push_back({cell, dir, at});
      at += kTurnMs;
    };
    int solution = 0;
    for (int c = 0; c < kCellCount; ++c) solution += r.best[size_t(c)];
    while (int(f.play.log.size()) + solution + 1 < 100) {
      tap(spare, 1);
      tap(spare, -1);
    }
    // An odd count left over: one full turn of the spare tile's period.
    if (int(f.play.log.size()) + solution < 100)
      for (int k = 0; k < f.level.cells[size_t(spare)].period && int(f.play.log.size()) + solution < 100; ++k)
        tap(spare, 1);
    for (int c = 0; c < kCellCount; ++c)
      for (int k = 0; k < r.best[size_t(c)]; ++k) tap(c, 1);
    f.play.taps = int(f.play.log.size());
    f.play.timeMs = at;
    f.body = "{\"date\":\"2026-12-21\",\"taps\":" + std::to_string(f.play.taps) + ",\"time\":" +
             std::to_string(f.play.timeMs) + ",\"log\":[";
    for (size_t i = 0; i < f.play.log.size(); ++i)
      f.body += (i ? ",[" : "[") + std::to_string(f.play.log[i].cell) + "," +
                std::to_string(f.play.log[i].direction) + "," + std::to_string(f.play.log[i].atMs) + "]";
    f.body += "]}";
    return f;
  }();
  return f;
}

void BM_ReplayDaily100Taps(benchmark::State& state) {
  const Fixture& f = fixture();
  if (verifyPlay(f.level, f.play)) state.SkipWithError("the fixture's play does not verify");
  for (auto _ : state) benchmark::DoNotOptimize(verifyPlay(f.level, f.play));
  state.counters["taps"] = double(f.play.log.size());
}
BENCHMARK(BM_ReplayDaily100Taps);

// What a request costs before the database: the cached level, the JSON read, the replay.
void BM_VerifySubmission100Taps(benchmark::State& state) {
  const Fixture& f = fixture();
  LevelCache cache;
  const long day = *generated::dayNumber("2026-12-21");
  cache.daily(day);
  for (auto _ : state) {
    auto doc = json::parse(f.body);
    auto play = readPlay(*doc, nullptr);
    auto level = cache.daily(day);
    benchmark::DoNotOptimize(verifyPlay(level->turn ? f.level : *level, *play));
  }
}
BENCHMARK(BM_VerifySubmission100Taps);

}  // namespace

BENCHMARK_MAIN();
