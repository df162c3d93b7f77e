#include "core/map_handler.h"

#include "core/generated_play.h"
#include "rules/level_check.h"
#include "rules/tile_templates.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace rillmark {

std::vector<std::optional<json::Value>> MapHandler::jsonMapList;
std::vector<bool> MapHandler::parseLater;
std::vector<std::optional<std::string>> MapHandler::section1LevelList;
std::vector<std::optional<std::string>> MapHandler::section1LevelListText;
std::vector<std::optional<std::string>> MapHandler::currentLevelList;
std::vector<std::optional<std::string>> MapHandler::currentLevelListText;
std::optional<std::string> MapHandler::mytxtData;
std::optional<std::string> MapHandler::mytxtDataText;

std::string MapHandler::readTextFile(const std::string& filePath) {
  return files::readTextJoined(filePath).value_or(std::string());
}

void MapHandler::buildTable() {
  const std::string folder = files::persistentDataPath();
  // Every scene with a board rebuilds the table: the folder is named once a run.
  static std::string named;
  if (folder != named) {
    named = folder;
    log::write("data folder: " + folder);
  }
  section1LevelList.assign(kLevelCount, std::nullopt);
  section1LevelListText.assign(kLevelCount, std::nullopt);
  // A stored file is parsed once: the document it was checked as is the one played.
  std::vector<std::optional<json::Value>> checked(kLevelCount);
  for (int k = 0; k < kLevelCount; ++k) {
    const std::string n = std::to_string(k + 1);
    const std::string stored = folder + "/lv1_" + n + ".txt";
    if (files::exists(stored)) {
      auto text = files::readTextJoined(stored);
      mytxtDataText = text;
      // A damaged download must not shadow the built-in level for good.
      if (text) {
        std::string error;
        auto doc = json::parse(*text, &error);
        auto problems = doc ? checkLevel(*doc, tileTemplateCount())
                            : std::vector<LevelProblem>{{-1, "not valid JSON: " + error}};
        if (problems.empty()) {
          section1LevelListText[size_t(k)] = std::move(text);
          checked[size_t(k)] = std::move(doc);
          continue;
        }
        RILLMARK_WARN("level " + n + ": stored file " + stored + " is not usable (" +
                   describe(problems.front()) + "); using the built-in level");
      }
    }
    auto builtIn = resources::load("Level/lv1_" + n);
    mytxtData = builtIn ? std::optional<std::string>(std::string(*builtIn)) : std::nullopt;
    if (builtIn) section1LevelList[size_t(k)] = std::string(*builtIn);
  }
  currentLevelList = section1LevelList;
  currentLevelListText = section1LevelListText;
  jsonMapList.assign(currentLevelList.size(), std::nullopt);
  parseLater.assign(currentLevelList.size(), false);
  for (int k = 0; k < kLevelCount; ++k) {
    const auto& text = currentLevelList[size_t(k)] ? currentLevelList[size_t(k)]
                                                   : currentLevelListText[size_t(k)];
    if (!text) {
      RILLMARK_WARN("level " + std::to_string(k + 1) + ": no document");
      continue;
    }
    if (!currentLevelList[size_t(k)] && checked[size_t(k)]) {
      jsonMapList[size_t(k)] = std::move(checked[size_t(k)]);
      continue;
    }
    parseLater[size_t(k)] = true;
  }
}

namespace {

void parseNow(size_t k) {
  MapHandler::parseLater[k] = false;
  // Set meanwhile by whoever owns the table (a tool, a test board): theirs.
  if (MapHandler::jsonMapList[k] || k >= MapHandler::currentLevelList.size()) return;
  const auto& text = MapHandler::currentLevelList[k] ? MapHandler::currentLevelList[k] : MapHandler::currentLevelListText[k];
  if (!text) return;
  std::string error;
  MapHandler::jsonMapList[k] = json::parse(*text, &error);
  if (!MapHandler::jsonMapList[k]) RILLMARK_WARN("level " + std::to_string(k + 1) + ": not valid JSON: " + error);
}

}  // namespace

namespace level {

const json::Value* document(int lv) {
  if (lv == generated::kGeneratedLevel && generated::active()) return &*generated::current().document;
  if (lv < 0 || size_t(lv) >= MapHandler::jsonMapList.size()) return nullptr;
  if (size_t(lv) < MapHandler::parseLater.size() && MapHandler::parseLater[size_t(lv)]) parseNow(size_t(lv));
  const auto& d = MapHandler::jsonMapList[size_t(lv)];
  return d ? &*d : nullptr;
}

const json::Value* cell(int lv, int i) {
  const json::Value* d = document(lv);
  return d ? cell(*d, i) : nullptr;
}

std::optional<int> cellInt(int lv, int i, const char* member) {
  const json::Value* d = document(lv);
  return d ? cellInt(*d, i, member) : std::nullopt;
}

bool cellBool(int lv, int i, const char* member) {
  const json::Value* d = document(lv);
  return d && cellBool(*d, i, member);
}

int docInt(int lv, const char* member) {
  const json::Value* d = document(lv);
  return d ? docInt(*d, member) : 0;
}

}  // namespace level
}  // namespace rillmark
