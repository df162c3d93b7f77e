// Several server processes on one PostgreSQL: what a deployment behind a
// reverse proxy looks like, with the real program.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <set>
#include <thread>

#include "platform/json.h"
#include "server_fixture.h"

extern char** environ;

namespace rillmark::server {
namespace {

using namespace testing;

// One rillmark-server, stopped with the test.
class Process {
 public:
  explicit Process(const std::vector<std::string>& args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> all{RILLMARK_SERVER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, RILLMARK_SERVER, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    // "rillmark-server: listening on http://127.0.0.1:PORT/ ..."
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t at = line.rfind(':', line.find("/ ("));
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 1);
    EXPECT_GT(port_, 0) << line;
  }
  ~Process() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(TwoProcesses, ScoresSentToBothAppearOnceOnOneBoard) {
  if (postgresAddress().empty()) GTEST_SKIP() << "no test cluster (RILLMARK_TEST_POSTGRES)";
  const std::string url = freshPostgresSchema();
  const std::vector<std::string> args{"--database", url, "--port", "0", "--quiet", "--threads", "16",
                                      "--address-rate", "0"};
  Process a(args), b(args);  // both start on an empty schema: one of them migrates it
  ASSERT_GT(a.port(), 0);
  ASSERT_GT(b.port(), 0);

  const long today = long(std::chrono::duration_cast<std::chrono::hours>(
                              std::chrono::system_clock::now().time_since_epoch()).count() / 24);
  const std::string date = generated::isoDate(today);
  const auto level = LevelCache().daily(today);
  ASSERT_TRUE(level);
  const Play play = solutionOf(*level);
  const std::string body = playJson(play, "\"date\":\"" + date + "\"");

  constexpr int kPlayers = 12;
  std::vector<std::thread> threads;
  std::atomic<int> stored{0};
  for (int i = 0; i < kPlayers; ++i)
    threads.emplace_back([&, i] {
      httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
      // Registered on one, sent to both at once, as a retrying queue behind a proxy might.
      auto reg = (i % 2 ? ca : cb).Post("/v1/players", "{\"name\":\"Player " + std::to_string(i) + "\"}",
                                        "application/json");
      ASSERT_TRUE(reg);
      ASSERT_EQ(reg->status, 201) << reg->body;
      const std::string token(json::parse(reg->body)->member("token")->text());
      const httplib::Headers h{{"Authorization", "Bearer " + token}};
      std::thread other([&] {
        auto r = cb.Post("/v1/daily", h, body, "application/json");
        if (r && r->status == 200) ++stored;
      });
      auto r = ca.Post("/v1/daily", h, body, "application/json");
      if (r && r->status == 200) ++stored;
      other.join();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(stored, 2 * kPlayers);

  for (int port : {a.port(), b.port()}) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get(("/v1/daily/board?date=" + date).c_str());
    ASSERT_TRUE(r);
    const auto doc = json::parse(r->body);
    ASSERT_TRUE(doc) << r->body;
    EXPECT_EQ(doc->member("finishers")->text(), std::to_string(kPlayers));
    const json::Value* top = doc->member("top");
    ASSERT_EQ(top->size(), size_t(kPlayers));
    std::set<std::string> names;
    for (size_t k = 0; k < top->size(); ++k) names.insert(std::string(top->at(k)->member("name")->text()));
    EXPECT_EQ(names.size(), size_t(kPlayers));
  }
}

}  // namespace
}  // namespace rillmark::server
