#include "core/level_document.h"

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

}  // namespace rillmark
