#include "online/score_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "online/deployment.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"

namespace rillmark::scores {
namespace {

namespace fs = std::filesystem;

// "0000000042.json": names sort as the plays came.
bool isEntryName(std::string_view name) {
  return name.size() == 15 && name.ends_with(".json") &&
         name.substr(0, 10).find_first_not_of("0123456789") == std::string_view::npos;
}

std::string playerFile() { return files::persistentDataPath() + "/player.json"; }

std::string playerMember(const char* name) {
  if (!files::exists(playerFile())) return "";
  const auto text = files::readAll(playerFile());
  const auto doc = text ? json::parse(*text) : std::nullopt;
  const json::Value* v = doc ? doc->member(name) : nullptr;
  return v && v->isString() ? std::string(v->text()) : "";
}

bool resultSays(const std::string& answer, const char* word) {
  const auto doc = json::parse(answer);
  const json::Value* r = doc ? doc->member("result") : nullptr;
  return r && std::string(r->raw()).find(word) != std::string::npos;
}

}  // namespace

bool serviceConfigured() { return Deployment::serviceConfigured; }

std::string storedToken() { return playerMember("token"); }
std::string storedName() { return playerMember("name"); }

bool storeToken(const std::string& name, const std::string& token) {
  return files::writeAllBytes(playerFile(),
                              "{\"name\":" + json::jsonQuote(name) + ",\"token\":" + json::jsonQuote(token) + "}\n");
}

ScoreQueue::ScoreQueue(std::string folder) : folder_(std::move(folder)) {}

ScoreQueue::~ScoreQueue() = default;

void ScoreQueue::load() {
  if (names_) return;
  names_.emplace();
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) return;
  files::removeStaleTemporaries(folder_, isEntryName);
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    const std::string name = e.path().filename().string();
    if (isEntryName(name)) names_->push_back(name);
  }
  std::sort(names_->begin(), names_->end());
}

size_t ScoreQueue::size() {
  load();
  return names_->size();
}

bool ScoreQueue::add(const std::string& route, const std::string& body) {
  load();
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const unsigned long long next = names_->empty() ? 1 : std::stoull(names_->back().substr(0, 10)) + 1;
  char name[32];
  std::snprintf(name, sizeof name, "%010llu.json", next % 10000000000ull);
  if (!files::writeAllBytes(folder_ + "/" + name,
                            "{\"route\":" + json::jsonQuote(route) + ",\"body\":" + body + "}\n")) {
    RILLMARK_WARN("scores: could not keep a finished play in " + folder_);
    return false;
  }
  names_->push_back(name);
  // The bound keeps the newest: an old play matters least, and it is still
  // the player's own record on this device.
  while (names_->size() > kMaxEntries) {
    if (request_ && names_->front() == sendingName_) break;  // its answer decides
    log::write("scores: queue full, dropping " + names_->front());
    files::removeFile(folder_ + "/" + names_->front());
    names_->erase(names_->begin());
  }
  return true;
}

void ScoreQueue::settle(double now) {
  const std::shared_ptr<HttpRequest> r = std::move(request_);
  request_.reset();
  const std::string sent = std::exchange(sendingName_, {});
  const long status = r->status();
  const bool stored = r->error().empty() && status >= 200 && status < 300 && resultSays(r->text(), "SUCCESS");
  const bool refused = status == 400 || status == 413 || status == 422;
  const auto it = std::find(names_->begin(), names_->end(), sent);
  if (stored || refused) {
    if (refused) log::write("scores: the service refused " + sent + " (HTTP " + std::to_string(status) + ")");
    else log::write("scores: sent " + sent);
    files::removeFile(folder_ + "/" + sent);
    if (it != names_->end()) names_->erase(it);
    failures_ = 0;
    nextTry_ = now;
    return;
  }
  ++failures_;
  const double wait = std::min(kLongestRetrySeconds, kFirstRetrySeconds * std::pow(2.0, failures_ - 1));
  nextTry_ = now + wait;
  log::write("scores: " + (r->error().empty() ? "HTTP " + std::to_string(status) : r->error()) + "; trying again in " +
             std::to_string(int(wait)) + " s");
}

void ScoreQueue::tick(double now) {
  if (request_) {
    if (!request_->isDone()) return;
    settle(now);
  }
  if (!serviceConfigured() || now < nextTry_) return;
  load();
  if (names_->empty()) return;
  const std::string token = storedToken();
  if (token.empty()) return;  // kept until the player has a name on the service
  const std::string name = names_->front();
  const auto text = files::readAll(folder_ + "/" + name);
  const auto doc = text ? json::parse(*text) : std::nullopt;
  const json::Value* route = doc ? doc->member("route") : nullptr;
  const json::Value* body = doc ? doc->member("body") : nullptr;
  if (!route || !route->isString() || !body || !body->isObject() ||
      (route->text() != "v1/daily" && route->text() != "v1/endless")) {
    RILLMARK_WARN("scores: " + name + " is damaged; dropped");
    files::removeFile(folder_ + "/" + name);
    names_->erase(names_->begin());
    return;
  }
  sendingName_ = name;
  request_ = HttpRequest::post(Deployment::serviceBase + std::string(route->text()), std::string(body->raw()),
                               {"Authorization: Bearer " + token, "Content-Type: application/json"});
}

namespace {
std::unique_ptr<ScoreQueue>& theQueue() {
  static std::unique_ptr<ScoreQueue> q;
  return q;
}
}  // namespace

ScoreQueue& queue() {
  auto& q = theQueue();
  // The data folder is chosen at the start (and anew by tests).
  const std::string folder = files::persistentDataPath() + "/scores";
  if (!q || q->folder() != folder) q = std::make_unique<ScoreQueue>(folder);
  return *q;
}

void tick(double now) {
  if (!serviceConfigured()) return;
  // Each frame: no look at the data folder's path once the queue is made.
  if (!theQueue()) queue();
  theQueue()->tick(now);
}

}  // namespace rillmark::scores
