#include "sync/server_level.h"

#include <algorithm>

#include "online/deployment.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace rillmark {
namespace {
std::string without(std::string s, char c) {
  s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

// A section has 30 levels; the game reads no other file, so a longer list is
// only work (and files and keys) for nothing.
constexpr std::size_t kPositions = 30;
// Versions are short tags; a longer one is junk that would bloat the store.
constexpr std::size_t kMaxVersion = 64;

// Downloads that finish together would all write in one frame: each write
// waits for a frame in which the sync has written nothing yet.
long long lastWriteFrame = -1;
Task writeTurn() {
  while (Engine::current().frameCount() == lastWriteFrame) co_await nextFrame();
  lastWriteFrame = Engine::current().frameCount();
}
}  // namespace

ServerLevel::ServerLevel(std::string l, std::string v, std::string lv, std::string f, std::string k)
    : link(without(without(std::move(l), '"'), '\\')),
      version(without(std::move(v), '"')),
      level(without(std::move(lv), '"')),
      fileName(std::move(f)),
      versionkey(std::move(k)) {}

namespace levelsync {

std::string checkAddress(const Flavour& f, int section) {
  return Deployment::serviceBase + "zavriservices?method=" + f.method + "&section=" + std::to_string(section);
}

std::vector<ServerLevel> outOfDate(const std::string& answer, int section) {
  std::vector<ServerLevel> out;
  auto doc = json::parse(answer);
  const json::Value* list = doc ? doc->member("server_level") : nullptr;
  if (!list || !list->isArray()) return out;
  const std::string s = std::to_string(section);
  if (list->size() > kPositions)
    RILLMARK_WARN("level catalogue of section " + s + " lists " + std::to_string(list->size()) +
               " entries; only the first " + std::to_string(kPositions) + " are read");
  for (size_t i = 0; i < std::min(list->size(), kPositions); ++i) {
    const json::Value* e = list->at(i);
    const json::Value* version = e ? e->member("version") : nullptr;
    const json::Value* link = e ? e->member("link") : nullptr;
    const json::Value* level = e ? e->member("level") : nullptr;
    if (!version || !link || !level) continue;
    const std::string offered = without(std::string(version->rawText()), '"');
    if (offered.size() > kMaxVersion) {
      RILLMARK_WARN("level catalogue of section " + s + ", position " + std::to_string(i) + ": refused a version of " +
                 std::to_string(offered.size()) + " characters");
      continue;
    }
    const std::string key = kVersionKey + s + "_" + std::to_string(i);
    if (offered == Prefs::getString(key, "1")) continue;
    // The position names the file, never anything the answer says.
    out.emplace_back(std::string(link->rawText()), std::string(version->rawText()), std::string(level->rawText()),
                     "lv" + s + "_" + std::to_string(i + 1) + ".txt", key);
  }
  return out;
}

Task check(Flavour f, int section, std::vector<ServerLevel>& needUpdateLevel,
           std::function<void(const ServerLevel&)> startDownload, std::function<void()> done) {
  needUpdateLevel.clear();
  const std::string address = checkAddress(f, section);
  if (f.logCheckRequest) log::write("request url " + address);
  auto request = HttpRequest::get(address);
  while (!request->isDone()) co_await nextFrame();
  needUpdateLevel = outOfDate(request->error().empty() ? request->text() : std::string(), section);
  if (f.logCount) log::write("needUpdateLevel  " + std::to_string(needUpdateLevel.size()));
  for (const ServerLevel& item : needUpdateLevel) startDownload(item);
  if (done) done();
}

Task download(Flavour f, ServerLevel item, LevelValidator unusable) {
  if (!isWebAddress(item.link)) {
    RILLMARK_WARN("download of " + item.fileName + " refused: '" + item.link +
               "' is not an absolute http or https address; kept the stored one");
    co_return;
  }
  if (f.logDownloadRequest) log::write("request url " + item.link);
  auto request = HttpRequest::get(item.link);
  while (!request->isDone()) co_await nextFrame();
  if (!request->error().empty()) {
    RILLMARK_WARN("download of " + item.fileName + " failed: " + request->error());
    co_return;
  }
  // A damaged download must not replace a good level file. It is judged as the
  // level table will read it: byte-order mark dropped, lines joined.
  if (const std::string why = unusable ? unusable(files::joinedLines(request->bytes())) : std::string();
      !why.empty()) {
    RILLMARK_WARN("download of " + item.fileName + " is not a usable level (" + why + "); kept the stored one");
    co_return;
  }
  co_await writeTurn();
  if (!files::writeAllBytes(files::persistentDataPath() + "/" + item.fileName, request->bytes())) co_return;
  Prefs::setString(item.versionkey, item.version);
  // The store in a frame of its own; one save covers every version set before it.
  co_await writeTurn();
  if (Prefs::hasUnsavedChanges()) Prefs::save();
  log::write("downloaded " + item.fileName + " version " + item.version);
}

void removeStaleDownloads() {
  files::removeStaleTemporaries(files::persistentDataPath(), [](std::string_view name) {
    // lv<section>_<level>.txt, the names downloads write.
    auto digitsFrom = [&](size_t& at) {
      const size_t from = at;
      while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
      return at > from;
    };
    size_t at = 2;
    return name.starts_with("lv") && digitsFrom(at) && at < name.size() && name[at++] == '_' && digitsFrom(at) &&
           name.substr(at) == ".txt";
  });
}

}  // namespace levelsync
}  // namespace rillmark
