#include "core/level_generator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "core/level_check.h"
#include "core/tile_templates.h"
#include "platform/json.h"

namespace rillmark {

uint64_t SeededRandom::next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

int SeededRandom::below(int n) {
  if (n <= 1) return 0;
  const uint64_t range = uint64_t(n);
  const uint64_t limit = ~uint64_t(0) - (~uint64_t(0) % range);
  uint64_t v;
  do v = next();
  while (v >= limit);
  return int(v % range);
}

int moveMargin(int fewestTaps) { return std::max(3, (fewestTaps + 3) / 4); }

LevelRating rateLevel(const BoardModel& m, const SearchResult& r) {
  LevelRating out;
  out.taps = r.taps;
  out.pathTiles = scrambleBase(m, r.bestPath);
  out.nodes = r.nodes;
  for (const ModelCell& c : m.cells) {
    if (c.hidden) continue;
    out.specials += int(c.pump) + int(c.purifier) + int(c.door);
    out.sprouts += int(c.end);
  }
  // Weighted from the built-in levels, whose order a designer chose: the
  // search's branching says how much a player must try, the taps and tiles how
  // long the way is, the special pieces how much there is to think about.
  out.score = 0.55 * std::log2(1.0 + double(r.nodes)) + 0.06 * out.taps + 0.12 * out.pathTiles +
              0.35 * out.specials + 0.35 * out.sprouts;
  static constexpr double kBandStarts[] = {0, 4.6, 5.8, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.2};
  out.band = 1;
  for (int b = 1; b < kMaxDifficulty; ++b)
    if (out.score >= kBandStarts[b]) out.band = b + 1;
  return out;
}

namespace {

bool has(uint64_t set, int i) { return set >> i & 1; }
uint64_t bit(int i) { return 1ull << i; }

// What a difficulty asks for. Ranges are inclusive; the rating decides in the end.
struct Recipe {
  int fountains[2];
  int sprouts[2];
  int branch[2];      // cells from the tree to a new sprout
  int pumps[2];
  int doorsPercent;   // chance of a pair of doors
  int decoyPercent;   // free cells that get a stray pipe
  int waterPurifierPercent;
  int wrongPurifierPercent;
  int limitPercent;   // chance of a move limit
};

constexpr Recipe kRecipes[kMaxDifficulty] = {
    {{1, 1}, {1, 1}, {2, 3}, {0, 0}, 0, 0, 0, 0, 0},
    {{1, 1}, {1, 2}, {3, 4}, {0, 0}, 0, 15, 0, 0, 0},
    {{1, 1}, {2, 2}, {3, 5}, {0, 1}, 0, 30, 0, 0, 0},
    {{1, 1}, {2, 3}, {3, 5}, {1, 1}, 0, 40, 30, 0, 0},
    {{1, 1}, {2, 3}, {4, 6}, {1, 1}, 25, 50, 30, 40, 0},
    {{1, 2}, {3, 3}, {4, 6}, {1, 2}, 35, 60, 30, 50, 0},
    {{1, 2}, {3, 4}, {4, 6}, {1, 2}, 40, 70, 30, 50, 20},
    {{1, 2}, {4, 5}, {4, 7}, {1, 2}, 45, 80, 30, 60, 30},
    {{2, 2}, {4, 6}, {4, 7}, {2, 2}, 50, 85, 30, 60, 30},
    {{2, 3}, {5, 7}, {4, 7}, {2, 3}, 60, 95, 30, 70, 30},
};

struct Templates {
  int fountain = -1, door = -1;
  std::vector<int> pipes;   // every pipe shape, by template number
  std::vector<int> strays;  // pipes that may stand off the way: not the six-way star, which joins everything
  std::vector<uint8_t> edges;  // template number -> openings as a bit set
  Templates() {
    const auto& infos = tileTemplateInfos();
    edges.resize(infos.size());
    for (const auto& t : infos) {
      uint8_t e = 0;
      for (int o : t.openings) e |= uint8_t(1u << o);
      edges[size_t(t.number)] = e;
      if (t.fountain) fountain = t.number;
      else if (t.door && t.openings.size() == 1) door = t.number;
      else if (!t.door && !t.openings.empty()) pipes.push_back(t.number);
    }
    for (int p : pipes)
      if (edges[size_t(p)] != 0x3f) strays.push_back(p);
  }
  // A pipe template and rotation whose openings are exactly `want`.
  bool pipeFor(uint8_t want, int& tmpl, int& rotation) const {
    for (int t : pipes)
      for (int r = 0; r < 6; ++r)
        if (turnEdges(edges[size_t(t)], r) == want) {
          tmpl = t;
          rotation = r;
          return true;
        }
    return false;
  }
  int period(int tmpl) const {
    for (int p : {1, 2, 3})
      if (turnEdges(edges[size_t(tmpl)], p) == edges[size_t(tmpl)]) return p;
    return 6;
  }
};

const Templates& templates() {
  static const Templates t;
  return t;
}

struct Cell {
  int tmpl = 0;
  int rotation = 0;  // as solved
  bool end = false, water = false, pump = false, purifier = false;
  int polutionID = 0, purifierID = 0;
};

enum class Role { Free, Fountain, Pipe, Sprout, Door };

// One attempt: a forest of pipes from each fountain to its sprouts, doors
// joining a far branch to the rest, then pollution, strays and the scramble.
class Builder {
 public:
  Builder(SeededRandom& rng, const Recipe& recipe) : rng_(rng), recipe_(recipe) {
    parent_.fill(-1);
  }

  bool build() {
    const int fountains = pick(recipe_.fountains);
    const int sprouts = std::max(pick(recipe_.sprouts), fountains);
    for (int f = 0; f < fountains; ++f) {
      const int at = randomFree(true);
      if (at < 0) return false;
      role_[size_t(at)] = Role::Fountain;
      tree_ |= bit(at);
      if (!branch(at, pick(recipe_.branch))) return false;
    }
    const bool doors = rng_.chance(recipe_.doorsPercent) && sprouts >= 2;
    int placed = fountains;
    if (doors) {
      if (!doorPair()) return false;
      ++placed;
    }
    for (int tries = 0; placed < sprouts && tries < 40; ++tries) {
      const int from = randomNode();
      if (from >= 0 && branch(from, pick(recipe_.branch))) ++placed;
    }
    if (placed < sprouts) return false;
    pollute();
    return true;
  }

  // The document with every path tile turned away from its solution.
  std::string document(int turnLimit) {
    const Templates& t = templates();
    std::array<Cell, kCellCount> cells{};
    for (int i = 0; i < kCellCount; ++i) {
      if (!has(tree_, i)) continue;
      Cell& c = cells[size_t(i)];
      const uint8_t e = edges_[size_t(i)];
      switch (role_[size_t(i)]) {
        case Role::Fountain:
        case Role::Sprout:
          c.tmpl = t.fountain;
          c.rotation = std::countr_zero(e);
          c.end = role_[size_t(i)] == Role::Sprout;
          c.water = !c.end;
          break;
        case Role::Door:
          c.tmpl = t.door;
          c.rotation = std::countr_zero(e);
          break;
        default:
          t.pipeFor(e, c.tmpl, c.rotation);
      }
      c.pump = pump_[size_t(i)] > 0;
      c.polutionID = pump_[size_t(i)];
      c.purifier = purifier_[size_t(i)] > 0;
      c.purifierID = purifier_[size_t(i)];
    }
    // Strays: pipes off the way that look as if they might belong to it.
    for (int i = 0; i < kCellCount; ++i) {
      if (has(tree_, i) || isPlaceholder(i) || !rng_.chance(recipe_.decoyPercent)) continue;
      Cell& c = cells[size_t(i)];
      c.tmpl = t.strays[size_t(rng_.below(int(t.strays.size())))];
      c.rotation = rng_.below(6);
    }
    std::string out = "{\n";
    if (turnLimit > 0) out += "  \"turn\": " + std::to_string(turnLimit) + ",\n";
    out += "  \"soilList\": [\n";
    for (int i = 0; i < kCellCount; ++i) {
      const Cell& c = cells[size_t(i)];
      int rotation = c.rotation;
      const bool turnable = c.tmpl != 0 && !(c.tmpl == t.fountain && !c.end);
      if (has(tree_, i) && turnable) {
        const int period = t.period(c.tmpl);
        // Early boards ask for a tap or two per tile, as the first levels do.
        const int most = recipe_.decoyPercent < 20 ? std::min(2, period - 1) : period - 1;
        if (period > 1) rotation = (c.rotation - rng_.between(1, most) + 6) % 6;
      }
      auto flag = [](bool b) { return b ? "true" : "false"; };
      out += "    {\"soilID\": " + std::to_string(c.tmpl) + ", \"rotation\": " + std::to_string(rotation) +
             ", \"isEnd\": " + flag(c.end) + ", \"hasWater\": " + flag(c.water) +
             ", \"hasPurifier\": " + flag(c.purifier) + ", \"hasPolution\": " + flag(c.pump) +
             ", \"purifierID\": " + std::to_string(c.purifierID) +
             ", \"polutionID\": " + std::to_string(c.polutionID) + "}" + (i + 1 < kCellCount ? ",\n" : "\n");
    }
    out += "  ]\n}\n";
    return out;
  }

  uint64_t tree() const { return tree_; }

 private:
  int pick(const int (&range)[2]) { return rng_.between(range[0], range[1]); }

  bool free(int cell) const { return onBoard(cell) && !isPlaceholder(cell) && !has(tree_, cell); }

  std::vector<int> freeNeighbours(int cell) const {
    std::vector<int> out;
    for (int e = 0; e < 6; ++e)
      if (int n = neighbour(cell, e); n >= 0 && free(n)) out.push_back(n);
    return out;
  }

  int edgeTo(int from, int to) const {
    for (int e = 0; e < 6; ++e)
      if (neighbour(from, e) == to) return e;
    return -1;
  }

  int randomFree(bool withRoom) {
    std::vector<int> cells;
    for (int i = 0; i < kCellCount; ++i)
      if (free(i) && (!withRoom || !freeNeighbours(i).empty())) cells.push_back(i);
    return cells.empty() ? -1 : cells[size_t(rng_.below(int(cells.size())))];
  }

  // A pipe of the tree that can take one more branch.
  int randomNode() {
    std::vector<int> cells;
    for (int i = 0; i < kCellCount; ++i)
      if (role_[size_t(i)] == Role::Pipe && std::popcount(edges_[size_t(i)]) < 3 && !freeNeighbours(i).empty())
        cells.push_back(i);
    return cells.empty() ? -1 : cells[size_t(rng_.below(int(cells.size())))];
  }

  void join(int from, int to) {
    const int e = edgeTo(from, to);
    edges_[size_t(from)] |= uint8_t(1u << e);
    edges_[size_t(to)] |= uint8_t(1u << oppositeEdge(e));
    tree_ |= bit(to);
    parent_[size_t(to)] = int8_t(from);
  }

  // A walk of `length` pipes from `from` that ends in a sprout.
  bool branch(int from, int length) {
    std::vector<int> walk;
    int at = from;
    uint64_t taken = tree_;
    for (int k = 0; k <= length; ++k) {
      std::vector<int> next;
      for (int e = 0; e < 6; ++e)
        if (int n = neighbour(at, e); n >= 0 && !isPlaceholder(n) && !has(taken, n)) next.push_back(n);
      if (next.empty()) break;
      at = next[size_t(rng_.below(int(next.size())))];
      taken |= bit(at);
      walk.push_back(at);
    }
    if (walk.empty()) return false;
    int prev = from;
    for (size_t k = 0; k < walk.size(); ++k) {
      join(prev, walk[k]);
      role_[size_t(walk[k])] = k + 1 == walk.size() ? Role::Sprout : Role::Pipe;
      prev = walk[k];
    }
    return true;
  }

  // A door at the end of one branch and another far away that starts a new one.
  bool doorPair() {
    const int from = randomNode();
    if (from < 0) return false;
    const auto room = freeNeighbours(from);
    const int a = room[size_t(rng_.below(int(room.size())))];
    join(from, a);
    role_[size_t(a)] = Role::Door;
    std::vector<int> far;
    for (int i = 0; i < kCellCount; ++i) {
      if (!free(i) || freeNeighbours(i).empty()) continue;
      bool touches = false;
      for (int e = 0; e < 6; ++e)
        if (int n = neighbour(i, e); n >= 0 && has(tree_, n)) touches = true;
      if (!touches) far.push_back(i);
    }
    if (far.empty()) return false;
    const int b = far[size_t(rng_.below(int(far.size())))];
    role_[size_t(b)] = Role::Door;
    tree_ |= bit(b);
    return branch(b, pick(recipe_.branch));
  }

  std::vector<int> children(int cell) const {
    std::vector<int> out;
    for (int i = 0; i < kCellCount; ++i)
      if (parent_[size_t(i)] == cell) out.push_back(i);
    return out;
  }

  // A pump on a pipe with one way on, and down that way, before anything
  // branches off, a purifier of its colour (or a water purifier). Between them
  // there may be a purifier of another colour, which does not clean.
  void pollute() {
    const int pumps = pick(recipe_.pumps);
    uint64_t used = 0;
    for (int p = 0, tries = 0; p < pumps && tries < 30; ++tries) {
      std::vector<int> starts;
      for (int i = 0; i < kCellCount; ++i)
        if (role_[size_t(i)] == Role::Pipe && !has(used, i) && children(i).size() == 1) starts.push_back(i);
      if (starts.empty()) return;
      const int pump = starts[size_t(rng_.below(int(starts.size())))];
      std::vector<int> chain;  // pipes after the pump that have one way on
      for (int at = children(pump)[0];;) {
        if (role_[size_t(at)] != Role::Pipe || has(used, at)) break;
        chain.push_back(at);
        const auto next = children(at);
        if (next.size() != 1) break;
        at = next[0];
      }
      if (chain.empty()) continue;
      const int cleanAt = rng_.below(int(chain.size()));
      const int colour = rng_.between(1, 4);
      pump_[size_t(pump)] = colour;
      purifier_[size_t(chain[size_t(cleanAt)])] = rng_.chance(recipe_.waterPurifierPercent) ? 5 : colour;
      used |= bit(pump);
      for (int k = 0; k <= cleanAt; ++k) used |= bit(chain[size_t(k)]);
      if (cleanAt > 0 && rng_.chance(recipe_.wrongPurifierPercent)) {
        const int wrong = colour % 4 + 1;
        purifier_[size_t(chain[size_t(rng_.below(cleanAt))])] = wrong;
      }
      ++p;
    }
  }

  SeededRandom& rng_;
  const Recipe& recipe_;
  uint64_t tree_ = 0;
  std::array<Role, kCellCount> role_{};
  std::array<uint8_t, kCellCount> edges_{};
  std::array<int8_t, kCellCount> parent_{};
  std::array<int, kCellCount> pump_{}, purifier_{};
};

constexpr int kAttempts = 2000;

}  // namespace

std::optional<GeneratedLevel> generateLevel(uint64_t seed, int difficulty) {
  difficulty = std::clamp(difficulty, kMinDifficulty, kMaxDifficulty);
  SeededRandom rng(seed * 0x100000001b3ull + uint64_t(difficulty));
  const SearchLimits limits{2'000'000, 2};
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Recipes of the next bands now and then: a board from the band above that
    // rates low is as good as one from its own.
    int recipe = difficulty;
    if (attempt % 3 == 0) recipe = std::clamp(difficulty + (attempt % 2 ? 1 : -1), kMinDifficulty, kMaxDifficulty);
    Builder b(rng, kRecipes[recipe - 1]);
    if (!b.build()) continue;
    std::string text = b.document(0);
    auto doc = json::parse(text);
    if (!doc || !checkLevel(*doc, tileTemplateCount()).empty()) continue;
    const BoardModel m = BoardModel::fromDocument(*doc);
    if (!m.strayFountains.empty() || m.finishes(Taps{})) continue;
    const SearchResult r = solve(m, limits);
    if (!r.complete || !r.solvable || r.distinct.size() != 1 || r.distinctCapped) continue;
    const LevelRating rating = rateLevel(m, r);
    if (rating.band != difficulty) continue;
    if (rating.pathTiles == 0 || r.taps * 5 < rating.pathTiles * 4) continue;
    if (rng.chance(kRecipes[difficulty - 1].limitPercent)) {
      // The limit goes in front; the cells stay as they were proven.
      const int limit = r.taps + moveMargin(r.taps);
      text.insert(2, "  \"turn\": " + std::to_string(limit) + ",\n");
    }
    return GeneratedLevel{std::move(text), rating, attempt};
  }
  return std::nullopt;
}

}  // namespace rillmark
