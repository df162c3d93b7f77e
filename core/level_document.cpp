#include "core/level_document.h"

#include "core/map_handler.h"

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
  out.turn = level::docInt(doc, "turn");
  out.time = level::docInt(doc, "time");
  for (int i = 0; i < kCellCount; ++i) {
    LevelCell& c = out.cells[size_t(i)];
    c.soilID = level::cellInt(doc, i, "soilID").value_or(0);
    c.rotation = level::cellInt(doc, i, "rotation").value_or(0);
    c.isEnd = level::cellBool(doc, i, "isEnd");
    c.hasWater = level::cellBool(doc, i, "hasWater");
    c.hasPurifier = level::cellBool(doc, i, "hasPurifier");
    c.hasPolution = level::cellBool(doc, i, "hasPolution");
    c.purifierID = level::cellInt(doc, i, "purifierID").value_or(0);
    c.polutionID = level::cellInt(doc, i, "polutionID").value_or(0);
  }
  return out;
}

}  // namespace rillmark
