#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/json.h"
#include "server/service.h"
#include "server_fixture.h"

namespace rillmark::server {
namespace {

using namespace testing;

std::string q(const std::string& s) { return httplib::detail::encode_query_param(s); }

class ServiceTest : public EachEngine {
 protected:
  void SetUp() override {
    EachEngine::SetUp();
    if (IsSkipped()) return;
    store_ = std::make_unique<Store>(open());
    store_->migrate();
    Options o;
    o.port = 0;
    o.threads = 8;
    o.quiet = true;
    o.addressRate = 0;  // the limits have their own test
    o.playerRate = 1000;
    o.playerBurst = 1000;
    o.boardCacheMs = 0;
    o.nowMs = [] { return noonOf(kDayNumber()); };
    configure(o);
    service_ = std::make_unique<Service>(*store_, o);
    port_ = service_->bind();
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { service_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    level_ = LevelCache().daily(kDayNumber());
    ASSERT_TRUE(level_);
  }
  void TearDown() override {
    if (service_) service_->stop();
    if (thread_.joinable()) thread_.join();
  }
  virtual void configure(Options&) {}

  struct Answer {
    int status = 0;
    std::optional<json::Value> doc;
    std::string header;
    std::string result() const {
      const auto* r = doc ? doc->member("result") : nullptr;
      return r ? std::string(r->text()) : "";
    }
    int64_t num(const char* m) const {
      const auto* v = doc ? doc->member(m) : nullptr;
      return v ? std::stoll(std::string(v->text())) : -1;
    }
  };
  Answer answer(const httplib::Result& r, const char* header = "Retry-After") {
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.doc = json::parse(r->body);
    a.header = r->get_header_value(header);
    return a;
  }
  Answer get(const std::string& path, const std::string& token = "") {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return answer(client_->Get(path.c_str(), h));
  }
  Answer post(const std::string& path, const std::string& body, const std::string& token = "") {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return answer(client_->Post(path.c_str(), h, body, "application/json"));
  }
  std::string registerName(const std::string& name) {
    const Answer a = get("/zavriservices?method=setUserName&username=" + q(name) + "&gamename=rillmark");
    EXPECT_EQ(a.result(), "SUCCESS") << name;
    const auto* t = a.doc ? a.doc->member("token") : nullptr;
    return t ? std::string(t->text()) : "";
  }
  Answer sendDaily(const Play& p, const std::string& token, const char* date = kDay) {
    return post("/v1/daily", playJson(p, std::string("\"date\":\"") + date + "\""), token);
  }
  int64_t finishers() { return get(std::string("/v1/daily/board?date=") + kDay).num("finishers"); }

  std::unique_ptr<Store> store_;
  std::unique_ptr<Service> service_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
  std::shared_ptr<const BoardModel> level_;
};

TEST_P(ServiceTest, TheGamesOldRequestsAreAnsweredAsBeforeAndHighScoresNeedTheToken) {
  const Answer v = get("/zavriservices?method=getAppVersion&app_name=rillmark&type=android");
  EXPECT_EQ(v.doc->member("version")->text(), "1.0.0");
  const Answer map = get("/zavriservices?method=getRillmarkMap&section=1");
  ASSERT_TRUE(map.doc && map.doc->member("server_level"));
  EXPECT_TRUE(map.doc->member("server_level")->isArray());

  // An "&" reaches us inside the value, and is refused there.
  const Answer amp = get("/zavriservices?method=setUserName&username=" + q("Ann&method=x") + "&gamename=rillmark");
  EXPECT_EQ(amp.result(), "a name may hold only letters, digits, spaces, - and _");
  const std::string token = registerName("Ann Co");
  EXPECT_EQ(token.size(), 64u);
  const Answer taken = get("/zavriservices?method=setUserName&username=" + q("ANN CO") + "&gamename=rillmark");
  EXPECT_EQ(taken.result(), "the name is taken");
  const Answer bad = get("/zavriservices?method=setUserName&username=" + q("x'; DROP TABLE players; --") + "&gamename=rillmark");
  EXPECT_EQ(bad.result().find("SUCCESS"), std::string::npos);

  const std::string hs = "/zavriservices?method=setHighScore&username=" + q("Ann Co") + "&score=900&gamename=rillmark";
  const Answer noToken = get(hs);
  EXPECT_EQ(noToken.result().find("SUCCESS"), std::string::npos);
  EXPECT_NE(noToken.result().find("token"), std::string::npos);
  const std::string bob = registerName("Bob");
  EXPECT_EQ(get(hs + "&token=" + bob).result(), "the token is not this name's");
  EXPECT_EQ(get(hs + "&token=" + std::string(64, 'a')).result(), "the token belongs to no player");
  EXPECT_EQ(get(hs + "&token=" + token).result(), "SUCCESS");
  EXPECT_EQ(get("/zavriservices?method=setHighScore&username=Bob&score=-4&gamename=rillmark&token=" + bob).result(),
            "the score must be a whole number, 0 or more");
}

TEST_P(ServiceTest, AVerifiedDailyIsOnTheBoardOnceAndForgeriesLeaveNothing) {
  const std::string ann = registerName("Ann");
  const Play good = solutionOf(*level_);

  Play fewer = good;
  --fewer.taps;
  Play unfinished = good;
  unfinished.log.pop_back();
  --unfinished.taps;
  Play tooQuick = good;
  tooQuick.timeMs = 10;
  const std::pair<Answer, const char*> forged[] = {
      {sendDaily(fewer, ann), "not"},
      {sendDaily(unfinished, ann), "does not finish"},
      {sendDaily(tooQuick, ann), "shorter than the turns take"},
      {sendDaily(good, ann, "2026-12-23"), "the date is in the future"},
      {sendDaily(good, ann, "2026-02-30"), "YYYY-MM-DD"},
      {sendDaily(good, ""), "a token is needed"},
      {sendDaily(good, std::string(64, 'f')), "belongs to no player"},
      {post("/v1/daily", "{\"date\":", ann), "one JSON object"},
  };
  for (const auto& [a, reason] : forged) {
    EXPECT_GE(a.status, 400);
    EXPECT_NE(a.result().find(reason), std::string::npos) << a.result();
  }
  EXPECT_EQ(finishers(), 0);

  const Answer ok = sendDaily(good, ann);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.result(), "SUCCESS");
  EXPECT_EQ(ok.num("taps"), good.taps);
  EXPECT_EQ(sendDaily(good, ann).result(), "SUCCESS");  // the queue sent it twice
  EXPECT_EQ(finishers(), 1);

  const Answer board = get(std::string("/v1/daily/board?date=") + kDay);
  ASSERT_EQ(board.doc->member("top")->size(), 1u);
  EXPECT_EQ(board.doc->member("top")->at(0)->member("name")->text(), "Ann");
  const Answer rank = get(std::string("/v1/daily/rank?date=") + kDay, ann);
  EXPECT_EQ(rank.num("rank"), 1);
  EXPECT_EQ(get(std::string("/v1/daily/rank?date=") + kDay).status, 401);
}

TEST_P(ServiceTest, EndlessLevelsAreCheckedAgainstTheRunsOwnLevels) {
  const std::string ann = registerName("Ann");
  const int run = 4242;
  for (int depth = 0; depth < 2; ++depth) {
    const auto level = LevelCache().endless(run, depth);
    ASSERT_TRUE(level);
    const Play p = solutionOf(*level);
    const std::string at = "\"run\":" + std::to_string(run) + ",\"depth\":" + std::to_string(depth);
    // Another run's level is not this one's.
    const Answer wrong = post("/v1/endless", playJson(p, "\"run\":" + std::to_string(run + 1) + ",\"depth\":" +
                                                          std::to_string(depth)), ann);
    EXPECT_EQ(wrong.status, 422);
    const Answer a = post("/v1/endless", playJson(p, at), ann);
    EXPECT_EQ(a.result(), "SUCCESS");
    EXPECT_EQ(a.num("reached"), depth + 1);
  }
  const Answer board = get("/v1/endless/board");
  ASSERT_EQ(board.doc->member("top")->size(), 1u);
  EXPECT_EQ(board.doc->member("top")->at(0)->member("depth")->text(), "2");
  const Answer far = post("/v1/endless", playJson(solutionOf(*level_), "\"run\":1,\"depth\":5000"), ann);
  EXPECT_EQ(far.result(), "the run's earlier levels are not here yet");
}

TEST_P(ServiceTest, HugeAndMalformedRequestsAreRefused) {
  const std::string ann = registerName("Ann");
  EXPECT_EQ(get("/zavriservices?method=getAppVersion&pad=" + std::string(5000, 'x')).status, 414);
  EXPECT_EQ(post("/v1/daily", std::string(200 * 1024, ' '), ann).status, 413);
  EXPECT_EQ(post("/v1/players", "[1,2]").status, 400);
  EXPECT_EQ(post("/v1/players", "{\"name\":7}").status, 400);
  EXPECT_EQ(get("/zavriservices?method=dropEverything").status, 400);
  EXPECT_EQ(get("/zavriservices?method=getRillmarkMap&section=../../etc").status, 400);
  EXPECT_EQ(get("/v1/daily/board?date=2026-12-21'--").status, 400);
  const Answer created = post("/v1/players", "{\"name\":\"  Zoe\\u0308 \"}");
  EXPECT_EQ(created.status, 201);
  EXPECT_EQ(created.doc->member("name")->text(), "Zoë");
  EXPECT_EQ(post("/v1/players", "{\"name\":\"zoë\"}").status, 409);
}

class LimitedService : public ServiceTest {
  void configure(Options& o) override {
    o.addressRate = 1;
    o.addressBurst = 5;
  }
};

TEST_P(LimitedService, AnAddressThatAsksTooOftenIsToldWhenToComeBack) {
  int ok = 0;
  Answer last;
  for (int i = 0; i < 8; ++i) {
    last = get("/v1/health");
    if (last.status == 200) ++ok;
  }
  EXPECT_EQ(ok, 5);
  EXPECT_EQ(last.status, 429);
  EXPECT_GE(std::stoi(last.header), 1);
}

class CatalogueService : public ServiceTest {
  void configure(Options& o) override {
    std::filesystem::create_directories(dir_.path / "levels");
    std::ofstream(dir_.path / "levels" / "lv1_3.txt") << "{\"turn\": 9}";
    o.levelsDir = (dir_.path / "levels").string();
  }
};

TEST_P(CatalogueService, TheCatalogueListsTheFolderUnderOurOwnAddress) {
  httplib::Headers forged{{"Host", "evil.example"}};
  auto r = client_->Get("/zavriservices?method=getQuillfenMap&section=1", forged);
  ASSERT_TRUE(r);
  const auto doc = json::parse(r->body);
  ASSERT_TRUE(doc);
  const json::Value* list = doc->member("server_level");
  ASSERT_EQ(list->size(), 30u);
  EXPECT_EQ(list->at(0)->member("version")->text(), "1");  // no file: the built-in level stays
  EXPECT_NE(list->at(2)->member("version")->text(), "1");
  const std::string link(list->at(2)->member("link")->text());
  EXPECT_EQ(link, "http://127.0.0.1:" + std::to_string(port_) + "/levels/lv1_3.txt");
  auto file = client_->Get("/levels/lv1_3.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->body, "{\"turn\": 9}");
  EXPECT_EQ(client_->Get("/levels/lv1_4.txt")->status, 404);
  EXPECT_EQ(client_->Get("/levels/..%2Flv1_3.txt")->status, 404);
}

class ThrottledPlayers : public ServiceTest {
  void configure(Options& o) override {
    o.playerRate = 0.01;
    o.playerBurst = 2;
  }
};

TEST_P(ThrottledPlayers, APlayerWhoSendsTooOftenWaitsAndOthersDoNot) {
  const std::string ann = registerName("Ann"), bob = registerName("Bob");
  const Play good = solutionOf(*level_);
  EXPECT_EQ(sendDaily(good, ann).status, 200);
  EXPECT_EQ(sendDaily(good, ann).status, 200);
  const Answer third = sendDaily(good, ann);
  EXPECT_EQ(third.status, 429);
  EXPECT_GE(std::stoi(third.header), 1);
  EXPECT_EQ(sendDaily(good, bob).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueService, ::testing::Values("sqlite"), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ThrottledPlayers, ::testing::Values("sqlite"), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ServiceTest, ::testing::Values("sqlite", "postgresql"), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, LimitedService, ::testing::Values("sqlite"), engineName);

}  // namespace
}  // namespace rillmark::server
