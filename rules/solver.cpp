#include "rules/solver.h"

#include <bit>
#include <set>

namespace rillmark {
namespace {

bool has(uint64_t set, int i) { return set >> i & 1; }
uint64_t bit(int i) { return 1ull << i; }

// The search builds the ways water takes from the sources to the sprouts. A
// tile that a used pipe end points at is either used, in one of the orientations
// that take the water, or it is not turned that way. Water only ever gains from
// more connections, so tiles not used keep their starting orientation, and a
// used tile that can lead nowhere further is a dead end no solution needs.
class Search {
 public:
  Search(const BoardModel& m, const SearchLimits& limits, SearchResult& out) : m_(m), limits_(limits), out_(out) {
    for (int i = 0; i < kCellCount; ++i)
      if (!m_.cells[size_t(i)].hidden) usable_ |= bit(i);
  }

  struct State {
    uint64_t used = 0;                  // tiles on the ways, with their taps in `taps`
    std::array<uint8_t, kCellCount> dom{};  // taps still open for the other tiles, as bit sets
    Taps taps{};
  };

  void start() {
    State s;
    s.used = m_.sources;
    for (int i = 0; i < kCellCount; ++i) {
      if (!has(usable_ & ~m_.sources & ~limits_.unused, i)) continue;
      s.dom[size_t(i)] = uint8_t((1u << cell(i).period) - 1);
      if (const uint8_t known = limits_.orientations[size_t(i)]) s.dom[size_t(i)] &= known;
    }
    run(s);
  }

 private:
  const ModelCell& cell(int i) const { return m_.cells[size_t(i)]; }
  uint8_t edges(const State& s, int i) const { return cell(i).at(s.taps[size_t(i)]); }
  uint64_t open(const State& s) const {
    uint64_t out = 0;
    for (int i = 0; i < kCellCount; ++i)
      if (s.dom[size_t(i)] && !has(s.used, i)) out |= bit(i);
    return out;
  }
  uint8_t anyEdges(const State& s, int i) const {
    uint8_t out = 0;
    for (int k = 0; k < 6; ++k)
      if (s.dom[size_t(i)] >> k & 1) out |= cell(i).at(k);
    return out;
  }
  bool hubOn(const State& s) const { return (s.used & m_.doors) != 0; }
  bool terminal(int i) const { return has(m_.sources | m_.ends, i); }

  bool linked(const State& s, int i, int e) const {
    const int j = neighbour(i, e);
    return j >= 0 && has(s.used, j) && (edges(s, i) >> e & 1) && (edges(s, j) >> (oppositeEdge(e)) & 1);
  }

  // Orientations (as taps) in which the open tile n takes water from a used tile.
  uint8_t options(const State& s, int n) const {
    const uint8_t dom = s.dom[size_t(n)];
    if (cell(n).door && hubOn(s)) return dom;
    uint8_t toward = 0;
    for (int f = 0; f < 6; ++f) {
      const int j = neighbour(n, f);
      if (j >= 0 && has(s.used, j) && (edges(s, j) >> (oppositeEdge(f)) & 1)) toward |= uint8_t(1u << f);
    }
    uint8_t out = 0;
    for (int k = 0; toward && k < 6; ++k)
      if ((dom >> k & 1) && (cell(n).at(k) & toward)) out |= uint8_t(1u << k);
    return out;
  }

  bool couldTake(const State& s, int n, int edge) const {
    return !has(s.used, n) && (anyEdges(s, n) >> edge & 1);
  }

  // Ways on from a used tile: pipe ends joined to used tiles or facing open ones.
  int liveEnds(const State& s, int t) const {
    int live = 0;
    const uint8_t e = edges(s, t);
    for (int f = 0; f < 6; ++f) {
      if (!(e >> f & 1)) continue;
      const int j = neighbour(t, f);
      if (j >= 0 && (linked(s, t, f) || couldTake(s, j, oppositeEdge(f)))) ++live;
    }
    if (cell(t).door && ((s.used | open(s)) & m_.doors & ~bit(t))) ++live;
    return live;
  }

  bool deadEnd(const State& s) const {
    for (int t = 0; t < kCellCount; ++t)
      if (has(s.used, t) && !terminal(t) && liveEnds(s, t) <= 1) return true;
    return false;
  }

  // Whether every sprout not yet used could still be reached through open tiles.
  bool endsReachable(const State& s) const {
    const uint64_t free = open(s);
    uint64_t reach = 0;
    int queue[kCellCount];
    int head = 0, tail = 0;
    auto add = [&](int n) {
      if (has(reach, n)) return;
      reach |= bit(n);
      queue[tail++] = n;
      if (cell(n).door)
        for (int d = 0; d < kCellCount; ++d)
          if (has(m_.doors & free & ~reach, d)) {
            reach |= bit(d);
            queue[tail++] = d;
          }
    };
    for (int n = 0; n < kCellCount; ++n)
      if (has(free, n) && options(s, n)) add(n);
    while (head < tail) {
      const int c = queue[head++];
      for (int f = 0; f < 6; ++f) {
        const int d = neighbour(c, f);
        if ((anyEdges(s, c) >> f & 1) && d >= 0 && !has(reach, d) && couldTake(s, d, oppositeEdge(f))) add(d);
      }
    }
    return ((s.used | reach) & m_.ends) == m_.ends;
  }

  void run(const State& s) {
    if (++out_.nodes > limits_.maxNodes) {
      out_.complete = false;
      return;
    }
    if (deadEnd(s) || !endsReachable(s)) return;
    int pick = -1;
    uint8_t pickOptions = 0;
    const uint64_t free = open(s);
    for (int n = 0; n < kCellCount; ++n) {
      if (!has(free, n)) continue;
      const uint8_t o = options(s, n);
      if (o && (pick < 0 || std::popcount(o) < std::popcount(pickOptions))) {
        pick = n;
        pickOptions = o;
      }
    }
    if (pick < 0) return leaf(s);
    for (int k = 0; k < 6; ++k) {
      if (!(pickOptions >> k & 1)) continue;
      State t = s;
      t.used |= bit(pick);
      t.dom[size_t(pick)] = uint8_t(1u << k);
      t.taps[size_t(pick)] = uint8_t(k);
      run(t);
      if (!out_.complete) return;
    }
    // Not turned to take water from the tiles used so far (it may still take it later from others).
    State t = s;
    t.dom[size_t(pick)] &= uint8_t(~pickOptions);
    run(t);
  }

  // Sprouts still fed from a source over used tiles, without tile `skip`.
  bool feedsAll(const State& s, int skip) const {
    const uint64_t live = s.used & ~(skip >= 0 ? bit(skip) : 0);
    uint64_t reach = m_.sources & live;
    for (bool grew = true; grew;) {
      grew = false;
      for (int i = 0; i < kCellCount; ++i) {
        if (!has(reach, i)) continue;
        uint64_t next = 0;
        for (int e = 0; e < 6; ++e)
          if (linked(s, i, e)) next |= bit(neighbour(i, e));
        if (cell(i).door) next |= m_.doors;
        next &= live & ~reach;
        if (next) {
          reach |= next;
          grew = true;
        }
      }
    }
    return (reach & m_.ends) == m_.ends;
  }

  void leaf(const State& s) {
    ++out_.leaves;
    if ((s.used & m_.ends) != m_.ends) return;
    int cost = 0;
    for (int i = 0; i < kCellCount; ++i) cost += has(s.used, i) ? s.taps[size_t(i)] : 0;
    const uint64_t wet = m_.evaluate(s.taps);
    if ((wet & m_.ends) != m_.ends) {
      ++out_.sweepCut;
      return;
    }
    if (!out_.solvable || cost < out_.taps) {
      out_.solvable = true;
      out_.taps = cost;
      out_.best = s.taps;
      out_.bestPath = s.used;
    }
    // A distinct solution needs every tile it uses.
    for (int t = 0; t < kCellCount; ++t)
      if (has(s.used, t) && !terminal(t) && feedsAll(s, t)) return;
    std::string key;
    for (int i = 0; i < kCellCount; ++i)
      if (has(s.used, i) && cell(i).turnable) key += {char(i), char(s.taps[size_t(i)])};
    if (keys_.count(key)) return;
    if (keys_.size() >= limits_.maxDistinct) {
      out_.distinctCapped = true;
      return;
    }
    keys_.insert(key);
    out_.distinct.push_back({s.taps, s.used});
  }

  const BoardModel& m_;
  const SearchLimits& limits_;
  SearchResult& out_;
  uint64_t usable_ = 0;
  std::set<std::string> keys_;
};

}  // namespace

int scrambleBase(const BoardModel& m, uint64_t path) {
  int n = 0;
  for (int i = 0; i < kCellCount; ++i)
    if (has(path, i) && m.cells[size_t(i)].turnable && m.cells[size_t(i)].period > 1) ++n;
  return n;
}

SearchResult solve(const BoardModel& m, const SearchLimits& limits) {
  SearchResult out;
  if (!m.strayFountains.empty()) {
    out.error = "cell " + std::to_string(m.strayFountains.front()) +
                ": a fountain that is neither a source nor a sprout would keep any water it is given";
    out.complete = false;
    return out;
  }
  Search(m, limits, out).start();
  return out;
}

std::optional<int> fewestTaps(const BoardModel& m) {
  const SearchResult r = solve(m);
  if (!r.solvable) return std::nullopt;
  return r.taps;
}

}  // namespace rillmark
