#include "rules/deduction.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace rillmark {
namespace {

bool has(uint64_t set, int i) { return set >> i & 1; }
uint64_t bit(int i) { return 1ull << i; }

constexpr int kHub = 6;      // water that came in through the doors' shared water (or a source's own)
constexpr int kEntries = 7;  // the six edges and the hub
constexpr int kColours = 6;  // clean, then the pump colours and the water purifier's

struct State {
  uint64_t on = 0, off = 0;
  std::array<uint8_t, kCellCount> dom{};
  bool bad = false;
};

// The ways water could go, as moves between (tile, edge it came in by, dirt it
// carries). A move is tagged with the orientations of the tile it leaves and of
// the tile it enters that allow it, so that one tile can be taken out or held
// to one orientation without building the graph again.
struct Flow {
  struct Move {
    int16_t from, to;
    uint8_t fromMask, toMask;
  };
  std::vector<Move> moves;
  std::vector<int16_t> starts;  // states water is in from the beginning
  std::vector<int> outFirst, outOrder, inFirst, inOrder;
  bool colours = false;
  static int id(int cell, int entry, int colour) { return (cell * kEntries + entry) * kColours + colour; }
  static int cellOf(int state) { return state / (kEntries * kColours); }
  static int colourOf(int state) { return state % kColours; }
};
constexpr int kStates = kCellCount * kEntries * kColours;

class Reasoner {
 public:
  Reasoner(const BoardModel& m, const DeductionLimits& limits, Deduction& out) : m_(m), limits_(limits), out_(out) {
    for (int i = 0; i < kCellCount; ++i) {
      const ModelCell& c = cell(i);
      if (c.hidden || (!c.turnable && !c.source)) {
        s_.off |= bit(i);
        continue;
      }
      s_.dom[size_t(i)] = c.turnable ? uint8_t((1u << c.period) - 1) : uint8_t(1);
      if (c.door) doors_ |= bit(i);
      if (c.pump && c.polutionID > 0 && c.polutionID < kColours) {
        int& slot = colourSlot_[size_t(c.polutionID)];
        if (slot == 0) slot = ++colourCount_;
      }
    }
    s_.on = m_.ends & ~s_.off;
    if ((m_.ends & s_.off) != 0) s_.bad = true;
  }

  void run() {
    State& s = s_;
    while (!s.bad) {
      if (solvedNow(s)) break;
      int rule = step(s, kCleanWater, true);
      if (rule == 0 && limits_.lookahead > 0 && lookahead(s)) rule = kLookahead;
      if (rule == 0) break;
      out_.hardest = std::max(out_.hardest, rule);
    }
    out_.contradiction = s.bad;
    out_.on = s.on;
    out_.off = s.off;
    out_.orientations = s.dom;
  }

 private:
  const ModelCell& cell(int i) const { return m_.cells[size_t(i)]; }
  bool terminal(int i) const { return cell(i).end || cell(i).source; }
  int need(int i) const { return terminal(i) ? 1 : 2; }

  uint8_t arms(const State& s, int i) const {
    uint8_t out = 0;
    for (int k = 0; k < 6; ++k)
      if (s.dom[size_t(i)] >> k & 1) out |= cell(i).at(k);
    return out;
  }
  // Orientations of tile i with a pipe end on `edge`.
  uint8_t facing(const State& s, int i, int edge) const {
    uint8_t out = 0;
    for (int k = 0; k < 6; ++k)
      if ((s.dom[size_t(i)] >> k & 1) && (cell(i).at(k) >> edge & 1)) out |= uint8_t(1u << k);
    return out;
  }
  // Whether the neighbour across edge e of tile i could meet its pipe end there.
  bool canMeet(const State& s, int i, int e) const {
    const int j = neighbour(i, e);
    return j >= 0 && !has(s.off, j) && (arms(s, j) >> oppositeEdge(e) & 1);
  }
  bool hubOpen(const State& s, int i) const { return has(doors_, i) && (doors_ & ~s.off & ~bit(i)) != 0; }

  // Records what a rule found on one tile; a tile on the way with nothing left
  // is a board with no solution.
  void narrow(State& s, int i, uint8_t keep, int rule, bool count) {
    const uint8_t before = s.dom[size_t(i)];
    const uint8_t after = before & keep;
    if (after == before) return;
    s.dom[size_t(i)] = after;
    if (after == 0) markOff(s, i, rule, false);
    if (count) tally(rule);
  }
  void markOn(State& s, int i, int rule, bool count) {
    if (has(s.on, i)) return;
    if (has(s.off, i)) s.bad = true;
    s.on |= bit(i);
    if (count) tally(rule);
  }
  void markOff(State& s, int i, int rule, bool count) {
    if (has(s.off, i)) return;
    if (has(s.on, i)) s.bad = true;
    s.off |= bit(i);
    s.dom[size_t(i)] = 0;
    if (count) tally(rule);
  }
  void tally(int rule) {
    if (counting_) {
      ++out_.steps;
      ++out_.uses[size_t(rule)];
    }
  }

  // One pass of the plainest rule that finds anything; returns that rule, or 0.
  int step(State& s, int upTo, bool count) {
    if (deadEnds(s, count)) return kDeadEnd;
    if (upTo >= kForced && forced(s, count)) return kForced;
    if (upTo >= kOnlyWay && flowRule(s, false, count)) return kOnlyWay;
    if (upTo >= kCleanWater && limits_.cleanWater && colourCount_ > 0 && flowRule(s, true, count)) {
      if (count) out_.promised = true;
      return kCleanWater;
    }
    return 0;
  }

  bool deadEnds(State& s, bool count) {
    bool moved = false;
    for (int i = 0; i < kCellCount && !s.bad; ++i) {
      if (has(s.off, i)) continue;
      uint8_t keep = 0;
      const int hub = hubOpen(s, i) ? 1 : 0;
      for (int k = 0; k < 6; ++k) {
        if (!(s.dom[size_t(i)] >> k & 1)) continue;
        int ways = hub;
        const uint8_t e = cell(i).at(k);
        for (int f = 0; f < 6; ++f)
          if ((e >> f & 1) && canMeet(s, i, f)) ++ways;
        if (ways >= need(i)) keep |= uint8_t(1u << k);
      }
      if (keep != s.dom[size_t(i)]) {
        narrow(s, i, keep, kDeadEnd, count);
        moved = true;
      }
    }
    return moved;
  }

  bool forced(State& s, bool count) {
    bool moved = false;
    for (int i = 0; i < kCellCount && !s.bad; ++i) {
      if (!has(s.on, i)) continue;
      uint8_t ways = 0;
      const uint8_t a = arms(s, i);
      for (int f = 0; f < 6; ++f)
        if ((a >> f & 1) && canMeet(s, i, f)) ways |= uint8_t(1u << f);
      const bool hub = hubOpen(s, i);
      const int n = std::popcount(ways) + (hub ? 1 : 0);
      if (n < need(i)) {
        s.bad = true;
        return true;
      }
      if (n != need(i)) continue;
      // Every way it has left is taken: the neighbours carry water too and face it.
      bool changed = false;
      for (int f = 0; f < 6; ++f) {
        if (!(ways >> f & 1)) continue;
        const int j = neighbour(i, f);
        const uint8_t mine = facing(s, i, f), theirs = facing(s, j, oppositeEdge(f));
        if (mine != s.dom[size_t(i)] || theirs != s.dom[size_t(j)] || !has(s.on, j)) changed = true;
        s.dom[size_t(i)] = mine;
        s.dom[size_t(j)] = theirs;
        markOn(s, j, kForced, false);
        if (s.dom[size_t(i)] == 0 || s.dom[size_t(j)] == 0) s.bad = true;
      }
      if (hub) {
        const uint64_t others = doors_ & ~s.off & ~bit(i);
        if (std::popcount(others) == 1 && !(s.on & others)) {
          markOn(s, std::countr_zero(others), kForced, false);
          changed = true;
        }
      }
      if (changed) {
        if (count) tally(kForced);
        moved = true;
      }
    }
    return moved;
  }

  // --- following the pipes --------------------------------------------------

  void buildFlow(const State& s, bool colours, Flow& g) const {
    g.moves.clear();
    g.starts.clear();
    g.colours = colours;
    const int colourCount = colours ? colourCount_ + 1 : 1;
    // Orientations of each tile with a pipe end on each edge.
    std::array<std::array<uint8_t, 6>, kCellCount> facingEdge{};
    for (int x = 0; x < kCellCount; ++x)
      if (!has(s.off, x))
        for (int k = 0; k < 6; ++k)
          if (s.dom[size_t(x)] >> k & 1)
            for (int e = 0; e < 6; ++e)
              if (cell(x).at(k) >> e & 1) facingEdge[size_t(x)][size_t(e)] |= uint8_t(1u << k);
    const uint64_t openDoors = doors_ & ~s.off;
    for (int x = 0; x < kCellCount; ++x) {
      if (has(s.off, x)) continue;
      const ModelCell& c = cell(x);
      for (int entry = 0; entry < kEntries; ++entry) {
        if (entry == kHub && !c.door && !c.source) continue;
        // Orientations that let water in by this entry.
        const uint8_t in = entry == kHub ? s.dom[size_t(x)] : facingEdge[size_t(x)][size_t(entry)];
        if (!in) continue;
        // The ways out, the same whatever dirt the water carries.
        struct Way {
          int16_t to;
          uint8_t out, back;
        } ways[6];
        int wayCount = 0;
        if (!c.source || entry == kHub)
          for (int b = 0; b < 6; ++b) {
            if (b == entry) continue;
            const uint8_t out = in & facingEdge[size_t(x)][size_t(b)];
            const int y = neighbour(x, b);
            if (!out || y < 0 || has(s.off, y)) continue;
            const uint8_t back = facingEdge[size_t(y)][size_t(oppositeEdge(b))];
            if (back) ways[wayCount++] = {int16_t(y * kEntries + oppositeEdge(b)), out, back};
          }
        const bool hub = c.door && entry != kHub;
        for (int colour = 0; colour < colourCount; ++colour) {
          const int from = Flow::id(x, entry, colour);
          const int leaving = colours ? dirtLeaving(c, colour, colourSlot_) : 0;
          if (c.source && entry == kHub && colour == 0) g.starts.push_back(int16_t(from));
          for (int w = 0; w < wayCount; ++w)
            g.moves.push_back({int16_t(from), int16_t(ways[w].to * kColours + leaving), ways[w].out, ways[w].back});
          if (hub)
            for (int d = 0; d < kCellCount; ++d)
              if (d != x && has(openDoors, d))
                g.moves.push_back({int16_t(from), int16_t(Flow::id(d, kHub, leaving)), in, s.dom[size_t(d)]});
        }
      }
    }
  }
  // The dirt water carries out of a tile it came into with `colour` (colours
  // are numbered by slot, only those of the board's pumps).
  static int dirtLeaving(const ModelCell& c, int colour, const std::array<int, kColours>& slot) {
    int out = colour;
    if (c.pump && out == 0 && c.polutionID > 0 && c.polutionID < kColours) out = slot[size_t(c.polutionID)];
    if (c.purifier && out != 0 && (c.purifierID == 5 || slot[size_t(std::clamp(c.purifierID, 0, kColours - 1))] == out))
      out = 0;
    return out;
  }

  // Moves grouped by the state they leave, and by the state they enter.
  void index(Flow& g) const {
    auto group = [&](bool byFrom, std::vector<int>& first, std::vector<int>& order) {
      first.assign(kStates + 1, 0);
      for (const Flow::Move& mv : g.moves) ++first[size_t((byFrom ? mv.from : mv.to) + 1)];
      for (int k = 0; k < kStates; ++k) first[size_t(k + 1)] += first[size_t(k)];
      order.assign(g.moves.size(), 0);
      std::vector<int> at(first.begin(), first.end() - 1);
      for (size_t k = 0; k < g.moves.size(); ++k)
        order[size_t(at[size_t(byFrom ? g.moves[k].from : g.moves[k].to)]++)] = int(k);
    };
    group(true, g.outFirst, g.outOrder);
    group(false, g.inFirst, g.inOrder);
  }

  // States water can reach; `skip` takes a tile out, `hold` keeps one tile to `mask`.
  void reach(const Flow& g, std::vector<uint8_t>& seen, int skip, int hold, uint8_t mask) const {
    seen.assign(kStates, 0);
    std::vector<int16_t>& queue = queue_;
    queue.clear();
    for (int16_t st : g.starts) {
      const int c = Flow::cellOf(st);
      if (c == skip || (c == hold && !(mask & 1)) || seen[size_t(st)]) continue;
      seen[size_t(st)] = 1;
      queue.push_back(st);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
      const int st = queue[head];
      for (int k = g.outFirst[size_t(st)]; k < g.outFirst[size_t(st + 1)]; ++k) {
        const Flow::Move& mv = g.moves[size_t(g.outOrder[size_t(k)])];
        if (seen[size_t(mv.to)]) continue;
        const int a = Flow::cellOf(mv.from), b = Flow::cellOf(mv.to);
        if (b == skip) continue;
        if ((a == hold && !(mv.fromMask & mask)) || (b == hold && !(mv.toMask & mask))) continue;
        seen[size_t(mv.to)] = 1;
        queue.push_back(mv.to);
      }
    }
  }
  bool sproutsReached(const std::vector<uint8_t>& seen) const {
    for (int i = 0; i < kCellCount; ++i) {
      if (!has(m_.ends, i)) continue;
      bool got = false;
      for (int e = 0; e < kEntries && !got; ++e) got = seen[size_t(Flow::id(i, e, 0))];
      if (!got) return false;
    }
    return true;
  }

  bool flowRule(State& s, bool colours, bool count) {
    Flow& g = flow_;
    buildFlow(s, colours, g);
    index(g);
    std::vector<uint8_t>& fwd = fwd_;
    reach(g, fwd, -1, -1, 0);
    if (!sproutsReached(fwd)) {
      s.bad = true;
      return true;
    }
    // States from which clean water gets on to a sprout.
    std::vector<uint8_t>& back = back_;
    back.assign(kStates, 0);
    std::vector<int16_t>& queue = queue_;
    queue.clear();
    for (int i = 0; i < kCellCount; ++i)
      if (has(m_.ends, i))
        for (int e = 0; e < kEntries; ++e) {
          back[size_t(Flow::id(i, e, 0))] = 1;
          queue.push_back(int16_t(Flow::id(i, e, 0)));
        }
    for (size_t head = 0; head < queue.size(); ++head) {
      const int st = queue[head];
      for (int k = g.inFirst[size_t(st)]; k < g.inFirst[size_t(st + 1)]; ++k) {
        const Flow::Move& mv = g.moves[size_t(g.inOrder[size_t(k)])];
        if (back[size_t(mv.from)]) continue;
        back[size_t(mv.from)] = 1;
        queue.push_back(mv.from);
      }
    }
    // Orientations on some way from a source to a sprout.
    std::array<uint8_t, kCellCount> useful{};
    for (const Flow::Move& mv : g.moves) {
      if (!fwd[size_t(mv.from)] || !back[size_t(mv.to)]) continue;
      useful[size_t(Flow::cellOf(mv.from))] |= mv.fromMask;
      const int to = Flow::cellOf(mv.to);
      if (cell(to).end && Flow::colourOf(mv.to) == 0) useful[size_t(to)] |= mv.toMask;
    }
    const int rule = colours ? kCleanWater : kOnlyWay;
    bool moved = false;
    for (int i = 0; i < kCellCount && !s.bad; ++i) {
      if (has(s.off, i)) continue;
      if ((s.dom[size_t(i)] & useful[size_t(i)]) != s.dom[size_t(i)]) {
        narrow(s, i, useful[size_t(i)], rule, count);
        moved = true;
      }
    }
    if (moved || s.bad) return true;
    // A trial looks for a quick contradiction; the tile-by-tile pass below is
    // for the reasoning itself.
    if (trial_) return false;
    // A tile every way to some sprout passes is on the way; an orientation that
    // leaves some sprout without a way is not its orientation.
    std::vector<uint8_t>& seen = seen_;
    for (int i = 0; i < kCellCount && !s.bad; ++i) {
      if (has(s.off, i)) continue;
      if (!has(s.on, i)) {
        reach(g, seen, i, -1, 0);
        if (!sproutsReached(seen)) {
          markOn(s, i, rule, count);
          return true;
        }
      }
      const uint8_t dom = s.dom[size_t(i)];
      if (std::popcount(dom) < 2 || !has(s.on, i)) continue;
      uint8_t keep = 0;
      for (int k = 0; k < 6; ++k) {
        if (!(dom >> k & 1)) continue;
        reach(g, seen, -1, i, uint8_t(1u << k));
        if (sproutsReached(seen)) keep |= uint8_t(1u << k);
      }
      if (keep != dom) {
        narrow(s, i, keep, rule, count);
        return true;
      }
    }
    return false;
  }

  // --- one step of trial ----------------------------------------------------

  bool fails(State t) {
    const bool was = counting_;
    counting_ = false;
    trial_ = true;
    bool clean = false;
    for (int guard = 0; !t.bad && guard < 200; ++guard) {
      const int rule = step(t, kCleanWater, false);
      if (rule == 0) break;
      clean |= rule == kCleanWater;
    }
    counting_ = was;
    trial_ = false;
    if (t.bad && clean) out_.promised = true;
    return t.bad;
  }

  bool lookahead(State& s) {
    for (int i = 0; i < kCellCount; ++i) {
      if (has(s.off, i)) continue;
      if (!has(s.on, i)) {
        State t = s;
        markOn(t, i, kLookahead, false);
        if (fails(t)) {
          markOff(s, i, kLookahead, true);
          ++out_.trials;
          return true;
        }
        t = s;
        markOff(t, i, kLookahead, false);
        if (fails(t)) {
          markOn(s, i, kLookahead, true);
          ++out_.trials;
          return true;
        }
      }
      const uint8_t dom = s.dom[size_t(i)];
      if (std::popcount(dom) < 2) continue;
      for (int k = 0; k < 6; ++k) {
        if (!(dom >> k & 1)) continue;
        State t = s;
        markOn(t, i, kLookahead, false);
        t.dom[size_t(i)] = uint8_t(1u << k);
        if (fails(t)) {
          narrow(s, i, uint8_t(~(1u << k)), kLookahead, true);
          ++out_.trials;
          return true;
        }
      }
    }
    return false;
  }

  // --- done? ---------------------------------------------------------------

  // The tiles known to carry water, each in its one orientation, feed every
  // sprout by themselves (and the game's evaluation agrees).
  bool solvedNow(const State& s) {
    Taps taps{};
    for (int i = 0; i < kCellCount; ++i) {
      if (!has(s.on, i) || !cell(i).turnable) continue;
      if (std::popcount(s.dom[size_t(i)]) != 1) return false;
      taps[size_t(i)] = uint8_t(std::countr_zero(s.dom[size_t(i)]));
    }
    const uint64_t live = s.on | (m_.sources & ~s.off);
    uint64_t fed = m_.sources & ~s.off;
    for (bool grew = true; grew;) {
      grew = false;
      for (int i = 0; i < kCellCount; ++i) {
        if (!has(fed, i)) continue;
        uint64_t next = 0;
        const uint8_t e = cell(i).at(taps[size_t(i)]);
        for (int f = 0; f < 6; ++f) {
          const int j = neighbour(i, f);
          if ((e >> f & 1) && j >= 0 && has(live, j) && (cell(j).at(taps[size_t(j)]) >> oppositeEdge(f) & 1))
            next |= bit(j);
        }
        if (has(doors_ & s.on, i)) next |= doors_ & s.on;
        next &= live & ~fed;
        if (next) {
          fed |= next;
          grew = true;
        }
      }
    }
    if ((fed & m_.ends) != m_.ends) return false;
    if ((m_.evaluate(taps) & m_.ends) != m_.ends) return false;
    out_.solved = true;
    out_.taps = taps;
    out_.path = s.on;
    return true;
  }

  const BoardModel& m_;
  const DeductionLimits& limits_;
  Deduction& out_;
  State s_;
  uint64_t doors_ = 0;
  std::array<int, kColours> colourSlot_{};  // pump colour -> its number here (0: none)
  int colourCount_ = 0;
  bool counting_ = true;
  bool trial_ = false;
  Flow flow_;
  std::vector<uint8_t> fwd_, seen_, back_;
  mutable std::vector<int16_t> queue_;
};

}  // namespace

const char* ruleName(int rule) {
  switch (rule) {
    case kDeadEnd: return "dead end";
    case kForced: return "forced";
    case kOnlyWay: return "only way";
    case kCleanWater: return "clean water";
    case kLookahead: return "lookahead";
    default: return "none";
  }
}

Deduction deduce(const BoardModel& m, const DeductionLimits& limits) {
  Deduction out;
  Reasoner r(m, limits, out);
  r.run();
  return out;
}

}  // namespace rillmark
