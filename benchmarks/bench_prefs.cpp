// What a save of the store costs the frame that asks for it, against the whole
// durable write (two fsyncs) it once waited for. The store has the size of a
// player's after all four sections: about two hundred keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/log.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

struct Store {
  fs::path dir = fs::temp_directory_path() / ("rillmark-bench-prefs-" + std::to_string(::getpid()));
  Store() {
    rillmark::log::setQuiet(true);
    fs::create_directories(dir);
    rillmark::Prefs::open((dir / "prefs.json").string());
    for (int s = 1; s <= 4; ++s)
      for (int n = 1; n <= 30; ++n) rillmark::Prefs::setInt("level" + std::to_string(s) + "_" + std::to_string(n), 1);
    for (int s = 1; s <= 4; ++s)
      for (int i = 0; i < 20; ++i)
        rillmark::Prefs::setString("ver_level" + std::to_string(s) + "_" + std::to_string(i), "v" + std::to_string(i));
    rillmark::Prefs::save();
    rillmark::Prefs::flush();
  }
  ~Store() {
    rillmark::Prefs::close();
    fs::remove_all(dir);
  }
};

// The frame's share: the store encoded and handed to its writer.
void BM_SaveOnTheFrame(benchmark::State& state) {
  Store store;
  int coins = 0;
  for (auto _ : state) {
    rillmark::Prefs::setInt("coins", ++coins);
    rillmark::Prefs::save();
    state.PauseTiming();
    rillmark::Prefs::flush();  // each save a whole write, as a level's completion is
    state.ResumeTiming();
  }
}
// Set iterations: a paused fsync per iteration would make the calibration run for minutes.
BENCHMARK(BM_SaveOnTheFrame)->Unit(benchmark::kMicrosecond)->Iterations(400);

// What a frame waited for when the save was made on it.
void BM_SaveUntilDurable(benchmark::State& state) {
  Store store;
  int coins = 0;
  for (auto _ : state) {
    rillmark::Prefs::setInt("coins", ++coins);
    rillmark::Prefs::save();
    rillmark::Prefs::flush();
  }
}
BENCHMARK(BM_SaveUntilDurable)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
