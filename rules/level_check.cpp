#include "rules/level_check.h"

#include "rules/grid.h"
#include "rules/tile_templates.h"

namespace rillmark {
namespace {

// Problems of one cell entry; empty when the cell builds as written.
std::vector<std::string> cellProblems(const json::Value* entry, int templateCount) {
  std::vector<std::string> out;
  if (!entry || !entry->isObject()) {
    out.push_back(entry ? "entry is not an object" : "entry is missing");
    return out;
  }
  auto intMember = [&](const char* name) -> std::optional<int> {
    const json::Value* v = entry->member(name);
    if (!v) {
      out.push_back(std::string("\"") + name + "\" is missing");
      return std::nullopt;
    }
    auto n = json::parseInt32(v->text());
    if (!n) out.push_back(std::string("\"") + name + "\" is not an integer: " + std::string(v->raw()));
    return n;
  };
  auto id = intMember("soilID");
  intMember("rotation");
  if (id && (*id < 0 || *id >= templateCount))
    out.push_back("\"soilID\" " + std::to_string(*id) + " has no tile template");
  if (id && *id >= 1) {
    intMember("purifierID");
    intMember("polutionID");
  }
  return out;
}

}  // namespace

std::vector<LevelProblem> checkLevel(const json::Value& doc, int templateCount) {
  std::vector<LevelProblem> out;
  if (!doc.isObject()) return {{-1, "the document is not a JSON object"}};
  for (const char* name : {"turn", "time"}) {
    if (const json::Value* v = doc.member(name); v && !json::parseInt32(v->text()))
      out.push_back({-1, std::string("\"") + name + "\" is not an integer: " + std::string(v->raw())});
  }
  const json::Value* list = doc.member("soilList");
  if (!list || !list->isArray()) {
    out.push_back({-1, "\"soilList\" is missing or not an array"});
    return out;
  }
  if (list->size() < size_t(kCellCount))
    out.push_back({-1, "\"soilList\" has " + std::to_string(list->size()) + " entries, not 35"});
  int ends = 0;
  for (int i = 0; i < kCellCount; ++i) {
    if (isPlaceholder(i)) continue;
    const json::Value* entry = list->at(size_t(i));
    for (auto& p : cellProblems(entry, templateCount)) out.push_back({i, p});
    if (!entry || !entry->isObject()) continue;
    const json::Value* id = entry->member("soilID");
    const json::Value* end = entry->member("isEnd");
    if (id && json::parseInt32(id->text()) == 1 && end && end->text() == "true") ++ends;
  }
  if (ends > kMaxEndTiles)
    out.push_back({-1, std::to_string(ends) + " end tiles, at most 10 are tracked"});
  return out;
}

std::vector<LevelProblem> checkLevelText(std::string_view text, int templateCount) {
  std::string error;
  auto doc = json::parse(text, &error);
  if (!doc) return {{-1, "not valid JSON: " + error}};
  return checkLevel(*doc, templateCount);
}

bool cellUsable(const json::Value& doc, int i, int templateCount) {
  const json::Value* list = doc.member("soilList");
  if (!list || !list->isArray()) return false;
  return cellProblems(list->at(size_t(i)), templateCount).empty();
}

std::string describe(const LevelProblem& p) {
  return p.cell < 0 ? p.what : "cell " + std::to_string(p.cell) + ": " + p.what;
}

std::string levelFileProblem(std::string_view text) {
  const auto problems = checkLevelText(text, tileTemplateCount());
  return problems.empty() ? std::string() : describe(problems.front());
}

}  // namespace rillmark
