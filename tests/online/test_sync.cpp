// Level catalogue sync and the web service client against a real HTTP server on
// 127.0.0.1, started by each test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "core/board_harness.h"
#include "rules/level_check.h"
#include "core/map_handler.h"
#include "online/deployment.h"
#include "online/server_comunication.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "screens/level_script.h"
#include "sync/server_level.h"

using namespace rillmark;
namespace fs = std::filesystem;

namespace {

// A whole level document: a source and 34 empty cells.
const std::string kGoodLevel = [] {
  std::string s = R"({"soilList": [{"soilID": 1, "rotation": 3, "hasWater": true, "purifierID": 0, "polutionID": 0})";
  for (int i = 1; i < 35; ++i) s += R"(, {"soilID": 0, "rotation": 0})";
  return s + "]}";
}();

// A small service: answers by path, records what it was asked.
class Service {
 public:
  Service() {
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      const std::string key = req.path + (req.params.count("method") ? "?" + req.get_param_value("method") : "");
      asked_.push_back(key);
      params_.push_back(req.params);
      if (auto to = redirects_.find(key); to != redirects_.end()) {
        res.set_redirect(to->second);
        return;
      }
      auto it = routes_.find(key);
      if (it == routes_.end()) {
        res.status = 404;
        return;
      }
      const std::string body = it->second;
      lock.unlock();  // the test may look at what was asked meanwhile
      if (delayMs_ > 0 && req.path.rfind("/files/", 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
      res.set_content(body, "application/json");
    });
    server_.Post(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      asked_.push_back("POST " + req.path);
      posted_ = {req.get_header_value("Authorization"), req.get_header_value("User-Agent"), req.has_header("Expect"),
                 req.body.size()};
      if (auto to = redirects_.find(req.path); to != redirects_.end()) {
        res.set_redirect(to->second);
        return;
      }
      res.set_content("got " + std::to_string(req.body.size()), "text/plain");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    Deployment::serviceBase = base();
  }
  ~Service() {
    server_.stop();
    thread_.join();
    Deployment::reset();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void route(const std::string& key, std::string body) {
    std::lock_guard lock(mutex_);
    routes_[key] = std::move(body);
  }
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  httplib::Params lastParams() {
    std::lock_guard lock(mutex_);
    return params_.empty() ? httplib::Params{} : params_.back();
  }
  void delayFiles(int ms) { delayMs_ = ms; }
  void redirect(const std::string& path, std::string to) {
    std::lock_guard lock(mutex_);
    redirects_[path] = std::move(to);
  }
  struct Posted {
    std::string authorization, userAgent;
    bool expect = false;
    size_t bytes = 0;
  };
  Posted lastPost() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  // An entry of the level list; `link` is written with escaped slashes.
  std::string entry(const std::string& level, const std::string& version, const std::string& file) const {
    std::string link = base() + "files/" + file;
    std::string escaped;
    for (char c : link) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    return "{\"level\":\"" + level + "\",\"version\":\"" + version + "\",\"link\":\"" + escaped + "\"}";
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> routes_, redirects_;
  Posted posted_;
  std::vector<std::string> asked_;
  std::vector<httplib::Params> params_;
  std::atomic<int> delayMs_{0};
};

class Holder : public Behaviour<Holder> {};

class Sync : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rillmark-sync-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    files::setPersistentDataPath(dir.string());
    Prefs::deleteAll();
    LevelScript::sectionID = 1;
    LevelScript::checkLevelOnlineTime = 0;
    owner = engine.createObject("screen")->addComponent<Holder>();
  }
  void TearDown() override {
    HttpRequest::holdHelper(false);
    HttpRequest::setHelperIdleMs(HttpRequest::kHelperIdleMs);
    files::setPersistentDataPath("");
    fs::remove_all(dir);
  }
  // Frames with real time passing, until the condition holds (or 5 s).
  bool runUntil(const std::function<bool()>& cond) {
    for (int i = 0; i < 2500 && !cond(); ++i) {
      engine.frame(1 / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
  }
  void check(levelsync::Flavour f = levelsync::kPlayScreen) {
    owner->startTask(levelsync::check(f, LevelScript::sectionID, list, [this, f](const ServerLevel& item) {
      owner->startTask(levelsync::download(f, item, levelFileProblem));
    }, [] { ++LevelScript::checkLevelOnlineTime; }));
  }
  bool settled(int checks) {
    return LevelScript::checkLevelOnlineTime == checks && owner->runningTasks() == 0;
  }
  std::string stored(const std::string& name) { return files::readAll((dir / name).string()).value_or("(none)"); }

  fs::path dir;
  Engine engine;
  Holder* owner = nullptr;
  std::vector<ServerLevel> list;
};

TEST_F(Sync, FirstRunDownloadsChangedEntriesByPositionWithPlainSlashes) {
  Service svc;
  svc.route("/zavriservices?getRillmarkMap",
            "{\"other\": 1, \"server_level\": [" + svc.entry("1", "2", "a.txt") + "," + svc.entry("2", "1", "b.txt") +
                "," + svc.entry("7", "5", "c.txt") + ",{\"level\":\"4\",\"version\":\"3\"}]}");
  svc.route("/files/a.txt", kGoodLevel);
  svc.route("/files/c.txt", kGoodLevel);
  check();
  ASSERT_TRUE(runUntil([&] { return settled(1); }));
  EXPECT_EQ(stored("lv1_1.txt"), kGoodLevel);
  EXPECT_EQ(Prefs::getString("ver_level1_0", "1"), "2");
  EXPECT_EQ(stored("lv1_2.txt"), "(none)");  // version "1": up to date
  EXPECT_EQ(stored("lv1_3.txt"), kGoodLevel);  // position 2, whatever "level" says
  EXPECT_EQ(Prefs::getString("ver_level1_2", "1"), "5");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].link, svc.base() + "files/a.txt");
  EXPECT_EQ(list[1].level, "7");
  const auto asked = svc.asked();
  EXPECT_EQ(asked.front(), "/zavriservices?getRillmarkMap");
  EXPECT_EQ(svc.lastParams().count("section"), 0u);  // the last ones were file fetches

  // Checked again: nothing differs any more, so nothing is fetched.
  const size_t before = svc.asked().size();
  check();
  ASSERT_TRUE(runUntil([&] { return settled(2); }));
  EXPECT_EQ(svc.asked().size(), before + 1);
}

TEST_F(Sync, FailedOrDamagedDownloadsKeepTheOldFileAndVersion) {
  Service svc;
  ASSERT_TRUE(files::writeAllBytes((dir / "lv1_1.txt").string(), "old"));
  Prefs::setString("ver_level1_0", "4");
  svc.route("/zavriservices?getQuillfenMap",
            "{\"server_level\": [" + svc.entry("1", "5", "broken.txt") + "," + svc.entry("2", "5", "missing.txt") + "]}");
  svc.route("/files/broken.txt", "{\"soilList\": [");
  log::LogCapture cap;
  check(levelsync::kLevelSelect);
  ASSERT_TRUE(runUntil([&] { return settled(1); }));
  EXPECT_EQ(stored("lv1_1.txt"), "old");
  EXPECT_EQ(Prefs::getString("ver_level1_0", "1"), "4");
  EXPECT_EQ(stored("lv1_2.txt"), "(none)");
  EXPECT_EQ(Prefs::getString("ver_level1_1", "1"), "1");
  EXPECT_TRUE(cap.contains("request url " + svc.base() + "zavriservices?method=getQuillfenMap&section=1"));
  EXPECT_TRUE(cap.contains("needUpdateLevel  2"));
  EXPECT_TRUE(cap.contains("not a usable level"));
}

TEST_F(Sync, ADownloadIsJudgedAsTheLevelTableReadsIt) {
  // A byte-order mark and a line break inside a number: the table drops the one
  // and joins the lines, so this is a good level ("rotation" 13).
  std::string text = "\xEF\xBB\xBF" + kGoodLevel;
  const std::string three = "\"rotation\": 3";
  text.replace(text.find(three), three.size(), "\"rotation\": 1\r\n3");
  Service svc;
  svc.route("/zavriservices?getRillmarkMap", "{\"server_level\": [" + svc.entry("1", "2", "a.txt") + "]}");
  svc.route("/files/a.txt", text);
  check();
  ASSERT_TRUE(runUntil([&] { return settled(1); }));
  EXPECT_EQ(stored("lv1_1.txt"), text);  // kept as it came
  EXPECT_EQ(Prefs::getString("ver_level1_0", "1"), "2");
  MapHandler::buildTable();
  EXPECT_EQ(level::cellInt(0, 0, "rotation"), 13);
}

// Sections 2 to 4 ask for their own catalogue and keep their own versions and
// files; a file that cannot be written leaves its version as it was, so the
// next check fetches it again.
TEST_F(Sync, EachSectionChecksItsOwnCatalogueAndAFailedWriteStoresNoVersion) {
  for (int section : {2, 3, 4}) {
    const std::string s = std::to_string(section);
    Service svc;
    svc.route("/zavriservices?getQuillfenMap",
              "{\"server_level\": [" + svc.entry("1", "7", "a.txt") + "," + svc.entry("2", "8", "b.txt") + "]}");
    svc.route("/files/a.txt", kGoodLevel);
    svc.route("/files/b.txt", kGoodLevel);
    // Something in the way of the first file: its write must fail.
    fs::create_directories(dir / ("lv" + s + "_1.txt") / "in-the-way");
    LevelScript::sectionID = section;
    LevelScript::checkLevelOnlineTime = 0;
    log::LogCapture cap;
    check(levelsync::kLevelSelect);
    ASSERT_TRUE(runUntil([&] { return settled(1) && cap.contains("downloaded lv" + s + "_2.txt"); })) << s;
    EXPECT_TRUE(cap.contains("request url " + svc.base() + "zavriservices?method=getQuillfenMap&section=" + s));
    EXPECT_EQ(stored("lv" + s + "_2.txt"), kGoodLevel) << s;
    EXPECT_EQ(Prefs::getString("ver_level" + s + "_1", "1"), "8") << s;
    EXPECT_EQ(Prefs::getString("ver_level" + s + "_0", "1"), "1") << s << ": a version without its file";
    EXPECT_EQ(Prefs::getString("ver_level1_1", "1"), "1") << s << ": another section's version";
    EXPECT_EQ(stored("lv1_2.txt"), "(none)") << s;
    fs::remove_all(dir / ("lv" + s + "_1.txt"));
  }
}

TEST_F(Sync, ServiceDownOrNotJsonStillCountsAsACheck) {
  {
    Service svc;
    svc.route("/zavriservices?getRillmarkMap", "<html>busy</html>");
    check();
    ASSERT_TRUE(runUntil([&] { return settled(1); }));
  }
  Deployment::serviceBase = "http://127.0.0.1:9/";  // nothing listens there
  check();
  ASSERT_TRUE(runUntil([&] { return settled(2); }));
  EXPECT_TRUE(list.empty());
  Deployment::reset();
}

// An address with a space, from the service's list or from a deployment
// setting, is refused before anything is sent: nothing reaches the service.
TEST_F(Sync, AddressesWithASpaceAreRefusedUnsent) {
  Service svc;
  std::string entry = svc.entry("1", "9", "a b.txt");
  svc.route("/zavriservices?getRillmarkMap", "{\"server_level\": [" + entry + "]}");
  svc.route("/files/a b.txt", kGoodLevel);
  log::LogCapture cap;
  check();
  ASSERT_TRUE(runUntil([&] { return settled(1); }));
  for (int i = 0; i < 30; ++i) engine.frame(1 / 60.0f);
  EXPECT_EQ(svc.asked(), (std::vector<std::string>{"/zavriservices?getRillmarkMap"}));
  EXPECT_EQ(stored("lv1_1.txt"), "(none)");

  Deployment::serviceBase = svc.base() + "a b/";
  check();
  ASSERT_TRUE(runUntil([&] { return settled(2); }));
  EXPECT_EQ(svc.asked().size(), 1u) << svc.asked().back();
}

TEST_F(Sync, LeavingTheScreenMidDownloadLeavesTheOldFile) {
  Service svc;
  svc.route("/zavriservices?getRillmarkMap", "{\"server_level\": [" + svc.entry("1", "9", "slow.txt") + "]}");
  svc.route("/files/slow.txt", kGoodLevel);
  svc.delayFiles(300);
  ASSERT_TRUE(files::writeAllBytes((dir / "lv1_1.txt").string(), "old"));
  check();
  ASSERT_TRUE(runUntil([&] { return LevelScript::checkLevelOnlineTime == 1; }));
  engine.destroy(owner->gameObject());  // the screen is left
  for (int i = 0; i < 40; ++i) {
    engine.frame(1 / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(stored("lv1_1.txt"), "old");
  EXPECT_EQ(Prefs::getString("ver_level1_0", "1"), "1");
}

TEST_F(Sync, ThePlayScreenChecksOnlyWhileFewerThanSixChecksFinished) {
  Service svc;
  svc.route("/zavriservices?getRillmarkMap", "{\"server_level\": []}");
  BoardHarness board(engine);
  LevelScript::checkLevelOnlineTime = 5;
  ASSERT_TRUE(board.load(kGoodLevel));
  ASSERT_TRUE(runUntil([&] { return LevelScript::checkLevelOnlineTime == 6; }));
  ASSERT_TRUE(board.load(kGoodLevel));
  for (int i = 0; i < 30; ++i) {
    engine.frame(1 / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(LevelScript::checkLevelOnlineTime, 6);
  EXPECT_EQ(svc.asked().size(), 1u);
}

TEST_F(Sync, TheLevelSelectChecksWhenItStartsUnderTheSameRule) {
  Service svc;
  svc.route("/zavriservices?getQuillfenMap", "{\"server_level\": []}");
  LevelScript::checkLevelOnlineTime = 5;
  engine.createObject("level select")->addComponent<LevelScript>();
  ASSERT_TRUE(runUntil([&] { return LevelScript::checkLevelOnlineTime == 6; }));
  engine.createObject("level select again")->addComponent<LevelScript>();
  for (int i = 0; i < 30; ++i) {
    engine.frame(1 / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(svc.asked(), (std::vector<std::string>{"/zavriservices?getQuillfenMap"}));
}

// A long catalogue is cut to the section's 30 positions, and downloads that
// arrive together still write one file per frame.
TEST_F(Sync, AHugeCatalogueWritesThirtyFilesOneWritePerFrame) {
  Service svc;
  std::string answer = "{\"server_level\": [";
  for (int i = 0; i < 5000; ++i) answer += (i ? "," : "") + svc.entry(std::to_string(i + 1), "v" + std::to_string(i), "a.txt");
  svc.route("/zavriservices?getRillmarkMap", answer + "]}");
  svc.route("/files/a.txt", kGoodLevel);
  Prefs::open((dir / "prefs.json").string());
  log::LogCapture cap;
  check();
  unsigned long mostInOneFrame = 0;
  for (int i = 0; i < 2500 && !settled(1); ++i) {
    const unsigned long before = files::writeCount();
    engine.frame(1 / 60.0f);
    mostInOneFrame = std::max(mostInOneFrame, files::writeCount() - before);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(settled(1));
  EXPECT_EQ(mostInOneFrame, 1u);
  EXPECT_EQ(list.size(), 30u);
  EXPECT_EQ(stored("lv1_30.txt"), kGoodLevel);
  EXPECT_EQ(stored("lv1_31.txt"), "(none)");
  EXPECT_EQ(Prefs::getString("ver_level1_29", "1"), "v29");
  EXPECT_FALSE(Prefs::hasKey("ver_level1_30"));
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  EXPECT_TRUE(cap.contains("lists 5000 entries"));
  Prefs::close();
}

// Links that are not absolute web addresses would let curl guess a scheme and a
// host; each is refused, and its stored file stays.
TEST_F(Sync, OnlyAbsoluteWebLinksAreFetched) {
  Service svc;
  const std::string port = svc.base().substr(std::string("http://127.0.0.1:").size());
  const std::vector<std::string> bad = {
      "2130706433",                                   // a number: curl made it http://127.0.0.1/
      "\"127.0.0.1:" + port + "files/a.txt\"",       // no scheme
      "\"//127.0.0.1:" + port + "files/a.txt\"",     // no scheme either
      "\"http:///files/a.txt\"",                     // no host
      "\"ftp://127.0.0.1:" + port + "files/a.txt\"",
  };
  std::string answer = "{\"server_level\": [";
  for (size_t i = 0; i < bad.size(); ++i) {
    ASSERT_TRUE(files::writeAllBytes((dir / ("lv1_" + std::to_string(i + 1) + ".txt")).string(), "old"));
    answer += "{\"level\":\"1\",\"version\":\"2\",\"link\":" + bad[i] + "},";
  }
  svc.route("/zavriservices?getRillmarkMap", answer + svc.entry("6", "2", "a.txt") + "]}");
  svc.route("/files/a.txt", kGoodLevel);
  log::LogCapture cap;
  check();
  ASSERT_TRUE(runUntil([&] { return settled(1); }));
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(stored("lv1_" + std::to_string(i + 1) + ".txt"), "old") << bad[i];
    EXPECT_EQ(Prefs::getString("ver_level1_" + std::to_string(i), "1"), "1") << bad[i];
  }
  EXPECT_EQ(stored("lv1_6.txt"), kGoodLevel);
  const auto refused = std::count_if(cap.lines().begin(), cap.lines().end(),
                                     [](const std::string& l) { return l.find(" refused: ") != std::string::npos; });
  EXPECT_EQ(refused, long(bad.size())) << ::testing::PrintToString(cap.lines());
  EXPECT_EQ(svc.asked(), (std::vector<std::string>{"/zavriservices?getRillmarkMap", "/files/a.txt"}));
}

TEST_F(Sync, OverlongVersionsFailTheirCheckAndLogLinesStayBounded) {
  Service svc;
  const std::string longest(64, 'a'), tooLong(65, 'b'), huge(400000, 'c');
  svc.route("/zavriservices?getQuillfenMap", "{\"server_level\": [" + svc.entry("1", longest, "a.txt") + "," +
                                                 svc.entry("2", tooLong, "a.txt") + "," + svc.entry("3", huge, "a.txt") +
                                                 "]}");
  svc.route("/files/a.txt", kGoodLevel);
  log::LogCapture cap;
  check(levelsync::kLevelSelect);
  ASSERT_TRUE(runUntil([&] { return settled(1); }));
  EXPECT_EQ(Prefs::getString("ver_level1_0", "1"), longest);
  EXPECT_FALSE(Prefs::hasKey("ver_level1_1"));
  EXPECT_FALSE(Prefs::hasKey("ver_level1_2"));
  EXPECT_EQ(stored("lv1_3.txt"), "(none)");
  EXPECT_TRUE(cap.contains("needUpdateLevel  1"));

  // The game's own version check logs the answer's texts.
  svc.route("/zavriservices?getAppVersion", "{\"id\": \"3\", \"version\": \"" + huge + "\"}");
  owner->startTask(ServerComunication::getGameVersion());
  ASSERT_TRUE(runUntil([&] { return owner->runningTasks() == 0; }));
  ASSERT_TRUE(cap.contains("getGameVersion"));
  for (const auto& line : cap.lines()) EXPECT_LE(line.size(), log::kMaxLine + 40);
}

TEST(WebAddress, OnlyAbsoluteHttpOrHttpsWithAHost) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8765/levels/lv1_1.txt", true}, {"HTTPS://example.org/a?b#c", true},
      {"http://[::1]:80/x", true}, {"http://user@127.0.0.1/x", true},
      {"null", false}, {"123", false}, {"", false}, {"127.0.0.1/x", false}, {"//127.0.0.1/x", false},
      {"http://", false}, {"http:///x", false}, {"http://:80/x", false}, {"http://user@/x", false},
      {"http://[::1/x", false}, {"http:/127.0.0.1/x", false}, {"ftp://127.0.0.1/x", false},
      {"file:///etc/hostname", false}, {"http://127.0.0.1/a b", false}, {"http://127.0.0.1/a\nb", false},
      // Ports and hosts as curl reads them.
      {"http://127.0.0.1:65535/x", true}, {"http://127.0.0.1:/x", true}, {"http://[fe80::1%25eth0]/x", true},
      {"http://127.0.0.1:65536/x", false}, {"http://127.0.0.1:8a/x", false}, {"http://h:+80/x", false},
      {"http://[::1]x/", false}, {"http://[zz]/x", false}, {"http://[1.2.3.4]/x", false}, {"http://a{b}/x", false},
      {"http://a%20b/x", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(isWebAddress(url), ok) << url;
}

TEST_F(Sync, RecordsCleanTheirFields) {
  ServerLevel s("\"http:\\/\\/x\\/a\"", "\"2\"", "\"7\"", "lv1_3.txt", "ver_level1_2");
  EXPECT_EQ(s.Link(), "http://x/a");
  EXPECT_EQ(s.Version(), "2");
  EXPECT_EQ(s.Level(), "7");
  EXPECT_EQ(s.FileName(), "lv1_3.txt");
}

TEST_F(Sync, HttpRefusesOtherSchemesAndOversizedBodies) {
  Service svc;
  svc.route("/big", std::string(2000, 'x'));
  auto big = HttpRequest::get(svc.base() + "big", {1000, 5000, 1000});
  auto file = HttpRequest::get("file:///etc/hostname");
  ASSERT_TRUE(runUntil([&] { return big->isDone() && file->isDone(); }));
  EXPECT_NE(big->error(), "");
  EXPECT_TRUE(big->text().empty());
  EXPECT_NE(file->error(), "");
  auto missing = HttpRequest::get(svc.base() + "nothing-here");
  ASSERT_TRUE(runUntil([&] { return missing->isDone(); }));
  EXPECT_NE(missing->error().find("404"), std::string::npos);
}

// Redirects are followed for a GET, to web addresses only, and never for a
// POST; a POST's body (here larger than the socket to the helper holds at
// once) and headers arrive whole, without a 100-continue round trip.
TEST_F(Sync, RedirectsAndPostsKeepTheirRules) {
  Service svc;
  svc.route("/level", "abc");
  svc.redirect("/moved", svc.base() + "level");
  svc.redirect("/elsewhere", "ftp://127.0.0.1/level");
  const std::string big(3 << 20, 'b');
  auto moved = HttpRequest::get(svc.base() + "moved");
  auto ftp = HttpRequest::get(svc.base() + "elsewhere");
  auto posted = HttpRequest::post(svc.base() + "scores", big, {"Authorization: Bearer t0ken", "Content-Type: text/plain"});
  ASSERT_TRUE(runUntil([&] { return moved->isDone() && ftp->isDone() && posted->isDone(); }));
  const auto post = svc.lastPost();
  auto postMoved = HttpRequest::post(svc.base() + "moved", "x", {});
  ASSERT_TRUE(runUntil([&] { return postMoved->isDone(); }));
  EXPECT_EQ(moved->error(), "");
  EXPECT_EQ(moved->text(), "abc");
  EXPECT_NE(ftp->error().find("Protocol \"ftp\""), std::string::npos) << ftp->error();
  EXPECT_EQ(posted->error(), "");
  EXPECT_EQ(posted->text(), "got " + std::to_string(big.size()));
  EXPECT_EQ(postMoved->status(), 302);
  EXPECT_EQ(post.authorization, "Bearer t0ken");
  EXPECT_EQ(post.userAgent, "Rillmark/1");
  EXPECT_FALSE(post.expect);
  const auto asked = svc.asked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/level"), 1) << "only the GET was sent on";
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "POST /moved"), 1);
}

// Requests run in a helper process, so this one never maps libcurl; one
// aborted before the next frame is never sent; once requests stop, the helper
// is closed and reaped.
TEST_F(Sync, RequestsRunInAHelperThatIsReapedOnceTheyStop) {
  Service svc;
  svc.route("/level", "abc");
  HttpRequest::setHelperIdleMs(0);
  auto dropped = HttpRequest::get(svc.base() + "level");
  auto level = HttpRequest::get(svc.base() + "level");
  auto file = HttpRequest::get("file:///etc/hostname");
  EXPECT_EQ(file->error(), "not an absolute http or https address");
  dropped->abort();
  EXPECT_EQ(dropped->error(), "aborted");
  EXPECT_EQ(HttpRequest::inFlight(), 1);
  const int helper = HttpRequest::helperPid();
  ASSERT_GT(helper, 0);
  ASSERT_TRUE(runUntil([&] { return level->isDone(); }));
  EXPECT_EQ(level->error(), "");
  EXPECT_EQ(level->text(), "abc");
  EXPECT_EQ(svc.asked(), std::vector<std::string>{"/level"}) << "the aborted request was never sent";
  std::ifstream maps("/proc/self/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  ASSERT_NE(mapped.find("libc"), std::string::npos);
  EXPECT_EQ(mapped.find("libcurl"), std::string::npos);
  const fs::path proc = "/proc/" + std::to_string(helper);
  EXPECT_TRUE(runUntil([&] { return !fs::exists(proc); })) << "left running or unreaped";
  EXPECT_EQ(HttpRequest::helperPid(), 0);
}

TEST_F(Sync, AHelperKilledMidRequestFailsItAndTheNextRequestStartsAnother) {
  Service svc;
  svc.route("/files/slow", "late");
  svc.route("/level", "abc");
  svc.delayFiles(1500);
  auto slow = HttpRequest::get(svc.base() + "files/slow");
  const int first = HttpRequest::helperPid();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(runUntil([&] { return !svc.asked().empty(); })) << "the request reached the service";
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  ASSERT_TRUE(runUntil([&] { return slow->isDone(); }));
  EXPECT_NE(slow->error().find("network helper"), std::string::npos) << slow->error();
  auto next = HttpRequest::get(svc.base() + "level");
  ASSERT_TRUE(runUntil([&] { return next->isDone(); }));
  EXPECT_EQ(next->error(), "");
  EXPECT_EQ(next->text(), "abc");
  EXPECT_NE(HttpRequest::helperPid(), first);
  EXPECT_TRUE(runUntil([&] { return !fs::exists("/proc/" + std::to_string(first)); })) << "the killed one is reaped";
}

// Held (for a first frame), a request waits unsent and starts no helper;
// released, it goes out at the next pump.
TEST_F(Sync, AHeldRequestStartsNoHelperUntilReleased) {
  Service svc;
  svc.route("/level", "abc");
  HttpRequest::setHelperIdleMs(0);  // one left by an earlier test goes first
  ASSERT_TRUE(runUntil([] { return HttpRequest::helperPid() == 0; }));
  HttpRequest::setHelperIdleMs(HttpRequest::kHelperIdleMs);
  HttpRequest::holdHelper(true);
  auto level = HttpRequest::get(svc.base() + "level");
  for (int i = 0; i < 20; ++i) {
    HttpRequest::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(HttpRequest::helperPid(), 0);
  EXPECT_FALSE(level->isDone());
  EXPECT_EQ(HttpRequest::inFlight(), 1) << "a held request still counts as on its way";
  EXPECT_TRUE(svc.asked().empty());
  HttpRequest::holdHelper(false);
  ASSERT_TRUE(runUntil([&] { return level->isDone(); }));
  EXPECT_GT(HttpRequest::helperPid(), 0);
  EXPECT_EQ(level->text(), "abc");
}

class Client : public Sync {};

TEST_F(Client, RequestsRaiseTheirEventsAndEncodeValues) {
  Service svc;
  int newVersion = 0, named = 0, nameFailed = 0, scored = 0;
  const int a = ServerComunication::onNewVersion.add([&] { ++newVersion; });
  const int b = ServerComunication::onSetUserName.add([&] { ++named; });
  const int c = ServerComunication::onSetUserNameFailed.add([&] { ++nameFailed; });
  const int d = ServerComunication::onSetHighscore.add([&] { ++scored; });
  auto run = [&](Task t) {
    owner->startTask(std::move(t));
    ASSERT_TRUE(runUntil([&] { return owner->runningTasks() == 0; }));
  };
  svc.route("/zavriservices?getAppVersion", "{\"id\": \"3\", \"version\": \"1.0.0\"}");
  run(ServerComunication::getGameVersion());
  EXPECT_EQ(newVersion, 0);
  svc.route("/zavriservices?getAppVersion", "{\"id\": \"3\", \"version\": \"1.1.0\"}");
  run(ServerComunication::getGameVersion());
  EXPECT_EQ(newVersion, 1);

  svc.route("/zavriservices?setUserName", "{\"result\": \"SUCCESS\"}");
  run(ServerComunication::setUserName("Ann & Bo =1"));
  EXPECT_EQ(svc.lastParams().find("username")->second, "Ann & Bo =1");  // one value
  EXPECT_EQ(svc.lastParams().count("Bo"), 0u);
  svc.route("/zavriservices?setUserName", "{\"result\": \"TAKEN\"}");
  run(ServerComunication::setUserName("Ann"));
  EXPECT_EQ(std::make_pair(named, nameFailed), std::make_pair(1, 1));

  svc.route("/zavriservices?setHighScore", "{\"result\": \"FAILED\"}");
  run(ServerComunication::setHighScore("Ann", "10"));
  EXPECT_EQ(scored, 0);
  svc.route("/zavriservices?setHighScore", "{\"result\": \"OK: SUCCESS\"}");
  run(ServerComunication::setHighScore("Ann", "10"));
  EXPECT_EQ(scored, 1);
  EXPECT_EQ(svc.lastParams().find("score")->second, "10");

  Deployment::serviceBase = "http://127.0.0.1:9/";  // down: no event at all
  run(ServerComunication::setUserName("Ann"));
  EXPECT_EQ(nameFailed, 1);
  ServerComunication::onNewVersion.remove(a);
  ServerComunication::onSetUserName.remove(b);
  ServerComunication::onSetUserNameFailed.remove(c);
  ServerComunication::onSetHighscore.remove(d);
}

// Only an answer that names a version different from the game's is news; an
// answer that is not JSON, or names no version, says nothing.
TEST_F(Client, OnlyAnAnswerWithAnotherVersionRaisesTheNewVersionEvent) {
  Service svc;
  int raised = 0;
  const int handler = ServerComunication::onNewVersion.add([&] { ++raised; });
  const std::pair<const char*, int> answers[] = {
      {"<html>busy</html>", 0}, {"", 0}, {"{\"id\": \"3\"}", 0}, {"[\"version\", \"9.9\"]", 0},
      {"{\"version\": ", 0},  {"{\"id\": \"3\", \"version\": \"9.9.9\"}", 1}};
  for (const auto& [answer, events] : answers) {
    raised = 0;
    svc.route("/zavriservices?getAppVersion", answer);
    owner->startTask(ServerComunication::getGameVersion());
    ASSERT_TRUE(runUntil([&] { return owner->runningTasks() == 0; }));
    EXPECT_EQ(raised, events) << answer;
  }
  ServerComunication::onNewVersion.remove(handler);
}

TEST(Conversions, RepairAndFlattenText) {
  // Two characters 195 and 169, as UTF-8: the bytes of U+00E9 taken one per character.
  EXPECT_EQ(ServerComunication::DecodeFromUtf8("\xC3\x83\xC2\xA9"), "\xC3\xA9");
  EXPECT_EQ(ServerComunication::UTF8toASCII("caf\xC3\xA9"), "caf?");
  EXPECT_EQ(escapeQueryValue("a-b.c_d~e"), "a-b.c_d~e");
  EXPECT_EQ(escapeQueryValue("Ann & Bo"), "Ann%20%26%20Bo");
  EXPECT_EQ(escapeQueryValue("\xc3\xa9/?=#"), "%C3%A9%2F%3F%3D%23");
}

}  // namespace
