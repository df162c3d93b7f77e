#include "tools/levels/board_model.h"

#include <cmath>
#include <numbers>

#include "core/board_harness.h"
#include "core/level_check.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "core/tile_templates.h"
#include "platform/physics.h"

namespace rillmark::levels {

int neighbourCell(int i, int e) {
  static const int even[] = {-5, -4, 1, 5, -1, -6};
  static const int odd[] = {-5, 1, 6, 5, 4, -1};
  const int c = i % 5;
  const int n = i + (c % 2 ? odd : even)[e];
  if (n < 0 || n >= kCells) return -1;
  if (std::abs(n % 5 - c) > 1) return -1;  // the far side of the next row
  return n;
}

std::vector<int> openingEdges(const Soil& soil) {
  std::vector<int> out;
  const vec3 centre = soil.gameObject()->position();
  for (const BoxCollider* box : soil.collider_length) {
    const vec3 d = box->worldBounds().center() - centre;
    // Edge 0 points toward the row above (+z), edges run clockwise seen from above (+x next).
    const double deg = std::atan2(double(d.x), double(d.z)) * 180.0 / std::numbers::pi;
    out.push_back((int(std::lround(deg / 60.0)) % 6 + 6) % 6);
  }
  return out;
}

BoardModel readModel(BoardHarness& harness, int level) {
  BoardModel m;
  GameScript& g = harness.game();
  const json::Value* doc = level::document(level);
  for (int i = 0; i < kCells; ++i) {
    ModelCell& c = m.cells[size_t(i)];
    Soil* s = harness.soil(i);
    if (!s) continue;
    c.hidden = !s->gameObject()->activeSelf();
    c.kind = s->soilID;
    c.end = s->isEnd;
    c.door = s->soilID == 14;
    c.pump = s->hasPolution;
    c.purifier = s->hasPurifier;
    c.purifierID = s->purifierID;
    c.polutionID = s->polutionID;
    if (i != 31 && i != 33 && doc && cellUsable(*doc, i, tileTemplateCount())) c.tmpl = g.getSoilID(level, i);
    if (c.hidden) continue;
    for (int e : openingEdges(*s)) c.openings |= uint8_t(1u << e);
    c.period = 6;
    for (int p = 1; p < 6; ++p)
      if (6 % p == 0 && c.at(p) == c.openings) {
        c.period = p;
        break;
      }
    const bool fountain = c.kind == 0 && !c.end;
    c.turnable = !fountain;
    if (fountain && s->hasWater) c.source = true;
    if (fountain && !s->hasWater) m.strayFountains.push_back(i);
    if (c.source) m.sources |= 1ull << i;
    if (c.end) m.ends |= 1ull << i;
    if (c.door) m.doors |= 1ull << i;
  }
  m.turn = g.getTurn(level);
  m.time = g.getTime(level);
  return m;
}

uint64_t wetAfterTurn(const BoardModel& m, const Taps& taps) {
  std::array<uint8_t, kCells> open{};
  for (int i = 0; i < kCells; ++i) {
    const ModelCell& c = m.cells[size_t(i)];
    open[size_t(i)] = c.hidden ? 0 : c.at(taps[size_t(i)]);
  }
  // The reset leaves only the sources wet.
  uint64_t wet = m.sources;
  auto spread = [&](int i) {
    if (!(wet >> i & 1) || m.cells[size_t(i)].hidden) return;
    for (int e = 0; e < 6; ++e) {
      const int n = neighbourCell(i, e);
      if (n < 0 || (wet >> n & 1) || m.cells[size_t(n)].hidden) continue;
      if ((open[size_t(i)] >> e & 1) && (open[size_t(n)] >> ((e + 3) % 6) & 1)) wet |= 1ull << n;
    }
    if (m.cells[size_t(i)].door) wet |= m.doors;  // every door shares a wet door's water
  };
  for (int sweep = 0; sweep < 6; ++sweep) {
    for (int k = 0; k < kCells; ++k) spread(k);
    for (int k = kCells - 1; k >= 1; --k) spread(k);
  }
  return wet;
}

}  // namespace rillmark::levels
