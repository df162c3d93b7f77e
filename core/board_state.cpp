#include "core/board_state.h"

#include "core/game_script.h"
#include "rules/grid.h"
#include "rules/level_check.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace rillmark {

std::vector<int> tileOpeningEdges(const Soil& soil) {
  std::vector<int> out;
  const vec3 centre = soil.gameObject()->position();
  for (const BoxCollider* box : soil.collider_length) {
    const vec3 d = box->worldBounds().center() - centre;
    // The edge whose outward direction in the board plane (edge 0 toward +z,
    // clockwise seen from above) lies nearest the box.
    int best = 0;
    float bestDot = -1e30f;
    for (int e = 0; e < 6; ++e) {
      const vec2 dir = edgeDirection(e);
      const float dot = d.x * dir.x + d.z * dir.y;
      if (dot > bestDot) bestDot = dot, best = e;
    }
    out.push_back(best);
  }
  return out;
}

std::string cellStateJson(const GameScript& g, int level, int i, const std::string& extra) {
  auto boolean = [](bool b) { return b ? "true" : "false"; };
  Soil* s = g.soilAt(i);
  const json::Value* doc = level::document(level);
  const int tmpl = !isPlaceholder(i) && doc && cellUsable(*doc, i, tileTemplateCount()) ? g.getSoilID(level, i) : 0;
  std::string marks = "[", openings = "[";
  const size_t count = s ? s->collider_length.size() : 0;
  for (size_t k = 0; k < count; ++k) {
    marks += std::string(k ? ", " : "") + boolean(s->dirtyArm(int(k) + 1));
  }
  if (s) {
    const auto edges = tileOpeningEdges(*s);
    for (size_t k = 0; k < edges.size(); ++k) openings += (k ? ", " : "") + std::to_string(edges[k]);
  }
  auto* fan = s && s->fan ? s->fan->getComponent<RotationTween>() : nullptr;
  std::string o = "{\"cell\": " + std::to_string(i) + ", \"template\": " + std::to_string(tmpl);
  o += ", \"kind\": " + std::to_string(s ? s->soilID : -1);
  o += std::string(", \"hidden\": ") + boolean(!s || !s->gameObject()->activeSelf());
  o += std::string(", \"wet\": ") + boolean(s && s->hasWater);
  o += std::string(", \"end\": ") + boolean(s && s->isEnd);
  o += std::string(", \"pump\": ") + boolean(s && s->hasPolution);
  o += std::string(", \"purifier\": ") + boolean(s && s->hasPurifier);
  o += ", \"purifierID\": " + std::to_string(s ? s->purifierID : 0);
  o += ", \"polutionID\": " + std::to_string(s ? s->polutionID : 0);
  o += ", \"marks\": " + marks + "]";
  o += std::string(", \"fan\": ") + boolean(fan && fan->isActiveAndEnabled());
  o += ", \"openings\": " + openings + "]" + extra + "}";
  return o;
}

}  // namespace rillmark
