// The built game sends a finished daily to a running rillmark-server: kept in
// its data folder while the service is down (and the game is killed), on the
// board once it is up.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/json.h"
#include "tests/app/game_run.h"
#include "tests/server_process.h"

namespace fs = std::filesystem;
using namespace rillmark;
using namespace rillmark::testing;

namespace {

struct Folder : GameAndServerFolder {
  Folder() : GameAndServerFolder("rillmark-scores-e2e") {}
};

size_t queued(const fs::path& data) {
  std::error_code ec;
  if (!fs::is_directory(data / "scores", ec)) return 0;
  size_t n = 0;  // whole plays, not a write under way
  for (const auto& e : fs::directory_iterator(data / "scores"))
    n += e.path().extension() == ".json" && e.path().filename().string().size() == 15;
  return n;
}

TEST(ScoreService, ADailyPlayedOfflineAndKilledReachesTheBoardAtTheNextStart) {
  Folder f;
  const std::string day = recentMonday();
  const int port = freePort();
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  const fs::path level = f.root / "level.json", solve = f.root / "solve.json";
  ASSERT_EQ(std::system((std::string(RILLMARK_LEVEL_TOOL) + " generate --daily " + day + " --out " + level.string()).c_str()), 0);
  ASSERT_EQ(std::system((std::string(RILLMARK_LEVEL_TOOL) + " solve " + level.string() + " > " + solve.string()).c_str()), 0);
  const std::string taps = solutionClicks(slurp(solve));
  ASSERT_FALSE(taps.empty());
  // The game in the background, for as long as its script runs.
  auto start = [&](const std::string& script) {
    std::ofstream(f.root / "run.txt") << script;
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy RILLMARK_TODAY=" + day + " " + RILLMARK_BINARY +
                            " --data-dir " + (f.root / "data").string() + " --scene MenuScene --set service_base=" +
                            base + " --script " + (f.root / "run.txt").string() + " >> " +
                            (f.root / "game.txt").string() + " 2>&1 & echo $! > " + (f.root / "pid").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return pid_t(std::stol(slurp(f.root / "pid")));
  };
  auto waitUntil = [](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  auto killGame = [](pid_t game) {
    kill(game, SIGKILL);
    for (int i = 0; i < 500 && kill(game, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };

  // No service yet: the play waits in the data folder, also through a kill -9
  // of the game that played it.
  std::ofstream(f.root / "data" / "player.json") << "{\"name\":\"Offline Di\",\"token\":\"" << std::string(64, '0')
                                                  << "\"}";
  const pid_t game = start("wait 1\nclick 58 130\nwait 4\n" + taps + "wait 600\n");
  waitUntil([&] { return queued(f.root / "data") > 0; });
  ASSERT_EQ(kill(game, 0), 0) << "the game ended before it could be killed";
  killGame(game);
  ASSERT_EQ(queued(f.root / "data"), 1u) << slurp(f.root / "game.txt");

  ServerProcess server(f.root / "server", port);
  httplib::Client c("127.0.0.1", port);
  auto reg = c.Post("/v1/players", "{\"name\":\"Offline Di\"}", "application/json");
  ASSERT_TRUE(reg);
  ASSERT_EQ(reg->status, 201);
  const auto answer = json::parse(reg->body);
  std::ofstream(f.root / "data" / "player.json")
      << "{\"name\":\"Offline Di\",\"token\":" << answer->member("token")->raw() << "}";

  const pid_t again = start("wait 600\n");
  EXPECT_TRUE(waitUntil([&] { return queued(f.root / "data") == 0; })) << slurp(f.root / "game.txt");
  killGame(again);
  auto board = c.Get(("/v1/daily/board?date=" + day).c_str());
  ASSERT_TRUE(board);
  EXPECT_NE(board->body.find("\"name\":\"Offline Di\""), std::string::npos) << board->body;
  EXPECT_EQ(slurp(f.root / "game.txt").find(answer->member("token")->text()), std::string::npos);
}

}  // namespace
