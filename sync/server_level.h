#pragma once
// Level files the level web service offers, checked against the stored versions
// and downloaded into the persistent data folder.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tasks.h"

namespace rillmark {

class Component;

class ServerLevel {
 public:
  ServerLevel(std::string link, std::string version, std::string level, std::string fileName,
              std::string versionkey);
  const std::string& Link() const { return link; }
  const std::string& Version() const { return version; }
  const std::string& Level() const { return level; }
  const std::string& FileName() const { return fileName; }
  void Link(std::string v) { link = std::move(v); }
  void Version(std::string v) { version = std::move(v); }
  void Level(std::string v) { level = std::move(v); }
  void FileName(std::string v) { fileName = std::move(v); }

  std::string link, version, level, fileName, versionkey;
};

namespace levelsync {

// What tells the two screens' copies of the check apart.
struct Flavour {
  const char* method;        // the service method of the check request
  bool logCheckRequest;      // "request url " when the check starts
  bool logCount;             // "needUpdateLevel  " after the scan
  bool logDownloadRequest;   // "request url " when a download starts
};
inline constexpr Flavour kPlayScreen{"getRillmarkMap", false, false, true};
inline constexpr Flavour kLevelSelect{"getQuillfenMap", true, true, false};

// Stored versions live under this key, then "<section>_<position>".
inline const std::string kVersionKey = "ver_level";
// Why a downloaded text cannot be used as a level, or "" when it can.
using LevelValidator = std::function<std::string(std::string_view text)>;

std::string checkAddress(const Flavour& f, int section);
// Entries of an answer whose versions differ from the stored ones.
std::vector<ServerLevel> outOfDate(const std::string& answer, int section);

// The check of one section: asks the service, fills `needUpdateLevel`, starts
// one download per entry through `startDownload`, and calls `done` at its end.
Task check(Flavour f, int section, std::vector<ServerLevel>& needUpdateLevel,
           std::function<void(const ServerLevel&)> startDownload, std::function<void()> done);
// Stores the file when `unusable` finds nothing wrong with it.
Task download(Flavour f, ServerLevel item, LevelValidator unusable);
// Removes what downloads interrupted by a crash left in the data folder.
void removeStaleDownloads();

}  // namespace levelsync
}  // namespace rillmark
