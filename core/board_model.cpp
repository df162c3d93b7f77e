#include "core/board_model.h"

#include "core/level_check.h"
#include "core/map_handler.h"
#include "core/tile_templates.h"

namespace rillmark {
namespace {

struct Neighbours {
  std::array<std::array<int8_t, 6>, kCellCount> of{};
  constexpr Neighbours() {
    for (int i = 0; i < kCellCount; ++i)
      for (int e = 0; e < 6; ++e) of[size_t(i)][size_t(e)] = int8_t(neighbour(i, e));
  }
};
constexpr Neighbours kNeighbours;

uint64_t bit(int i) { return 1ull << i; }

}  // namespace

BoardModel BoardModel::fromDocument(const json::Value& doc) {
  BoardModel m;
  const auto& infos = tileTemplateInfos();
  const int templates = int(infos.size());
  uint64_t declaredWet = 0;
  for (int i = 0; i < kCellCount; ++i) {
    ModelCell& c = m.cells[size_t(i)];
    if (isPlaceholder(i) || templates == 0) continue;
    // As the game builds it: a cell that cannot be built as written is empty.
    const bool usable = cellUsable(doc, i, templates);
    const int id = usable ? level::cellInt(doc, i, "soilID").value_or(0) : 0;
    const TileTemplateInfo& t = infos[size_t(id)];
    c.tmpl = id;
    c.kind = t.kind;
    if (id == 0) continue;
    c.hidden = false;
    c.end = t.fountain && level::cellBool(doc, i, "isEnd");
    c.door = t.kind == kDoorKind;
    c.polutionID = level::cellInt(doc, i, "polutionID").value_or(0);
    c.purifierID = level::cellInt(doc, i, "purifierID").value_or(0);
    c.pump = level::cellBool(doc, i, "hasPolution");
    c.purifier = level::cellBool(doc, i, "hasPurifier");
    // A negative rotation is not applied: the tile keeps its template's.
    const int rotation = level::cellInt(doc, i, "rotation").value_or(0);
    c.rotation = rotation >= 0 ? rotation % 6 : 0;
    uint8_t edges = 0;
    for (int e : t.openings) edges |= uint8_t(1u << e);
    c.openings = turnEdges(edges, c.rotation);
    c.period = 6;
    for (int p : {1, 2, 3})
      if (c.at(p) == c.openings) {
        c.period = p;
        break;
      }
    c.turnable = turnableKind(c.kind, c.end);
    if (level::cellBool(doc, i, "hasWater")) declaredWet |= bit(i);
    if (c.end) m.ends |= bit(i);
    if (c.door) m.doors |= bit(i);
  }
  // The first evaluation runs from the water the document declares, without a
  // reset; a fountain it wets keeps that water for good.
  std::array<uint8_t, kCellCount> open{};
  for (int i = 0; i < kCellCount; ++i) open[size_t(i)] = m.cells[size_t(i)].openings;
  const uint64_t wet = m.spread(declaredWet, open, kCellCount);
  for (int i = 0; i < kCellCount; ++i) {
    const ModelCell& c = m.cells[size_t(i)];
    if (c.hidden || c.turnable) continue;
    if (wet >> i & 1) {
      m.cells[size_t(i)].source = true;
      m.sources |= bit(i);
    } else {
      m.strayFountains.push_back(i);
    }
  }
  m.turn = level::docInt(doc, "turn");
  m.time = level::docInt(doc, "time");
  return m;
}

int BoardModel::tapsTo(int cell, int rotation) const {
  const ModelCell& c = cells[size_t(cell)];
  return (((rotation - c.rotation) % 6 + 6) % 6) % c.period;
}

// Sweeps forward and back over the cells, in the order the game's evaluation
// visits them: water reaches only as far as that many sweeps carry it.
uint64_t BoardModel::spread(uint64_t wet, const std::array<uint8_t, kCellCount>& open, int sweeps) const {
  auto from = [&](int i) {
    if (!(wet >> i & 1)) return;
    const uint8_t out = open[size_t(i)];
    for (int e = 0; e < 6; ++e) {
      if (!(out >> e & 1)) continue;
      const int n = kNeighbours.of[size_t(i)][size_t(e)];
      if (n >= 0 && (open[size_t(n)] >> oppositeEdge(e) & 1)) wet |= bit(n);
    }
    if (doors >> i & 1) wet |= doors;  // every door shares a wet door's water
  };
  for (int s = 0; s < sweeps; ++s) {
    const uint64_t before = wet;
    for (int k = 0; k < kCellCount; ++k) from(k);
    for (int k = kCellCount - 1; k >= 1; --k) from(k);
    if (wet == before) break;  // a sweep that adds nothing is followed by the same
  }
  return wet;
}

uint64_t BoardModel::evaluate(const Taps& taps) const {
  std::array<uint8_t, kCellCount> open{};
  for (int i = 0; i < kCellCount; ++i) open[size_t(i)] = cells[size_t(i)].at(taps[size_t(i)]);
  // The reset leaves only the sources wet; a turn sweeps six times.
  return spread(sources, open, 6);
}

}  // namespace rillmark
