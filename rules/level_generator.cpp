#include "rules/level_generator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "rules/level_check.h"
#include "rules/level_document.h"
#include "rules/tile_templates.h"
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

namespace {
// Raw measures from about 0.6 (a board of eight tiles) to 9.5 (a full board
// with every piece) fill the ten bands.
constexpr double kRatingScale = 1.12, kRatingOffset = 0.6;
}  // namespace

int bandOf(double score) { return std::max(1, int(std::floor(score / kBandWidth)) + 1); }

LevelRating rateLevel(const BoardModel& m, const SearchResult& r) {
  LevelRating out = rateLevel(m, deduce(m, {1}));
  out.taps = r.taps;
  out.pathTiles = scrambleBase(m, r.bestPath);
  out.nodes = r.nodes;
  return out;
}

LevelRating rateLevel(const BoardModel& m, const Deduction& d) {
  LevelRating out;
  if (d.solved) {
    // The one solution's taps are the fewest: any other way that finishes
    // holds it, and more.
    for (int i = 0; i < kCellCount; ++i)
      if (d.path >> i & 1) out.taps += d.taps[size_t(i)];
    out.pathTiles = scrambleBase(m, d.path);
  }
  out.reasoned = d.solved;
  out.hardest = d.hardest;
  out.steps = d.steps;
  out.trials = d.trials;
  for (const ModelCell& c : m.cells) {
    if (c.hidden) continue;
    out.specials += int(c.pump) + int(c.purifier) + int(c.door);
    out.sprouts += int(c.end);
  }
  // Weighted against the built-in levels, whose order a designer chose: the
  // hardest rule says what kind of thinking is needed, the facts how much of
  // it, the tiles found to carry water how wide the board is, the sprouts and
  // special pieces how much there is to keep in mind. A board the rules do not
  // finish is rated as if the search had to guess once more.
  const double raw = 0.3 * std::max(0, d.hardest - 1) + 0.2 * std::sqrt(double(d.steps)) +
                     0.05 * std::popcount(d.on) + 0.4 * std::max(0, out.sprouts - 1) +
                     0.4 * std::min(out.specials, 5) + 0.1 * std::sqrt(double(d.trials)) + (d.solved ? 0.0 : 1.5);
  out.score = kRatingScale * (raw - kRatingOffset);
  out.band = bandOf(out.score);
  return out;
}

namespace {

bool has(uint64_t set, int i) { return set >> i & 1; }
uint64_t bit(int i) { return 1ull << i; }

// The cell on the other side of the middle column, and a shape seen in that mirror.
int mirrorCell(int i) { return rowOf(i) * kColumns + (kColumns - 1 - columnOf(i)); }

// What a difficulty asks for. Ranges are inclusive; the rating decides in the end.
struct Recipe {
  int columns, rows;  // the centred part of the board the level keeps to
  int fill;           // tiles on the board at least
  int fountains[2];
  int sprouts[2];
  int branch[2];      // cells from the tree to a new sprout
  int pumps;          // pumps, each with a purifier down its way
  int doorsPercent;   // chance of a pair of doors
  int wrongPurifierPercent;
  int symmetryPercent;  // chance that the tiles stand mirrored about the middle column
  int limitPercent;     // chance of a move limit
  int lookahead;        // steps of trial the reasoning may need
  int mostTaps;         // taps from the solution a path tile starts at, at most
};

// Pumps and purifiers come in at 3, as at level 8 of the thirty; doors at 6,
// as at level 19; both stay from there up.
constexpr Recipe kRecipes[kMaxDifficulty] = {
    {3, 4, 8, {1, 1}, {1, 1}, {2, 3}, 0, 0, 0, 40, 0, 0, 2},
    {3, 5, 10, {1, 1}, {1, 2}, {2, 4}, 0, 0, 0, 40, 0, 0, 2},
    {5, 5, 12, {1, 1}, {1, 2}, {3, 4}, 1, 0, 0, 40, 0, 0, 3},
    {5, 5, 14, {1, 1}, {2, 2}, {3, 4}, 1, 0, 20, 40, 0, 0, 3},
    {5, 6, 16, {1, 1}, {2, 3}, {3, 5}, 1, 0, 30, 40, 0, 0, 3},
    {5, 7, 19, {1, 1}, {2, 3}, {3, 5}, 1, 100, 40, 40, 0, 0, 3},
    {5, 7, 22, {1, 2}, {3, 3}, {3, 5}, 1, 100, 50, 40, 20, 0, 4},
    {5, 7, 25, {1, 2}, {4, 5}, {3, 6}, 2, 100, 50, 40, 30, 0, 4},
    {5, 7, 28, {2, 2}, {5, 6}, {3, 6}, 2, 100, 60, 40, 30, 0, 4},
    {5, 7, 30, {2, 2}, {7, 8}, {3, 6}, 2, 100, 60, 40, 30, 1, 4},
};

struct Templates {
  int fountain = -1, door = -1, cap = -1;
  std::vector<int> pipes;    // every pipe shape, by template number
  std::vector<int> strays;   // pipes that may stand off the way: not the six-way star, which joins everything
  std::vector<int> simple;   // strays of one or two pipe ends, for the first levels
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
    for (int p : pipes) {
      const int arms = std::popcount(edges[size_t(p)]);
      if (arms == 6) continue;
      strays.push_back(p);
      if (arms <= 2) simple.push_back(p);
      if (arms == 1) cap = p;
    }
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

enum class Role { Free, Fountain, Pipe, Sprout, Door, Decoy };

// One attempt: a forest of pipes from each fountain to its sprouts inside a
// centred window, doors joining a far branch to the rest, pollution, then
// decoys around it (mirrored at some seeds) and the scramble.
class Builder {
 public:
  Builder(SeededRandom& rng, const Recipe& recipe, int push) : rng_(rng), recipe_(recipe), push_(push) {
    parent_.fill(-1);
    const int firstColumn = (kColumns - recipe.columns) / 2;
    const int rows = std::clamp(recipe.rows + (push > 0 ? 1 : 0), 1, kRows);
    const int firstRow = (kRows - rows) / 2;
    for (int i = 0; i < kCellCount; ++i) {
      const int c = columnOf(i), r = rowOf(i);
      if (!isPlaceholder(i) && c >= firstColumn && c < firstColumn + recipe.columns && r >= firstRow &&
          r < firstRow + rows)
        window_ |= bit(i);
    }
  }

  bool build(int extraSprouts) {
    const int fountains = pick(recipe_.fountains);
    const int sprouts = std::max(pick(recipe_.sprouts) + extraSprouts, fountains);
    for (int f = 0; f < fountains; ++f) {
      const int at = randomFree(true);
      if (at < 0) return false;
      role_[size_t(at)] = Role::Fountain;
      tree_ |= bit(at);
      if (!branch(at, length())) return false;
    }
    const bool doors = rng_.chance(recipe_.doorsPercent) && sprouts >= 2;
    int placed = fountains;
    if (doors) {
      if (!doorPair()) return false;
      ++placed;
    }
    for (int tries = 0; placed < sprouts && tries < 40; ++tries) {
      const int from = randomNode();
      if (from >= 0 && branch(from, length())) ++placed;
    }
    if (placed < sprouts) return false;
    return pollute();
  }

  // Stray pipes around the tree until the board is as full as asked, every one
  // beside a tile it could meet.
  void decorate(int fill) {
    const Templates& t = templates();
    symmetric_ = rng_.chance(recipe_.symmetryPercent);
    auto add = [&](int i, int tmpl) {
      role_[size_t(i)] = Role::Decoy;
      decoy_[size_t(i)] = tmpl;
      rotation_[size_t(i)] = rng_.below(6);
    };
    const std::vector<int>& kinds = recipe_.mostTaps <= 2 ? t.simple : t.strays;
    auto anyKind = [&] { return kinds[size_t(rng_.below(int(kinds.size())))]; };
    // The tree's mirror image, grown from the middle out so that no part of
    // it stands apart from the rest.
    for (bool grew = symmetric_; grew;) {
      grew = false;
      for (int i = 0; i < kCellCount; ++i) {
        const int m = mirrorCell(i);
        if (!has(tree_, i) || m == i || !has(window_, m) || role_[size_t(m)] != Role::Free || !touchesTile(m))
          continue;
        int tmpl = 0, rotation = 0;
        const bool pipe = role_[size_t(i)] == Role::Pipe && t.pipeFor(edges_[size_t(i)], tmpl, rotation);
        add(m, pipe && std::popcount(t.edges[size_t(tmpl)]) < 6 ? tmpl : anyKind());
        grew = true;
      }
    }
    while (tiles() < fill) {
      std::vector<int> room;
      for (int i = 0; i < kCellCount; ++i)
        if (has(window_, i) && role_[size_t(i)] == Role::Free && touchesTile(i)) room.push_back(i);
      if (room.empty()) break;
      const int at = room[size_t(rng_.below(int(room.size())))];
      add(at, anyKind());
      const int m = mirrorCell(at);
      if (symmetric_ && m != at && has(window_, m) && role_[size_t(m)] == Role::Free && touchesTile(m))
        add(m, anyKind());
    }
  }

  // Every path tile turned away from its solution; a start that wets a sprout
  // is turned again.
  void scramble() {
    const Templates& t = templates();
    for (int i = 0; i < kCellCount; ++i) {
      if (!has(tree_, i) || role_[size_t(i)] == Role::Fountain) continue;
      const int tmpl = templateAt(i), period = t.period(tmpl);
      const int most = std::min(recipe_.mostTaps, period - 1);
      start_[size_t(i)] = period > 1 ? (solvedRotation(i) - rng_.between(1, most) + 6) % 6 : solvedRotation(i);
    }
  }

  LevelDocument document() const {
    const Templates& t = templates();
    LevelDocument doc;
    for (int i = 0; i < kCellCount; ++i) {
      LevelCell& c = doc.cells[size_t(i)];
      const Role role = role_[size_t(i)];
      if (role == Role::Free) continue;
      c.soilID = templateAt(i);
      if (role == Role::Decoy) {
        c.rotation = rotation_[size_t(i)];
        continue;
      }
      c.rotation = role == Role::Fountain ? solvedRotation(i) : start_[size_t(i)];
      c.isEnd = role == Role::Sprout;
      c.hasWater = role == Role::Fountain;
      c.hasPolution = pump_[size_t(i)] > 0;
      c.polutionID = pump_[size_t(i)];
      c.hasPurifier = purifier_[size_t(i)] > 0;
      c.purifierID = purifier_[size_t(i)];
    }
    (void)t;
    return doc;
  }

  uint64_t tree() const { return tree_; }
  uint64_t decoys() const {
    uint64_t out = 0;
    for (int i = 0; i < kCellCount; ++i)
      if (role_[size_t(i)] == Role::Decoy) out |= bit(i);
    return out;
  }
  int tiles() const { return std::popcount(tree_ | decoys()); }
  // A decoy in the way of the reasoning: gone, or left as a cap, which can
  // never carry water on.
  void simplify(int i, bool remove) {
    if (remove) {
      role_[size_t(i)] = Role::Free;
      decoy_[size_t(i)] = 0;
    } else {
      decoy_[size_t(i)] = templates().cap;
    }
  }
  // Decoys cut off from the tree by an earlier simplification go too: a
  // group of pipes standing apart reads as noise.
  void dropIslands() {
    uint64_t joined = tree_;
    const uint64_t all = tree_ | decoys();
    for (bool grew = true; grew;) {
      grew = false;
      for (int i = 0; i < kCellCount; ++i) {
        if (!has(all & ~joined, i)) continue;
        for (int e = 0; e < 6; ++e)
          if (int n = neighbour(i, e); n >= 0 && has(joined, n)) {
            joined |= bit(i);
            grew = true;
            break;
          }
      }
    }
    for (int i = 0; i < kCellCount; ++i)
      if (has(all & ~joined, i)) simplify(i, true);
  }
  // Whether every decoy stands beside a tile whose pipe end could meet it.
  bool decoysMeetSomething() const {
    for (int i = 0; i < kCellCount; ++i)
      if (role_[size_t(i)] == Role::Decoy && !touchesTile(i)) return false;
    return true;
  }

 private:
  int pick(const int (&range)[2]) { return rng_.between(range[0], range[1]); }
  int length() { return pick(recipe_.branch); }

  bool free(int cell) const { return onBoard(cell) && has(window_, cell) && role_[size_t(cell)] == Role::Free; }

  // A neighbour that can turn a pipe end toward this cell (a fountain that
  // gives water only if it already points here).
  bool touchesTile(int i) const {
    for (int e = 0; e < 6; ++e) {
      const int n = neighbour(i, e);
      if (n < 0 || role_[size_t(n)] == Role::Free) continue;
      if (role_[size_t(n)] != Role::Fountain || (edges_[size_t(n)] >> oppositeEdge(e) & 1)) return true;
    }
    return false;
  }

  int templateAt(int i) const {
    const Templates& t = templates();
    switch (role_[size_t(i)]) {
      case Role::Fountain:
      case Role::Sprout: return t.fountain;
      case Role::Door: return t.door;
      case Role::Decoy: return decoy_[size_t(i)];
      case Role::Pipe: {
        int tmpl = 0, rotation = 0;
        t.pipeFor(edges_[size_t(i)], tmpl, rotation);
        return tmpl;
      }
      default: return 0;
    }
  }
  int solvedRotation(int i) const {
    const Role role = role_[size_t(i)];
    if (role == Role::Pipe) {
      int tmpl = 0, rotation = 0;
      templates().pipeFor(edges_[size_t(i)], tmpl, rotation);
      return rotation;
    }
    return std::countr_zero(edges_[size_t(i)]);
  }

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
        if (int n = neighbour(at, e); n >= 0 && free(n) && !has(taken, n)) next.push_back(n);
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
    return branch(b, length());
  }

  std::vector<int> children(int cell) const {
    std::vector<int> out;
    for (int i = 0; i < kCellCount; ++i)
      if (parent_[size_t(i)] == cell) out.push_back(i);
    return out;
  }

  // A pump on a pipe with one way on, and down that way, before anything
  // branches off, a purifier of its colour (or a water purifier). Between them
  // there may be a purifier of another colour, which does not clean. No pump
  // takes water straight from a purifier, which would take its colour away.
  bool pollute() {
    const int pumps = recipe_.pumps;
    uint64_t used = 0;
    int p = 0;
    for (int tries = 0; p < pumps && tries < 30; ++tries) {
      std::vector<int> starts;
      for (int i = 0; i < kCellCount; ++i)
        if (role_[size_t(i)] == Role::Pipe && !has(used, i) && children(i).size() == 1 &&
            (parent_[size_t(i)] < 0 || purifier_[size_t(parent_[size_t(i)])] == 0))
          starts.push_back(i);
      if (starts.empty()) break;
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
      bool feedsPump = false;
      for (int c : children(chain[size_t(cleanAt)])) feedsPump |= pump_[size_t(c)] > 0;
      if (feedsPump) continue;
      const int colour = rng_.between(1, 4);
      pump_[size_t(pump)] = colour;
      purifier_[size_t(chain[size_t(cleanAt)])] = rng_.chance(30) ? 5 : colour;
      used |= bit(pump);
      for (int k = 0; k <= cleanAt; ++k) used |= bit(chain[size_t(k)]);
      if (cleanAt > 0 && rng_.chance(recipe_.wrongPurifierPercent)) {
        const int wrong = colour % 4 + 1;
        purifier_[size_t(chain[size_t(rng_.below(cleanAt))])] = wrong;
      }
      ++p;
    }
    return p == pumps;
  }

  SeededRandom& rng_;
  const Recipe& recipe_;
  int push_ = 0;
  bool symmetric_ = false;
  uint64_t window_ = 0;
  uint64_t tree_ = 0;
  std::array<Role, kCellCount> role_{};
  std::array<uint8_t, kCellCount> edges_{};
  std::array<int8_t, kCellCount> parent_{};
  std::array<int, kCellCount> pump_{}, purifier_{}, decoy_{}, rotation_{}, start_{};
};

constexpr int kAttempts = 400;
constexpr int kSimplifications = 12;

struct Checked {
  BoardModel model;
  std::string text;
};

// The structure the game needs and the rules a generated start keeps.
std::optional<Checked> check(const LevelDocument& doc) {
  std::string text = writeLevelDocument(doc);
  auto parsed = json::parse(text);
  if (!parsed || !checkLevel(*parsed, tileTemplateCount()).empty()) return std::nullopt;
  Checked out{BoardModel::fromDocument(*parsed), std::move(text)};
  if (!out.model.strayFountains.empty() || (out.model.evaluate(Taps{}) & out.model.ends) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::optional<GeneratedLevel> generateLevel(uint64_t seed, int difficulty, int growth) {
  if (difficulty < kMinDifficulty || difficulty > kMaxDifficulty || growth < 0 || growth > kMaxGrowth ||
      (growth > 0 && difficulty != kMaxDifficulty))
    return std::nullopt;
  SeededRandom rng(seed * 0x100000001b3ull + uint64_t(difficulty) + (uint64_t(growth) << 40));
  const Recipe& recipe = kRecipes[difficulty - 1];
  const DeductionLimits reasoning{recipe.lookahead};
  // Boards that rate low come next time a little larger, and the other way.
  int push = 0;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    Builder b(rng, recipe, push + growth);
    if (!b.build(growth + std::max(0, push) / 2)) continue;
    const int fill = recipe.fill + growth;
    b.decorate(std::min(33, fill + std::max(0, push) * 2 + rng.below(3)));
    b.scramble();
    std::optional<Checked> c;
    for (int turn = 0; turn < 4 && !(c = check(b.document())); ++turn) b.scramble();
    if (!c) continue;
    // Decoys that leave the reasoning stuck are made plainer until it finishes.
    Deduction d = deduce(c->model, reasoning);
    for (int k = 0; k < kSimplifications && !d.solved && !d.contradiction; ++k) {
      const uint64_t open = b.decoys() & ~d.off;
      if (!open) break;
      std::vector<int> cells;
      for (int i = 0; i < kCellCount; ++i)
        if (has(open, i)) cells.push_back(i);
      const int at = cells[size_t(rng.below(int(cells.size())))];
      b.simplify(at, b.tiles() > fill);
      b.dropIslands();
      if (b.tiles() < fill || !(c = check(b.document()))) break;
      d = deduce(c->model, reasoning);
    }
    if (!c || !d.solved || b.tiles() < fill || !b.decoysMeetSomething()) continue;
    // Solved by the game's rules alone means one solution (the batch proves
    // it again by search on the game's own board); where the reasoning leaned
    // on clean water, dirty ways that also finish are ruled out by search.
    const BoardModel& m = c->model;
    if (d.promised) {
      // What the game's rules alone force narrows the search.
      const Deduction bare = deduce(m, {0, false});
      const SearchResult r = solve(m, {400'000, 2, bare.off, bare.orientations});
      if (!r.complete || r.distinct.size() != 1 || r.distinctCapped) continue;
    }
    LevelRating rating = rateLevel(m, d);
    if (rating.pathTiles == 0 || rating.taps * 5 < rating.pathTiles * 4) continue;
    // Past the hardest difficulty a board is fuller and rates at least a
    // little higher each time, up to one band beyond.
    if (!ratedFor(rating, difficulty, growth)) {
      const bool low = growth == 0 ? rating.band < difficulty : rating.score < growthFloor(growth);
      push = std::clamp(push + (low ? 1 : -1), -2, 3);
      continue;
    }
    LevelDocument doc = b.document();
    if (rng.chance(recipe.limitPercent)) doc.turn = rating.taps + moveMargin(rating.taps);
    return GeneratedLevel{writeLevelDocument(doc), rating, attempt};
  }
  return std::nullopt;
}

}  // namespace rillmark
