#include "rules/tile_templates.h"

#include <cmath>
#include <numbers>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace rillmark {
namespace {

std::vector<TileTemplateInfo> loadInfos() {
  std::vector<TileTemplateInfo> out;
  auto text = resources::load("templates/tiles");
  auto doc = text ? json::parse(*text) : std::nullopt;
  const json::Value* list = doc ? doc->member("templates") : nullptr;
  if (!list) {
    log::write("tile templates: built-in data missing or damaged");
    return out;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const json::Value& t = *list->at(i);
    TileTemplateInfo info;
    auto num = [&](const char* name) {
      const json::Value* v = t.member(name);
      return v ? json::parseInt32(v->text()).value_or(0) : 0;
    };
    info.number = num("number");
    info.kind = num("kind");
    if (auto* v = t.member("name")) info.name = std::string(v->text());
    if (auto* v = t.member("base")) info.base = std::string(v->text());
    if (auto* v = t.member("fountain")) info.fountain = v->text() == "true";
    if (auto* v = t.member("door")) info.door = v->text() == "true";
    if (auto* o = t.member("openings"))
      for (size_t k = 0; k < o->size(); ++k) info.openings.push_back(json::parseInt32(o->at(k)->text()).value_or(0));
    if (info.number != int(out.size())) {
      log::write("tile templates: entry " + std::to_string(i) + " is out of order");
      break;
    }
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace

vec2 edgeDirection(int edge) {
  const float a = std::numbers::pi_v<float> / 180.0f * (90.0f - 60.0f * float(edge));
  return {std::cos(a), std::sin(a)};
}

const std::vector<TileTemplateInfo>& tileTemplateInfos() {
  static const std::vector<TileTemplateInfo> infos = loadInfos();
  return infos;
}

int tileTemplateCount() { return int(tileTemplateInfos().size()); }

}  // namespace rillmark
