// Several server processes on one PostgreSQL: what a deployment behind a
// reverse proxy looks like, with the real program.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <set>
#include <thread>

#include "platform/json.h"
#include "server_fixture.h"
#include "tests/server_process.h"


namespace rillmark::server {
namespace {

using namespace testing;

TEST(TwoProcesses, ScoresSentToBothAppearOnceOnOneBoard) {
  if (postgresAddress().empty()) GTEST_SKIP() << "no test cluster (RILLMARK_TEST_POSTGRES)";
  const std::string url = freshPostgresSchema();
  const std::vector<std::string> args{"--database", url, "--port", "0", "--quiet", "--threads", "16",
                                      "--address-rate", "0"};
  rillmark::testing::ServerProcess a(args), b(args);  // both start on an empty schema: one of them migrates it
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
