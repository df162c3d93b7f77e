// The built game and the local level service, as a designer would use them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

#include "platform/http.h"
#include "platform/json.h"
#include "tests/app/game_run.h"

namespace fs = std::filesystem;
using rillmark::testing::slurp;

namespace {

// One tap on cell 12 joins the source at 7 to the sprout at 17.
std::string oneTapLevel() {
  std::string s = "{\"soilList\": [";
  for (int i = 0; i < 35; ++i) {
    std::string cell = "{\"soilID\": 0, \"rotation\": 0}";
    if (i == 7) cell = R"({"soilID": 1, "rotation": 3, "hasWater": true, "purifierID": 0, "polutionID": 0})";
    if (i == 12) cell = R"({"soilID": 5, "rotation": 2, "purifierID": 0, "polutionID": 0})";
    if (i == 17) cell = R"({"soilID": 1, "rotation": 0, "isEnd": true, "purifierID": 0, "polutionID": 0})";
    s += (i ? ", " : "") + cell;
  }
  return s + "]}";
}

// The service on a free loopback port; it prints where it listens.
struct LevelService {
  LevelService(const fs::path& folder, const fs::path& out, const fs::path& web = {}) {
    pid = fork();
    if (pid == 0) {
      std::freopen(out.c_str(), "w", stdout);
      if (web.empty())
        execl(RILLMARK_LEVEL_SERVICE, "rillmark-level-service", "--dir", folder.c_str(), "--port", "0",
              static_cast<char*>(nullptr));
      else
        execl(RILLMARK_LEVEL_SERVICE, "rillmark-level-service", "--dir", folder.c_str(), "--port", "0", "--web",
              web.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; pid > 0 && i < 200 && base.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::string text = slurp(out);
      if (auto at = text.find("http://"); at != std::string::npos && text.find('\n', at) != std::string::npos)
        base = text.substr(at, text.find('\n', at) - at);
    }
  }
  ~LevelService() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  std::string base;
};

// A game's data folder and a service's folder with the one-tap level
// published as level 1; removed whatever the test's outcome.
struct Published {
  fs::path root;
  explicit Published(const std::string& name)
      : root(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root / "levels");
    fs::create_directories(root / "data");
    std::ofstream(root / "levels" / "lv1_1.txt") << oneTapLevel();
  }
  ~Published() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

TEST(LevelService, TheGamePicksUpAPublishedLevelAtItsNextStart) {
  const Published folder("rillmark-publish");
  const fs::path& root = folder.root;

  LevelService service(root / "levels", root / "service.txt");
  const std::string base = service.base;
  ASSERT_FALSE(base.empty()) << slurp(root / "service.txt");

  auto game = [&](const std::string& script) {
    std::ofstream(root / "run.txt") << script;
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " RILLMARK_BINARY " --data-dir " +
                            (root / "data").string() + " --scene PlayScene --set service_base=" + base +
                            " --script " + (root / "run.txt").string() + " > " + (root / "game.txt").string() +
                            " 2>&1";
    return std::system(cmd.c_str());
  };
  // First start: the check finds the published level and downloads it, while
  // the board on screen is still the built-in one. Scripted frames are not
  // paced, so game time runs ahead of the real download: give it many frames.
  ASSERT_EQ(game("wait 600\n"), 0) << slurp(root / "game.txt");
  EXPECT_EQ(slurp(root / "data" / "lv1_1.txt"), oneTapLevel());
  EXPECT_NE(slurp(root / "data" / "prefs.json").find("\"ver_level1_0\""), std::string::npos);
  EXPECT_EQ(slurp(root / "data" / "prefs.json").find("\"level1_1\""), std::string::npos);
  // Next start: the table prefers the downloaded file, and one tap wins it.
  ASSERT_EQ(game("wait 1\nclick 270 381\nwait 1.5\n"), 0);
  EXPECT_NE(slurp(root / "data" / "prefs.json").find("\"level1_1\""), std::string::npos) << slurp(root / "game.txt");
}

// libcurl and its TLS libraries are megabytes: the game never loads them, a
// run that asks nothing of the network starts no helper, and the helper the
// first request starts does.
TEST(LevelService, TheGameNeverLoadsTheNetworkLibraryItsHelperDoes) {
  const Published folder("rillmark-curl");
  const fs::path& root = folder.root;
  std::ofstream(root / "data" / "prefs.json") << "{\"intro\": {\"i\": 1}}\n";
  LevelService service(root / "levels", root / "service.txt");
  ASSERT_FALSE(service.base.empty()) << slurp(root / "service.txt");

  // What the dynamic loader opened during one run, by the loader's own
  // account: one log for the game, one for each network helper it started.
  struct Loaded {
    std::string game, helpers;
  };
  auto loaded = [&](const std::string& args) {
    for (const auto& f : fs::directory_iterator(root))
      if (f.path().filename().string().starts_with("ld.")) fs::remove(f.path());
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=files LD_DEBUG_OUTPUT=" +
                            (root / "ld").string() + " exec " RILLMARK_BINARY " --data-dir " +
                            (root / "data").string() + " --set service_base=" + service.base + " " + args + " > " +
                            (root / "game.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(root / "game.txt");
    Loaded all;
    for (const auto& f : fs::directory_iterator(root)) {
      if (!f.path().filename().string().starts_with("ld.")) continue;
      const std::string log = slurp(f.path());
      (log.find("rillmark-fetch") != std::string::npos ? all.helpers : all.game) += log;
    }
    return all;
  };
  const Loaded menu = loaded("--frames 120");
  EXPECT_NE(menu.game.find("libSDL2_mixer"), std::string::npos) << "the media libraries load beside the first frames";
  EXPECT_EQ(menu.game.find("libcurl"), std::string::npos);
  EXPECT_EQ(menu.helpers, "") << "no request, no helper";
  // The play screen checks the catalogue at once.
  std::ofstream(root / "run.txt") << "wait 600\n";  // scripted frames outrun the real download
  const Loaded play = loaded("--scene PlayScene --script " + (root / "run.txt").string());
  EXPECT_NE(play.game.find("libSDL2_mixer"), std::string::npos) << "the game's own log was read";
  EXPECT_EQ(play.game.find("libcurl"), std::string::npos);
  EXPECT_NE(play.helpers.find("libcurl"), std::string::npos);
  EXPECT_EQ(slurp(root / "data" / "lv1_1.txt"), oneTapLevel()) << "the request that loaded it was sent";
}

}  // namespace

namespace {

struct Answer {
  long status = 0;
  std::string body;
};

Answer fetch(const std::string& url) {
  auto r = rillmark::HttpRequest::get(url);
  for (int i = 0; i < 500 && !r->isDone(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rillmark::HttpRequest::pump();
  }
  return {r->status(), r->text()};
}

TEST(LevelService, AnswersAreValidJsonAndStayInsideTheFolder) {
  const fs::path root = fs::temp_directory_path() / ("rillmark-service-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "levels" / "lvx");
  std::ofstream(root / "levels" / "lv1_1.txt") << oneTapLevel();
  std::ofstream(root / "levels" / "versions.json") << R"({"lv1_1.txt": "7\"\n\u0001"})";
  std::ofstream(root / "secret_1.txt") << "secret";
  fs::create_symlink(root / "secret_1.txt", root / "levels" / "lv1_2.txt");
  LevelService service(root / "levels", root / "service.txt");
  ASSERT_FALSE(service.base.empty()) << slurp(root / "service.txt");
  const std::string map = service.base + "zavriservices?method=getRillmarkMap&section=";

  const Answer one = fetch(map + "1");
  ASSERT_EQ(one.status, 200);
  auto doc = rillmark::json::parse(one.body);
  ASSERT_TRUE(doc) << one.body;
  const auto* list = doc->member("server_level");
  ASSERT_TRUE(list && list->size() == 30);
  EXPECT_EQ(list->at(0)->member("version")->text(), "7\"\n\x01");
  EXPECT_EQ(list->at(1)->member("version")->text(), "1");  // a link, not a file of the folder
  EXPECT_EQ(fetch(service.base + "levels/lv1_1.txt").body, oneTapLevel());
  EXPECT_EQ(fetch(service.base + "levels/lv1_2.txt").status, 404);
  EXPECT_EQ(fetch(map + "4").status, 200);

  for (const char* section : {"x%2F..%2F..%2Fsecret", "1%22%0A", "0", "5", "", "11"})
    EXPECT_EQ(fetch(map + section).status, 400) << section;

  // What callers send is printed on one line of its own.
  ASSERT_EQ(fetch(service.base + "zavriservices?method=setUserName&username=a%0Afake%20line&score=1").status, 200);
  const std::string printed = slurp(root / "service.txt");
  EXPECT_NE(printed.find("setUserName username=\"a\\nfake line\" score=\"1\"\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("\nfake line"), std::string::npos) << printed;
  fs::remove_all(root);
}

// A connection to the service, spoken to byte for byte.
int connectTo(const std::string& base) {
  const int port = std::stoi(base.substr(base.rfind(':') + 1));
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The whole answer to one request sent as it is (HTTP/1.0: the server closes).
std::string rawRequest(const std::string& base, const std::string& request) {
  const int fd = connectTo(base);
  if (fd < 0) return {};
  (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 5000) > 0) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, size_t(n));
  }
  close(fd);
  return answer;
}

std::string get(const std::string& base, const std::string& path, const std::string& headers = {}) {
  return rawRequest(base, "GET " + path + " HTTP/1.0\r\nHost: x\r\n" + headers + "\r\n");
}

bool hasHeader(const std::string& answer, const std::string& line) {
  const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
  return head.find("\r\n" + line + "\r\n") != std::string::npos || head.ends_with("\r\n" + line);
}

TEST(LevelService, ServesOnlyTheWebFolderWithItsHeaders) {
  const fs::path root = fs::temp_directory_path() / ("rillmark-web-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "levels");
  fs::create_directories(root / "site" / "sounds");
  std::ofstream(root / "site" / "index.html") << "<html lang=\"en\"></html>";
  std::ofstream(root / "site" / "rillmark.0123456789ab.wasm") << std::string(4000, 'w');
  std::ofstream(root / "site" / "rillmark.0123456789ab.wasm.gz") << "packed";
  std::ofstream(root / "site" / ".hidden") << "hidden";
  std::ofstream(root / "outside.txt") << "secret";
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "passwd") << "secret";
  fs::create_symlink(root / "outside", root / "site" / "etcdir");
  fs::create_symlink(root / "outside.txt", root / "site" / "link.txt");
  fs::create_symlink(root / "site" / "index.html", root / "site" / "inside.html");
  LevelService service(root / "levels", root / "service.txt", root / "site");
  ASSERT_FALSE(service.base.empty()) << slurp(root / "service.txt");

  const std::string page = get(service.base, "/");
  EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
  EXPECT_TRUE(hasHeader(page, "X-Content-Type-Options: nosniff")) << page;
  EXPECT_TRUE(hasHeader(page, "Cache-Control: no-cache")) << page;
  EXPECT_NE(page.find("Content-Security-Policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval';"),
            std::string::npos) << page;
  EXPECT_EQ(page.find("data-test-mode"), std::string::npos) << "a public page is marked for testing";
  EXPECT_EQ(get(service.base, "/inside.html").rfind("HTTP/1.1 200", 0), 0u);

  // Out of the folder, hidden, cut short at a NUL, or not a file: a small 404.
  for (const char* path : {"/etcdir/passwd", "/link.txt", "/index.html%00.svg", "/%2e%2e/outside.txt",
                           "/../outside.txt", "/.hidden", "/sounds", "/nothing.js", "/sounds/..%2F..%2Foutside.txt"}) {
    const std::string a = get(service.base, path);
    EXPECT_EQ(a.rfind("HTTP/1.1 404", 0), 0u) << path << "\n" << a;
    EXPECT_EQ(a.find("secret"), std::string::npos) << path;
    EXPECT_TRUE(hasHeader(a, "X-Content-Type-Options: nosniff")) << path;
    EXPECT_LT(a.size() - a.find("\r\n\r\n"), 64u) << path;
  }

  // Hashed names are immutable, and come compressed where the browser takes it.
  const std::string packed = get(service.base, "/rillmark.0123456789ab.wasm", "Accept-Encoding: gzip, deflate\r\n");
  EXPECT_TRUE(hasHeader(packed, "Content-Encoding: gzip")) << packed;
  EXPECT_TRUE(hasHeader(packed, "Content-Type: application/wasm")) << packed;
  EXPECT_TRUE(hasHeader(packed, "Cache-Control: public, max-age=31536000, immutable")) << packed;
  EXPECT_TRUE(packed.ends_with("\r\n\r\npacked")) << packed;
  const std::string plain = get(service.base, "/rillmark.0123456789ab.wasm", "Accept-Encoding: br;q=0, gzip;q=0\r\n");
  EXPECT_FALSE(hasHeader(plain, "Content-Encoding: gzip")) << plain;
  EXPECT_TRUE(plain.ends_with(std::string(4000, 'w')));
  fs::remove_all(root);
}

TEST(LevelService, SlowClientsDoNotStopItAnsweringOthers) {
  const fs::path root = fs::temp_directory_path() / ("rillmark-slow-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "levels");
  fs::create_directories(root / "site");
  std::ofstream(root / "site" / "index.html") << "<html lang=\"en\"></html>";
  LevelService service(root / "levels", root / "service.txt", root / "site");
  ASSERT_FALSE(service.base.empty());
  // Twenty clients that send their request a byte at a time and never finish it.
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) {
    const int fd = connectTo(service.base);
    ASSERT_GE(fd, 0);
    (void)!send(fd, "G", 1, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int fd : slow) (void)!send(fd, "E", 1, MSG_NOSIGNAL);
    const std::string a = get(service.base, "/index.html");
    EXPECT_EQ(a.rfind("HTTP/1.1 200", 0), 0u) << "round " << round << ": " << a;
  }
  for (int fd : slow) close(fd);
  fs::remove_all(root);
}

}  // namespace
