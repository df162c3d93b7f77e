// Reading the score service's boards, and asking for them no more often than
// their answers go stale.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "online/board_client.h"
#include "online/deployment.h"
#include "platform/http.h"

using namespace rillmark;

namespace {

const std::string kDay = "2027-01-02";

std::string dailyAnswer(const std::string& top, const std::string& date = kDay) {
  return "{\"result\":\"SUCCESS\",\"date\":\"" + date + "\",\"finishers\":5,\"top\":[" + top + "]}";
}

TEST(BoardAnswers, RowsThatCannotBeShownAreLeftOutAndTheRestComeInRankOrder) {
  const std::string top =
      "{\"rank\":2,\"name\":\"Bo\",\"taps\":12,\"time\":65900},"
      "{\"rank\":1,\"name\":\"Ann\\u0007 Lee\",\"taps\":10,\"time\":1000},"
      "{\"rank\":0,\"name\":\"NoRank\",\"taps\":1,\"time\":1},"
      "{\"rank\":\"3\",\"name\":\"TextRank\",\"taps\":1,\"time\":1},"
      "{\"rank\":4,\"name\":7,\"taps\":1,\"time\":1},"
      "{\"rank\":5,\"name\":\"\",\"taps\":1,\"time\":1},"
      "{\"rank\":6,\"name\":\"HalfTap\",\"taps\":1.5,\"time\":1},"
      "{\"rank\":7,\"name\":\"Minus\",\"taps\":-1,\"time\":1},"
      "{\"rank\":8,\"name\":\"NoTime\",\"taps\":3},"
      "{\"rank\":9,\"name\":\"Exp\",\"taps\":3,\"time\":1e3},"
      "[1,2,3],"
      "{\"rank\":3,\"name\":\"Cy\",\"taps\":12,\"time\":70000}";
  std::string why;
  const auto b = boards::parseDaily(dailyAnswer(top), kDay, &why);
  ASSERT_TRUE(b) << why;
  ASSERT_EQ(b->top.size(), 3u);
  EXPECT_EQ(b->top[0].name, "Ann Lee");  // the bell is not drawn
  EXPECT_EQ(b->top[0].rank, 1);
  EXPECT_EQ(b->top[0].taps, 10);
  EXPECT_EQ(b->top[1].name, "Bo");
  EXPECT_EQ(b->top[1].timeMs, 65900);
  EXPECT_EQ(b->top[2].name, "Cy");
  EXPECT_EQ(b->finishers, 5);
}

TEST(BoardAnswers, TheCountOfFinishersIsNeverBelowTheRowsShownAndRowsAreBounded) {
  std::string top;
  for (int i = 1; i <= 130; ++i)
    top += (i > 1 ? "," : "") + std::string("{\"rank\":") + std::to_string(i) + ",\"name\":\"P" + std::to_string(i) +
           "\",\"taps\":" + std::to_string(i) + ",\"time\":1000}";
  const std::string answer =
      "{\"result\":\"SUCCESS\",\"date\":\"" + kDay + "\",\"finishers\":\"many\",\"top\":[" + top + "]}";
  const auto b = boards::parseDaily(answer, kDay);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->top.size(), boards::kMaxRows);
  EXPECT_EQ(b->finishers, int64_t(boards::kMaxRows));
  const auto few = boards::parseDaily("{\"result\":\"SUCCESS\",\"date\":\"" + kDay +
                                          "\",\"finishers\":0,\"top\":[{\"rank\":1,\"name\":\"A\",\"taps\":1,\"time\":1}]}",
                                      kDay);
  ASSERT_TRUE(few);
  EXPECT_EQ(few->finishers, 1);
}

TEST(BoardAnswers, WhatIsNotTheDaysBoardIsRefusedWithAReason) {
  const struct {
    std::string answer, why;
  } cases[] = {
      {"not json", "the answer is not a board"},
      {"[1,2]", "the answer is not a board"},
      {"{\"top\":[]}", "the answer is not a board"},
      {"{\"result\":\"too many requests\"}", "too many requests"},
      {dailyAnswer("", "2027-01-01"), "the board is not of 2027-01-02"},
      {"{\"result\":\"SUCCESS\",\"top\":[]}", "the board is not of 2027-01-02"},
      {"{\"result\":\"SUCCESS\",\"date\":\"2027-01-02\",\"top\":{}}", "the answer has no board"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(boards::parseDaily(c.answer, kDay, &why)) << c.answer;
    EXPECT_EQ(why, c.why) << c.answer;
  }
  // A day's answer with nobody on it is a board.
  const auto empty = boards::parseDaily(dailyAnswer(""), kDay);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->top.empty());
}

TEST(BoardAnswers, EndlessRowsNeedADepth) {
  const auto b = boards::parseEndless(
      "{\"result\":\"SUCCESS\",\"top\":[{\"rank\":1,\"name\":\"Deep\",\"depth\":41},{\"rank\":2,\"name\":\"Flat\"},"
      "{\"rank\":2,\"name\":\"Low\",\"depth\":3}]}");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->top.size(), 2u);
  EXPECT_EQ(b->top[0].depth, 41);
  EXPECT_EQ(b->top[1].name, "Low");
  EXPECT_FALSE(boards::parseEndless("{\"result\":\"SUCCESS\"}"));
}

TEST(BoardAnswers, ThePlayersOwnRowIsFoundAsTheServiceComparesNames) {
  const auto b = boards::parseDaily(
      dailyAnswer("{\"rank\":1,\"name\":\"Ann Lee\",\"taps\":1,\"time\":1},{\"rank\":2,\"name\":\"Bo\",\"taps\":2,"
                  "\"time\":1}"),
      kDay);
  ASSERT_TRUE(b);
  ASSERT_NE(boards::find(*b, "  ann LEE "), nullptr);
  EXPECT_EQ(boards::find(*b, "  ann LEE ")->rank, 1);
  EXPECT_EQ(boards::find(*b, "BO")->rank, 2);
  EXPECT_EQ(boards::find(*b, "Ann"), nullptr);
  EXPECT_EQ(boards::find(*b, "Ann Lee2"), nullptr);
  EXPECT_EQ(boards::find(*b, ""), nullptr);
}

TEST(BoardAnswers, PlayTimesInMinutesAndSeconds) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"}, {999, "0:00"}, {9000, "0:09"}, {65900, "1:05"}, {600000, "10:00"}, {-5, "0:00"}};
  for (auto [ms, text] : cases) EXPECT_EQ(boards::playTime(ms), text) << ms;
}

// A page's own origin gives the game its levels but configures no score
// service; a service the deployment names does, whichever comes first.
TEST(Deployment, ADefaultAddressConfiguresNoServiceAndANamedOneWins) {
  Deployment::load("", {"service_default=http://page.example"});
  EXPECT_EQ(Deployment::serviceBase, "http://page.example/");
  EXPECT_FALSE(Deployment::serviceConfigured);
  for (const auto& order : {std::vector<std::string>{"service_default=http://page.example/", "service_base=http://s/"},
                            std::vector<std::string>{"service_base=http://s/", "service_default=http://page.example/"}}) {
    Deployment::load("", order);
    EXPECT_EQ(Deployment::serviceBase, "http://s/");
    EXPECT_TRUE(Deployment::serviceConfigured);
  }
  Deployment::reset();
}

class BoardService {
 public:
  BoardService() {
    server_.Get("/v1/daily/board", [this](const httplib::Request& q, httplib::Response& res) {
      ++asked;
      if (busy) {
        res.status = 429;
        return;
      }
      res.set_content(dailyAnswer("{\"rank\":1,\"name\":\"Ann\",\"taps\":" + std::to_string(asked.load()) +
                                      ",\"time\":1000}",
                                  q.get_param_value("date")),
                      "application/json");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BoardService() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::atomic<int> asked{0};
  std::atomic<bool> busy{false};

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Asks every 2 ms of real time, on the clock given, until no fetch is under way.
boards::BoardCache::View settle(boards::BoardCache& c, double now) {
  boards::BoardCache::View v = c.daily(kDay, now);
  for (int i = 0; i < 2500 && v.loading; ++i) {
    HttpRequest::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    v = c.daily(kDay, now);
  }
  return v;
}

TEST(BoardCache, AnAnswerIsKeptForAFewSecondsAndAFailureKeepsTheLastBoard) {
  BoardService svc;
  Deployment::load("", {"service_base=" + svc.base()});
  boards::BoardCache c;
  auto v = c.daily(kDay, 100);
  EXPECT_TRUE(v.loading);
  EXPECT_EQ(v.board, nullptr);
  v = settle(c, 100);
  ASSERT_NE(v.board, nullptr) << v.error;
  EXPECT_EQ(v.board->top[0].taps, 1);
  // Asked again while fresh: the same answer, no request.
  v = settle(c, 100 + boards::BoardCache::kFreshSeconds - 0.1);
  EXPECT_EQ(svc.asked, 1);
  // Stale: asked anew.
  v = settle(c, 100 + boards::BoardCache::kFreshSeconds);
  EXPECT_EQ(svc.asked, 2);
  ASSERT_NE(v.board, nullptr);
  EXPECT_EQ(v.board->top[0].taps, 2);
  // Forgotten (a play was just stored): asked at once.
  c.forget();
  v = settle(c, 100 + boards::BoardCache::kFreshSeconds);
  EXPECT_EQ(svc.asked, 3);
  // A refusal is said, and the board read before stays.
  svc.busy = true;
  v = settle(c, 200);
  EXPECT_EQ(v.error, "The board is busy. It tries again in a moment.");
  ASSERT_NE(v.board, nullptr);
  EXPECT_EQ(v.board->top[0].taps, 3);
  Deployment::reset();
}

TEST(BoardCache, NoServiceIsSaidPlainly) {
  Deployment::load("", {"service_base=http://127.0.0.1:9/"});  // nothing listens there
  boards::BoardCache c;
  const auto v = settle(c, 1);
  EXPECT_EQ(v.board, nullptr);
  EXPECT_EQ(v.error, "No connection to the board.");
  Deployment::reset();
}

}  // namespace
