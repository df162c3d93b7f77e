#include "rules/level_document.h"


namespace rillmark {

std::string writeLevelDocument(const LevelDocument& doc) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::string out = "{\n";
  if (doc.turn > 0) out += "  \"turn\": " + std::to_string(doc.turn) + ",\n";
  if (doc.time > 0) out += "  \"time\": " + std::to_string(doc.time) + ",\n";
  out += "  \"soilList\": [\n";
  for (int i = 0; i < kCellCount; ++i) {
    const LevelCell& c = doc.cells[size_t(i)];
    out += "    {\"soilID\": " + std::to_string(c.soilID) + ", \"rotation\": " + std::to_string(c.rotation) +
           ", \"isEnd\": " + flag(c.isEnd) + ", \"hasWater\": " + flag(c.hasWater) +
           ", \"hasPurifier\": " + flag(c.hasPurifier) + ", \"hasPolution\": " + flag(c.hasPolution) +
           ", \"purifierID\": " + std::to_string(c.purifierID) + ", \"polutionID\": " + std::to_string(c.polutionID) +
           "}" + (i + 1 < kCellCount ? ",\n" : "\n");
  }
  return out + "  ]\n}\n";
}

LevelDocument readLevelDocument(const json::Value& doc) {
  LevelDocument out;
  auto number = [](const json::Value* object, const char* name) {
    const json::Value* v = object ? object->member(name) : nullptr;
    return v ? json::parseInt32(v->text()).value_or(0) : 0;
  };
  auto flag = [](const json::Value* object, const char* name) {
    const json::Value* v = object ? object->member(name) : nullptr;
    return v && v->text() == "true";
  };
  out.turn = number(&doc, "turn");
  out.time = number(&doc, "time");
  const json::Value* list = doc.member("soilList");
  for (int i = 0; i < kCellCount; ++i) {
    const json::Value* entry = list ? list->at(size_t(i)) : nullptr;
    LevelCell& c = out.cells[size_t(i)];
    c.soilID = number(entry, "soilID");
    c.rotation = number(entry, "rotation");
    c.isEnd = flag(entry, "isEnd");
    c.hasWater = flag(entry, "hasWater");
    c.hasPurifier = flag(entry, "hasPurifier");
    c.hasPolution = flag(entry, "hasPolution");
    c.purifierID = number(entry, "purifierID");
    c.polutionID = number(entry, "polutionID");
  }
  return out;
}

}  // namespace rillmark
