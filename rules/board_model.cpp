#include "rules/board_model.h"

#include "rules/level_check.h"
#include "rules/level_values.h"
#include "rules/tile_templates.h"
#include "rules/water_flow.h"

namespace rillmark {
namespace {

uint64_t bit(int i) { return 1ull << i; }

// Water alone, as bit sets: what the search needs.
struct WetBits {
  const std::array<uint8_t, kCellCount>& open;
  uint64_t doors;
  uint64_t wetCells;
  bool wet(int i) const { return wetCells >> i & 1; }
  bool gives(int i) const { return wet(i); }  // a hidden cell is never wet
  bool takes(int n) const { return !wet(n); }
  bool faces(int i, int e, int) const { return open[size_t(i)] >> e & 1; }
  template <class F>
  void meetings(int, int e, int n, F each) const {
    if (open[size_t(n)] >> oppositeEdge(e) & 1) each(0, 0);
  }
  void receive(int, int, int n, int) { wetCells |= bit(n); }
  bool isDoor(int i) const { return doors >> i & 1; }
  void shareDoors(int) { wetCells |= doors; }
  uint64_t snapshot() const { return wetCells; }
};

uint8_t arm(int opening) { return opening >= 1 ? uint8_t(1u << (opening - 1)) : uint8_t(0); }

// Water with its colour, tile by tile, as the play board shows it.
struct Colours {
  const std::array<FlowTile, kCellCount>& tiles;
  FlowState& s;
  const MidTurn& midTurn;
  std::vector<std::pair<int, int>> pairs;

  const FlowTile& t(int i) const { return tiles[size_t(i)]; }
  bool wet(int i) const { return s.wet >> i & 1; }
  bool gives(int i) const { return wet(i) && t(i).shown; }
  bool takes(int n) const { return t(n).shown && !wet(n); }
  bool faces(int i, int e, int n) const { return t(i).opening[size_t(e)] || t(i).turning || t(n).turning; }
  template <class F>
  void meetings(int i, int e, int n, F each) {
    if (t(i).turning || t(n).turning) {
      pairs.clear();
      if (midTurn) midTurn(i, n, pairs);
      for (auto [a, b] : pairs) each(a, b);
      return;
    }
    const int a = t(i).opening[size_t(e)], b = t(n).opening[size_t(oppositeEdge(e))];
    if (a && b) each(a, b);
  }
  // A colour set on a tile shows in every mark of a plain tile; a pump keeps its
  // marks. No colour hides them all.
  void setColour(int n, int c) {
    s.colour[size_t(n)] = c;
    if (c == 0)
      s.dirty[size_t(n)] = 0;
    else if (!t(n).pump)
      s.dirty[size_t(n)] = t(n).marks;
  }
  void setDirty(int n, uint8_t arms) { s.dirty[size_t(n)] = arms & t(n).marks; }
  void receive(int i, int a, int n, int b) {
    const FlowTile &S = t(i), &N = t(n);
    const int colour = s.colour[size_t(i)];
    const bool dirtyExit = s.dirty[size_t(i)] & arm(a);
    if (N.pump) setDirty(n, uint8_t(N.marks & ~arm(b)));
    if (colour != 0 && dirtyExit) setColour(n, colour);
    if ((N.purifier && N.purifierID == colour) || (N.purifierID == 5 && colour != 0)) setDirty(n, arm(b));
    if (S.purifier && !dirtyExit) setColour(n, 0);
    s.wet |= bit(n);
    if (N.kind == kDoorKind) s.doorReached = true;
  }
  bool isDoor(int i) const { return t(i).kind == kDoorKind; }
  void shareDoors(int from) {
    for (int k = 0; k < kCellCount; ++k) {
      if (!isDoor(k)) continue;
      s.wet |= bit(k);
      if (const int c = s.colour[size_t(from)]; c != 0) setColour(k, c);
    }
  }
  const FlowState& snapshot() const { return s; }
};

}  // namespace

void flowWater(const std::array<FlowTile, kCellCount>& tiles, FlowState& state, int sweeps, const MidTurn& midTurn) {
  Colours board{tiles, state, midTurn, {}};
  sweepWater(board, sweeps);
}

std::array<DocumentCell, kCellCount> documentCells(const json::Value* doc, int templates) {
  std::array<DocumentCell, kCellCount> out{};
  const auto& infos = tileTemplateInfos();
  for (int i = 0; i < kCellCount; ++i) {
    DocumentCell& c = out[size_t(i)];
    if (!doc || isPlaceholder(i) || !cellUsable(*doc, i, templates)) continue;
    c.usable = true;
    c.tmpl = level::cellInt(*doc, i, "soilID").value_or(0);
    c.rotation = level::cellInt(*doc, i, "rotation").value_or(0);
    const bool fountain = size_t(c.tmpl) < infos.size() && infos[size_t(c.tmpl)].fountain;
    c.end = fountain && level::cellBool(*doc, i, "isEnd");
    c.wet = level::cellBool(*doc, i, "hasWater");
    c.pump = level::cellBool(*doc, i, "hasPolution");
    c.purifier = level::cellBool(*doc, i, "hasPurifier");
    c.purifierID = level::cellInt(*doc, i, "purifierID").value_or(0);
    c.polutionID = level::cellInt(*doc, i, "polutionID").value_or(0);
  }
  return out;
}

BoardModel BoardModel::fromDocument(const json::Value& doc) {
  BoardModel m;
  const auto& infos = tileTemplateInfos();
  const int templates = int(infos.size());
  const auto built = documentCells(&doc, templates);
  uint64_t declaredWet = 0;
  for (int i = 0; i < kCellCount; ++i) {
    ModelCell& c = m.cells[size_t(i)];
    const DocumentCell& d = built[size_t(i)];
    if (d.tmpl == 0) continue;
    const TileTemplateInfo& t = infos[size_t(d.tmpl)];
    c.tmpl = d.tmpl;
    c.kind = t.kind;
    c.hidden = false;
    c.end = d.end;
    c.door = t.kind == kDoorKind;
    c.polutionID = d.polutionID;
    c.purifierID = d.purifierID;
    c.pump = d.pump;
    c.purifier = d.purifier;
    // A negative rotation is not applied: the tile keeps its template's.
    c.rotation = d.rotation >= 0 ? d.rotation % 6 : 0;
    uint8_t edges = 0;
    for (int e : t.openings) edges |= uint8_t(1u << e);
    c.openings = turnEdges(edges, c.rotation);
    c.marks = uint8_t((1u << t.openings.size()) - 1);
    for (size_t k = 0; k < t.openings.size(); ++k) c.openingOn[size_t((t.openings[k] + c.rotation) % 6)] = int8_t(k + 1);
    c.period = 6;
    for (int p : {1, 2, 3})
      if (c.at(p) == c.openings) {
        c.period = p;
        break;
      }
    c.turnable = turnableKind(c.kind, c.end);
    if (d.wet) declaredWet |= bit(i);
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

// Flattened: the search runs this millions of times, and the sweep must keep
// the wet set in a register.
__attribute__((flatten)) uint64_t BoardModel::spread(uint64_t wet, const std::array<uint8_t, kCellCount>& open,
                                                     int sweeps) const {
  WetBits board{open, doors, wet};
  sweepWater(board, sweeps);
  return board.wetCells;
}

uint64_t BoardModel::evaluate(const Taps& taps) const {
  std::array<uint8_t, kCellCount> open{};
  for (int i = 0; i < kCellCount; ++i) open[size_t(i)] = cells[size_t(i)].at(taps[size_t(i)]);
  // The reset leaves only the sources wet; a turn sweeps six times.
  return spread(sources, open, 6);
}

}  // namespace rillmark
