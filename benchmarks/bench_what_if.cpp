// One turn evaluation on a full board: 33 tiles with pumps, purifiers and doors.
#include <benchmark/benchmark.h>

#include <string>

#include "core/board_harness.h"
#include "platform/engine.h"
#include "platform/log.h"

using namespace rillmark;

namespace {

std::string fullBoard() {
  std::string s = "{\"soilList\": [";
  for (int i = 0; i < 35; ++i) {
    int id = 3 + (i * 7) % 9;  // pipe shapes 3..11
    std::string extra;
    if (i == 0 || i == 4) id = 1, extra = ", \"hasWater\": true";
    if (i == 30 || i == 34 || i == 22) id = 1, extra = ", \"isEnd\": true";
    if (i == 12 || i == 18) id = 13;
    if (i % 7 == 3) extra = ", \"hasPolution\": true, \"polutionID\": " + std::to_string(1 + i % 4);
    if (i % 9 == 5) extra = ", \"hasPurifier\": true, \"purifierID\": " + std::to_string(1 + i % 5);
    s += (i ? ", " : "") + std::string("{\"soilID\": ") + std::to_string(id) + ", \"rotation\": " +
         std::to_string(i % 6) + ", \"purifierID\": 0, \"polutionID\": 0" + extra + "}";
  }
  return s + "]}";
}

void BM_WhatIfFullBoard(benchmark::State& state) {
  log::setQuiet(true);
  Engine engine;
  BoardHarness board(engine);
  if (!board.load(fullBoard())) state.SkipWithError("the board does not load");
  GameScript& game = board.game();
  for (auto _ : state) {
    game.isFinish = false;
    game.what_if();
  }
}
BENCHMARK(BM_WhatIfFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
