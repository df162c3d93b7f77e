// Answers of the web services, through the game's own tasks: the level
// catalogue check and its downloads, the version check, the name and score
// requests. A loopback server gives the input as every answer, and every
// connection goes to it, whatever address the input names.
#include <httplib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "rules/level_check.h"
#include "rules/tile_templates.h"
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

class Holder : public Behaviour<Holder> {};

struct Loopback {
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;
  std::string answer;
  int port = 0;
  Loopback() {
    server.Get(R"(/(.*))", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(answer, "application/json");
    });
    server.set_tcp_nodelay(true);
    server.set_read_timeout(0, 2000);  // a TLS hello never ends its line
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  void set(std::string a) {
    std::lock_guard lock(mutex);
    answer = std::move(a);
  }
};

fs::path scratch() {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("rillmark-fuzz-service-" + std::to_string(::getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Loopback* service = [] {
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      ::unsetenv(v);
    log::setQuiet(true);
    auto* s = new Loopback();
    HttpRequest::connectAllTo("127.0.0.1:" + std::to_string(s->port));
    Deployment::serviceBase = "http://127.0.0.1:" + std::to_string(s->port) + "/";
    return s;
  }();
  static const fs::path dir = scratch();
  static Engine engine;
  service->set(std::string(reinterpret_cast<const char*>(data), size));
  fs::remove_all(dir);
  files::setPersistentDataPath(dir.string());
  Prefs::deleteAll();
  LevelScript::sectionID = 1 + (size ? data[0] % 4 : 0);

  log::LogCapture cap;
  Holder* owner = engine.createObject("screen")->addComponent<Holder>();
  std::vector<ServerLevel> list;
  owner->startTask(levelsync::check(
      levelsync::kLevelSelect, LevelScript::sectionID, list,
      [owner](const ServerLevel& item) {
        owner->startTask(levelsync::download(levelsync::kPlayScreen, item, levelFileProblem));
      },
      [] { ++LevelScript::checkLevelOnlineTime; }));
  owner->startTask(ServerComunication::getGameVersion());
  owner->startTask(ServerComunication::setUserName("Ann"));
  owner->startTask(ServerComunication::setHighScore("Ann", "10"));
  for (int i = 0; i < 20000 && owner->runningTasks() > 0; ++i) {
    engine.frame(1 / 60.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (owner->runningTasks() > 0) std::abort();  // a task that never ends
  engine.destroy(owner->gameObject());
  engine.frame(1 / 60.0f);

  // Only the section's files, each a usable level; short versions; short lines.
  if (list.size() > 30) std::abort();
  for (const auto& e : fs::directory_iterator(files::persistentDataPath())) {
    const std::string name = e.path().filename().string();
    bool known = false;
    for (int n = 1; n <= 30; ++n)
      known = known || name == "lv" + std::to_string(LevelScript::sectionID) + "_" + std::to_string(n) + ".txt";
    if (!known || !checkLevelText(*files::readAll(e.path().string()), tileTemplateCount()).empty()) std::abort();
  }
  for (const auto& item : list)
    if (Prefs::hasKey(item.versionkey) && Prefs::getString(item.versionkey).size() > 64) std::abort();
  for (const auto& line : cap.lines())
    if (line.size() > log::kMaxLine + 40) std::abort();
  return 0;
}
