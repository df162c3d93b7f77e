// Posting to a web service, the tap log of a daily, and the score queue
// against the real rillmark-server, started by the tests on a temporary folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/board_harness.h"
#include "rules/board_model.h"
#include "core/game_script.h"
#include "core/generated_play.h"
#include "core/soil.h"
#include "rules/solver.h"
#include "online/deployment.h"
#include "online/score_queue.h"
#include "online/server_comunication.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "server/replay.h"
#include "tests/server_process.h"

using namespace rillmark;
using namespace rillmark::testing;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary directory, deleted with its contents when the object
// is destroyed. The fixture below keeps one for the game and one for the server, so the two share
// no files.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "rillmark-scores-XXXXXX").string();
    // mkdtemp overwrites the six X's in place and returns the same pointer, so it needs t's own
    // writable buffer.
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    fs::remove_all(path, ec);
  }
};

// Pumps from this thread until the request is done or 2500 rounds of 2 ms, at least 5 seconds,
// have passed. True means finished, not successful: a refused or failed request is done too, so
// callers go on to read error() and status().
bool finish(const std::shared_ptr<HttpRequest>& r) {
  for (int i = 0; i < 2500 && !r->isDone(); ++i) {
    HttpRequest::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return r->isDone();
}

// ---- POST

class Echo {
 public:
  // A request to one of the four POST routes is recorded before it is answered, so a test can
  // check both what came back and what was sent. Requests without a route leave no record.
  Echo() {
    server_.Post("/echo", [this](const httplib::Request& q, httplib::Response& res) {
      note(q);
      res.status = 201;
      res.set_content("{\"got\":" + json::jsonQuote(q.body) + "}", "application/json");
    });
    // A 307 asks the client to repeat the same method and body at the new address, so a client
    // that followed it would leave a second record under /elsewhere.
    server_.Post("/moved", [this](const httplib::Request& q, httplib::Response& res) {
      note(q);
      res.status = 307;
      res.set_header("Location", "/elsewhere");
    });
    server_.Post("/elsewhere", [this](const httplib::Request& q, httplib::Response&) { note(q); });
    server_.Post("/big", [this](const httplib::Request& q, httplib::Response& res) {
      note(q);
      res.set_content(std::string(4000, 'x'), "text/plain");
    });
    server_.set_keep_alive_max_count(1);  // stops at once, no connection held open
    // The port is bound before the thread starts, so port_ has its final value before url() can be
    // called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before it listens would be lost.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Echo() {
    // stop() makes listen_after_bind() return, which lets the join below finish. A std::thread
    // still joinable when destroyed would end the program.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Hands out a copy made under the lock, because handlers on the server's threads may still be
  // adding to the list.
  std::vector<httplib::Request> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  void note(const httplib::Request& q) {
    std::lock_guard lock(mutex_);
    asked_.push_back(q);
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<httplib::Request> asked_;
};

TEST(HttpPost, SendsItsBodyAndHeadersAndReadsTheAnswer) {
  Echo echo;
  // The quotes and the ampersand would show any escaping or form encoding of the body in the
  // comparisons below.
  const std::string body = "{\"date\":\"2027-01-02\",\"note\":\"a & b\"}";
  auto r = HttpRequest::post(echo.url("/echo"), body, {"Authorization: Bearer abc123", "Content-Type: application/json"});
  ASSERT_TRUE(finish(r));
  EXPECT_EQ(r->error(), "");
  // The route sets 201 and not the usual 200, so this shows the status comes from the answer.
  EXPECT_EQ(r->status(), 201);
  EXPECT_EQ(r->text(), "{\"got\":" + json::jsonQuote(body) + "}");
  const auto asked = echo.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].body, body);
  EXPECT_EQ(asked[0].get_header_value("Authorization"), "Bearer abc123");
  EXPECT_EQ(asked[0].get_header_value("Content-Type"), "application/json");
}

TEST(HttpPost, RefusesBadAddressesAndHeadersBeforeSendingAnything) {
  Echo echo;
  // The first three addresses have another scheme or no host. The last three have a good address
  // but a header with a line break, which would begin another header line, or one without a colon.
  struct Case {
    std::string url;
    std::vector<std::string> headers;
  } cases[] = {
      {"file:///etc/passwd", {}},
      {"ftp://127.0.0.1/x", {}},
      {"http:///echo", {}},
      {echo.url("/echo"), {"Authorization: Bearer a\r\nX-Other: b"}},
      {echo.url("/echo"), {"Authorization: Bearer a\nX: b"}},
      {echo.url("/echo"), {"no colon here"}},
  };
  for (const Case& c : cases) {
    auto r = HttpRequest::post(c.url, "{}", c.headers);
    ASSERT_TRUE(finish(r)) << c.url;
    EXPECT_NE(r->error(), "") << c.url;
  }
  // Three of the cases point at this running server, so an empty record means they were stopped
  // before sending and did not merely fail to connect.
  EXPECT_TRUE(echo.asked().empty());
}

TEST(HttpPost, FollowsNoRedirectAndKeepsTheSizeCap) {
  Echo echo;
  auto moved = HttpRequest::post(echo.url("/moved"), "{}", {"Authorization: Bearer secret"});
  ASSERT_TRUE(finish(moved));
  EXPECT_EQ(moved->status(), 307);
  // The route answers with 4000 bytes against a cap of 1000, the number that the error text names.
  auto big = HttpRequest::post(echo.url("/big"), "{}", {}, HttpRequest::Limits{5000, 20000, 1000});
  ASSERT_TRUE(finish(big));
  EXPECT_EQ(big->error(), "answer larger than 1000 bytes");
  EXPECT_EQ(big->text(), "");
  std::vector<std::string> paths;
  for (const auto& q : echo.asked()) paths.push_back(q.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/moved", "/big"}));  // the token never went elsewhere
}

TEST(HttpPost, AClosedPortIsAnErrorAndTheGetPathStillWorks) {
  Echo echo;
  auto down = HttpRequest::post("http://127.0.0.1:9/v1/daily", "{}", {});
  ASSERT_TRUE(finish(down));
  EXPECT_NE(down->error(), "");
  auto get = HttpRequest::get(echo.url("/echo"));  // no GET route: 404
  ASSERT_TRUE(finish(get));
  // For this GET a failure status becomes an error, worded as the answer's status line.
  EXPECT_EQ(get->error(), "HTTP/1.1 404");
}

// ---- The real server

// The day's level as the game makes it, and its solution as a play body.
struct Daily {
  std::string date = recentMonday();
  BoardModel model;
  std::vector<int> cells;  // the solution's taps, one a second
  std::string body;
  // The day's level is started just long enough to copy its document into the model, then stopped
  // again. A fixture that wants to play it has to start it anew.
  Daily() {
    EXPECT_TRUE(generated::startDaily(date));
    model = BoardModel::fromDocument(*generated::current().document);
    generated::stop();
    const SearchResult r = solve(model);
    EXPECT_TRUE(r.solvable);
    // best holds a number of taps per cell, flattened here in cell order: 2 taps on cell 4 and 1
    // on cell 7 become 4, 4, 7.
    for (int cell = 0; cell < kCellCount; ++cell)
      for (int k = 0; k < r.best[size_t(cell)]; ++k) cells.push_back(cell);
    body = play(cells.size());
  }
  // The first `taps` taps of the solution as a play.
  std::string play(size_t taps) const {
    // Tap i comes at 500 + 1000 * i milliseconds and the play ends at 1000 * taps + 500, after its
    // last tap. Two taps on cells 4 and 7 give [[4,1,500],[7,1,1500]] with time 2500. taps must
    // not exceed cells.size(), since the index is not checked.
    std::string log = "[";
    for (size_t i = 0; i < taps; ++i)
      log += (i ? ",[" : "[") + std::to_string(cells[i]) + ",1," + std::to_string(500 + 1000 * i) + "]";
    return "{\"date\":\"" + date + "\",\"taps\":" + std::to_string(taps) +
           ",\"time\":" + std::to_string(1000 * taps + 500) + ",\"log\":" + log + "],\"quick\":false}";
  }
};

class Scores : public ::testing::Test {
 protected:
  // The data path, the prefs and the deployment settings are shared by the whole process, so they
  // are set here and undone in TearDown; otherwise a token or a service address would carry over
  // into the next test.
  void SetUp() override {
    files::setPersistentDataPath((game.path / "data").string());
    Prefs::deleteAll();
  }
  void TearDown() override {
    Deployment::reset();
    files::setPersistentDataPath("");
    Prefs::deleteAll();
  }
  void pointAt(const std::string& base) { Deployment::load("", {"service_base=" + base}); }
  // Registers a name on the service and keeps its token as the game does.
  void registerName(const std::string& name) {
    bool ok = false;
    const int id = ServerComunication::onSetUserName.add([&] { ok = true; });
    // The task needs an object to run on and frames to move it forward, so a short-lived engine
    // serves for the one request. The token it leaves behind is what the queue sends with later.
    Engine engine;
    GameObject* o = engine.createObject("holder");
    auto* holder = o->addComponent<Holder>();
    holder->startTask(ServerComunication::setUserName(name));
    for (int i = 0; i < 2500 && !ok; ++i) {
      engine.frame(1 / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The handler refers to the local ok, so it has to go before this function returns, and the
    // assertion below returns on failure. That assertion ends this helper, not the test that
    // called it.
    ServerComunication::onSetUserName.remove(id);
    ASSERT_TRUE(ok);
  }
  // Ticks with a clock that runs `step` seconds a tick, until the queue is empty.
  bool drain(scores::ScoreQueue& q, double& now, double step = 0.01, int ticks = 3000) {
    // Waits for the running request as well as for an empty queue. now is a reference, so a later
    // drain goes on from the same time.
    for (int i = 0; i < ticks && (q.size() > 0 || q.sending()); ++i) {
      // The queue takes its time from this argument, so long retry waits pass in a few ticks while
      // the real sleep gives the server time to answer.
      q.tick(now += step);
      HttpRequest::pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return q.size() == 0;
  }
  std::string board(const std::string& base, const std::string& date) {
    // base must end in a slash, because the route is appended to it directly.
    auto r = HttpRequest::get(base + "v1/daily/board?date=" + date);
    EXPECT_TRUE(finish(r));
    return r->text();
  }
  struct Holder : Behaviour<Holder> {};
  // These outlive the locals of a test body, so a ServerProcess is destroyed before its folder is
  // removed.
  TempDir game, serverData;
  fs::path queueDir() const { return game.path / "data" / "scores"; }
};

TEST_F(Scores, AQueuedDailyReachesTheBoardAndTheTokenStaysOutOfTheLog) {
  ServerProcess server(serverData.path, freePort());
  pointAt(server.base());
  log::LogCapture cap;
  registerName("Queue Ann");
  const std::string token = scores::storedToken();
  ASSERT_EQ(token.size(), 64u);
  // The answer did reach the log, so the missing token below is not just a sign that nothing was
  // logged.
  EXPECT_TRUE(cap.contains("setUserName {\"result\":\"SUCCESS\""));
  EXPECT_FALSE(cap.contains(token));

  Daily day;
  scores::ScoreQueue q(queueDir().string());
  ASSERT_TRUE(q.add("v1/daily", day.body));
  EXPECT_EQ(std::distance(fs::directory_iterator(queueDir()), fs::directory_iterator()), 1);  // on disk first
  double now = 0;
  ASSERT_TRUE(drain(q, now));
  // A delivered play leaves the disk as well as memory, so a restart would not send it again.
  EXPECT_TRUE(fs::is_empty(queueDir()));
  EXPECT_NE(board(server.base(), day.date).find("\"name\":\"Queue Ann\""), std::string::npos);
}

TEST_F(Scores, PlaysWaitForAServiceThatIsDownAndSurviveAKilledGame) {
  // The port is picked before a server exists, so the same address can be down first and up later.
  const int port = freePort();
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  pointAt(base);
  // Without a stored token the queue does not send at all, and the failures below could not
  // happen.
  ASSERT_TRUE(scores::storeToken("Nobody", std::string(64, 'a')));
  Daily day;
  double now = 0;
  {
    scores::ScoreQueue q(queueDir().string());
    ASSERT_TRUE(q.add("v1/daily", day.body));
    // Each failure waits longer; nothing is sent meanwhile, nothing is lost.
    double lastWait = 0;
    for (int failure = 0; failure < 4; ++failure) {
      q.tick(now);
      ASSERT_TRUE(q.sending());
      for (int i = 0; i < 2500 && q.sending(); ++i) {
        HttpRequest::pump();
        // The clock stands still while the request fails, so the wait measured below counts from
        // that moment.
        q.tick(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const double wait = q.retryAt() - now;
      EXPECT_GT(wait, lastWait);
      lastWait = wait;
      // A millisecond before retryAt nothing may go out; at retryAt itself, where the next round
      // begins, the send is due.
      q.tick(q.retryAt() - 0.001);
      EXPECT_FALSE(q.sending());
      now = q.retryAt();
    }
    EXPECT_EQ(q.size(), 1u);
  }  // the game is gone with its queue in memory

  ServerProcess server(serverData.path, port);
  registerName("Late Bea");
  // A new queue on the same folder finds the play again from its file alone.
  scores::ScoreQueue again(queueDir().string());
  EXPECT_EQ(again.size(), 1u);
  ASSERT_TRUE(drain(again, now, 1.0));
  // The play was queued while another name was stored, so the name on the board shows that the
  // token is taken when sending, not when queueing.
  EXPECT_NE(board(base, day.date).find("\"name\":\"Late Bea\""), std::string::npos);
}

TEST_F(Scores, ARefusedPlayIsDroppedAndAPlayWithoutATokenWaits) {
  ServerProcess server(serverData.path, freePort());
  pointAt(server.base());
  Daily day;
  scores::ScoreQueue q(queueDir().string());
  double now = 0;
  ASSERT_TRUE(q.add("v1/daily", day.body));
  // Fifty ticks of 10 seconds cover 500 seconds, so it is the absent token that holds the play
  // back and not a retry wait.
  for (int i = 0; i < 50; ++i) q.tick(now += 10);
  EXPECT_FALSE(q.sending());  // no name on the service yet
  EXPECT_EQ(q.size(), 1u);

  registerName("Forger Cy");
  // One tap short of the solution: the service can prove it is no finish.
  ASSERT_TRUE(q.add("v1/daily", day.play(day.cells.size() - 1)));
  // An empty queue does not tell a stored play from a refused one, so the board is read
  // afterwards.
  ASSERT_TRUE(drain(q, now));  // both final: one stored, one refused
  const std::string top = board(server.base(), day.date);
  EXPECT_NE(top.find("\"name\":\"Forger Cy\""), std::string::npos);
  EXPECT_NE(top.find("\"finishers\":1"), std::string::npos);
}

TEST_F(Scores, TheQueueKeepsTheNewestPlaysUpToItsBound) {
  scores::ScoreQueue q(queueDir().string());
  // Nothing is ticked here, so entries leave only through the bound. Entry i goes to file i + 1,
  // so six adds too many push out files 1 to 6, and the oldest one left is file 7 with depth 6.
  for (size_t i = 0; i < scores::ScoreQueue::kMaxEntries + 6; ++i)
    ASSERT_TRUE(q.add("v1/endless", "{\"run\":1,\"depth\":" + std::to_string(i) + "}"));
  EXPECT_EQ(q.size(), scores::ScoreQueue::kMaxEntries);
  scores::ScoreQueue reread(queueDir().string());
  EXPECT_EQ(reread.size(), scores::ScoreQueue::kMaxEntries);
  EXPECT_FALSE(fs::exists(queueDir() / "0000000006.json"));
  const auto oldest = files::readAll((queueDir() / "0000000007.json").string());
  ASSERT_TRUE(oldest);
  // The closing brace in the search keeps depth 6 from matching 60 or 61.
  EXPECT_NE(oldest->find("\"depth\":6}"), std::string::npos);
}

// ---- The game's own log

class PlayedDaily : public Scores {
 protected:
  // The Daily member was built with the fixture and stopped the level again, so it is started once
  // more here, after the base class has set the data path.
  void SetUp() override {
    Scores::SetUp();
    ASSERT_TRUE(generated::startDaily(day.date));
  }
  void TearDown() override {
    generated::stop();
    Scores::TearDown();
  }
  // The solution's taps after a turn back and its undo on a cell it does not need.
  void play(BoardHarness& h) {
    // Looks for a visible, turnable cell with a period above 1 that the solution never taps.
    // Turning it back and undoing that leaves the board as it was, so the solution still fits.
    int spare = -1;
    for (int c = 0; c < kCellCount && spare < 0; ++c) {
      const ModelCell& m = day.model.cells[size_t(c)];
      if (!m.hidden && m.turnable && m.period > 1 && std::count(day.cells.begin(), day.cells.end(), c) == 0) spare = c;
    }
    ASSERT_GE(spare, 0);
    h.soil(spare)->rotateBack();
    // Lets the turn land before it is undone, and the undo before the solution begins.
    h.run(1.05);
    ASSERT_TRUE(h.game().undoTurn());
    h.run(1.05);
    for (int cell : day.cells) h.tap(cell);
    h.run(0.5);
    ASSERT_TRUE(GameScript::isComplete);
  }
  // The first queued play, read and replayed as the service does.
  void expectTheServiceAcceptsTheQueuedPlay() {
    const auto text = files::readAll((queueDir() / "0000000001.json").string());
    ASSERT_TRUE(text);
    const auto doc = json::parse(*text);
    ASSERT_TRUE(doc && doc->member("body"));
    std::string why;
    const auto p = server::readPlay(*doc->member("body"), &why);
    ASSERT_TRUE(p) << why;
    // verifyPlay returns nothing when it accepts a play, so nullopt is the good result; the play's
    // text is printed otherwise.
    EXPECT_EQ(server::verifyPlay(day.model, *p), std::nullopt) << *text;
  }
  Daily day;
  Engine engine;
};

TEST_F(PlayedDaily, TheGameLogsWhatTheServiceReplays) {
  // A finished daily is queued only when a service is configured. Nothing listens at this address,
  // so the play stays in the queue to be read.
  pointAt("http://127.0.0.1:9/");
  BoardHarness h(engine);
  h.build(generated::kGeneratedLevel);
  play(h);
  scores::ScoreQueue q(queueDir().string());
  ASSERT_EQ(q.size(), 1u);
  const auto text = files::readAll((queueDir() / "0000000001.json").string());
  ASSERT_TRUE(text);
  const auto doc = json::parse(*text);
  ASSERT_TRUE(doc && doc->member("body"));
  EXPECT_EQ(doc->member("route")->text(), "v1/daily");
  const json::Value& body = *doc->member("body");
  EXPECT_EQ(body.member("date")->text(), day.date);
  std::string why;
  const auto p = server::readPlay(body, &why);
  ASSERT_TRUE(p) << why;
  EXPECT_EQ(p->taps, h.game().records.taps);  // the count the player saw, the undo and the turn back in it
  // The turn back is logged as -1 and its undo as an ordinary forward turn, 1.
  EXPECT_EQ(p->log[0].direction, -1);
  EXPECT_EQ(p->log[1].direction, 1);
  EXPECT_EQ(server::verifyPlay(day.model, *p), std::nullopt) << *text;
}

TEST_F(PlayedDaily, APlayLeftInTheMiddleKeepsItsLogWhenItGoesOn) {
  pointAt("http://127.0.0.1:9/");
  BoardHarness h(engine);
  h.setup = [](GameScript& g) { g.keepsPlayInProgress = true; };
  h.build(generated::kGeneratedLevel);
  // With two taps or more, both halves hold at least one: 3 taps split into 1 before the break and
  // 2 after it.
  ASSERT_GE(day.cells.size(), 2u);
  const size_t half = day.cells.size() / 2;
  for (size_t i = 0; i < half; ++i) h.tap(day.cells[i]);
  h.build(generated::kGeneratedLevel);  // the game left and came back
  // The rebuilt game must start with the earlier taps in its log, or the queued play would hold
  // only the second half.
  ASSERT_EQ(h.game().tapLog.size(), half);
  for (size_t i = half; i < day.cells.size(); ++i) h.tap(day.cells[i]);
  h.run(0.5);
  ASSERT_TRUE(GameScript::isComplete);
  expectTheServiceAcceptsTheQueuedPlay();
}

TEST_F(PlayedDaily, ATurnThatLandsDuringAPauseLetsItsTileBeTappedRightAfter) {
  pointAt("http://127.0.0.1:9/");
  BoardHarness h(engine);
  h.build(generated::kGeneratedLevel);
  ASSERT_FALSE(day.cells.empty());
  // The first cell of the solution is turned back and then forward, which cancels out, so the full
  // solution is still needed.
  const int cell = day.cells.front();
  // The turn runs on through the pause; the play clock does not.
  h.soil(cell)->rotateBack();
  h.game().pauseGame();
  h.run(1.05);
  h.game().resumeGame();
  // No time is run between resuming and this turn, so on the play clock the two turns lie close
  // together although the first has landed. The replay must accept that spacing.
  h.soil(cell)->rotate();
  h.run(1.05);
  for (int c : day.cells) h.tap(c);
  h.run(0.5);
  ASSERT_TRUE(GameScript::isComplete);
  expectTheServiceAcceptsTheQueuedPlay();
}

TEST_F(PlayedDaily, WithoutAConfiguredServiceNothingIsQueued) {
  BoardHarness h(engine);
  h.build(generated::kGeneratedLevel);
  play(h);
  // The folder itself is missing, so no queue file was written at any point of the play.
  EXPECT_FALSE(fs::exists(queueDir()));
  EXPECT_FALSE(fs::exists(game.path / "data" / "player.json"));
}

}  // namespace
