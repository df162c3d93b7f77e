// The level catalogue sync against a loopback service that lists 5,000 entries:
// the time reported is the slowest frame of one whole check and its downloads
// (files and store synced to disk as in the game).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "rules/level_check.h"
#include "online/deployment.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "screens/level_script.h"
#include "sync/server_level.h"

using namespace rillmark;
namespace fs = std::filesystem;

namespace {

class Holder : public Behaviour<Holder> {};

std::string level() {
  std::string s = R"({"soilList": [{"soilID": 1, "rotation": 3, "hasWater": true, "purifierID": 0, "polutionID": 0})";
  for (int i = 1; i < 35; ++i) s += R"(, {"soilID": 0, "rotation": 0})";
  return s + "]}";
}

void BM_CatalogueOf5000WorstFrame(benchmark::State& state) {
  httplib::Server server;
  server.set_tcp_nodelay(true);
  const int port = server.bind_to_any_port("127.0.0.1");
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  std::string answer = "{\"server_level\": [";
  for (int i = 0; i < 5000; ++i)
    answer += std::string(i ? "," : "") + "{\"level\":\"" + std::to_string(i + 1) + "\",\"version\":\"v" +
              std::to_string(i) + "\",\"link\":\"" + base + "files/a.txt\"}";
  answer += "]}";
  const std::string body = level();
  server.Get("/zavriservices", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "application/json");
  });
  server.Get("/files/a.txt", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
  std::thread thread([&] { server.listen_after_bind(); });
  Deployment::serviceBase = base;
  log::setQuiet(true);
  const fs::path dir = fs::temp_directory_path() / ("rillmark-bench-catalogue-" + std::to_string(::getpid()));

  long frames = 0;
  unsigned long mostWrites = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    files::setPersistentDataPath(dir.string());
    Prefs::open((dir / "prefs.json").string());
    LevelScript::sectionID = 1;
    LevelScript::checkLevelOnlineTime = 0;
    Engine engine;
    Holder* owner = engine.createObject("screen")->addComponent<Holder>();
    std::vector<ServerLevel> list;
    double worst = 0;
    auto timedFrame = [&] {
      const unsigned long writes = files::writeCount();
      const auto t0 = std::chrono::steady_clock::now();
      engine.frame(1 / 60.0f);
      worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      mostWrites = std::max(mostWrites, files::writeCount() - writes);
      ++frames;
    };
    owner->startTask(levelsync::check(
        levelsync::kPlayScreen, 1, list,
        [owner](const ServerLevel& item) {
          owner->startTask(levelsync::download(levelsync::kPlayScreen, item, levelFileProblem));
        },
        [] { ++LevelScript::checkLevelOnlineTime; }));
    for (int i = 0; i < 100000 && (LevelScript::checkLevelOnlineTime == 0 || owner->runningTasks() > 0); ++i) {
      timedFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.SetIterationTime(worst);
    Prefs::close();
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
  state.counters["most_writes_in_a_frame"] = double(mostWrites);
  files::setPersistentDataPath("");
  fs::remove_all(dir);
  server.stop();
  thread.join();
}
BENCHMARK(BM_CatalogueOf5000WorstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
