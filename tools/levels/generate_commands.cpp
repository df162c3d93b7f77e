// generate, batch and rating.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/map_handler.h"

#include "core/generated_play.h"
#include "core/level_generator.h"
#include "core/soil.h"
#include "platform/files.h"
#include "tools/levels/analysis.h"
#include "tools/levels/game_board.h"
#include "tools/levels/tool.h"

namespace rillmark::levels {
namespace {

template <class T>
bool number(const std::string& s, T& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

struct Options {
  uint64_t seed = 1, from = 1;
  int count = 1, difficulty = 0;
  std::string out;
  std::string daily;          // the daily level of this date
  int endless = -1;           // the endless level at this depth of run `run`
  uint32_t run = 1;
};

bool parse(const char* cmd, const std::vector<std::string>& args, Options& o, std::ostream& err) {
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    const bool value = k + 1 < args.size();
    bool ok = value;
    if (a == "--seed" && value) ok = number(args[++k], o.seed);
    else if (a == "--from" && value) ok = number(args[++k], o.from);
    else if (a == "--count" && value) ok = number(args[++k], o.count) && o.count >= 1 && o.count <= 100000;
    else if (a == "--difficulty" && value) ok = number(args[++k], o.difficulty);
    else if (a == "--out" && value) o.out = args[++k];
    else if (a == "--daily" && value) {
      if (!generated::dayNumber(o.daily = args[++k])) {
        err << "rillmark-levels " << cmd << ": " << generated::noSuchDate(o.daily) << "\n";
        return false;
      }
    }
    else if (a == "--endless" && value) ok = number(args[++k], o.endless) && o.endless >= 0;
    else if (a == "--run" && value) ok = number(args[++k], o.run);
    else ok = false;
    if (!ok) {
      err << "rillmark-levels " << cmd << ": bad or unexpected argument '" << a << "'\n";
      return false;
    }
  }
  if (!o.daily.empty()) {
    const long day = *generated::dayNumber(o.daily);
    o.seed = generated::dailySeed(day);
    o.difficulty = generated::dailyDifficulty(day);
  } else if (o.endless >= 0) {
    o.seed = generated::endlessSeed(o.run, o.endless);
    o.difficulty = generated::endlessDifficulty(o.endless);
  }
  if (o.difficulty < kMinDifficulty || o.difficulty > kMaxDifficulty) {
    err << "rillmark-levels " << cmd << ": --difficulty must be 1 to 10\n";
    return false;
  }
  return true;
}

// The rules every generated level keeps, checked by the game's own board and
// the full search rather than by the generator's shortcuts.
std::vector<std::string> generatedProblems(const std::string& text, const LevelAnalysis& a) {
  std::vector<std::string> out = a.problems;
  const SearchResult& r = a.search;
  if (r.solvable && r.distinct.size() != 1)
    out.push_back(std::to_string(r.distinct.size()) + " solutions on the tiles the water must pass");
  const int path = scrambleBase(a.model, r.bestPath);
  if (r.solvable && r.taps * 5 < path * 4)
    out.push_back(std::to_string(r.taps) + " taps for " + std::to_string(path) + " path tiles");
  if (r.solvable) {
    GameBoard board;
    std::string error;
    board.load(text, error);
    board.turnAndEvaluate(r.best);
    for (int i = 0; i < kCellCount; ++i) {
      Soil* s = board.harness().soil(i);
      if (s && s->isEnd && s->polutionID != 0)
        out.push_back("cell " + std::to_string(i) + ": the sprout gets dirty water");
    }
  }
  return out;
}

}  // namespace

int generateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (!parse("generate", args, o, err)) return kExitUsage;
  const auto level = generateLevel(o.seed, o.difficulty);
  if (!level) {
    err << "rillmark-levels generate: no level passed for seed " << o.seed << "\n";
    return kExitTool;
  }
  if (o.out.empty()) {
    out << level->document;
  } else if (!files::writeAllBytes(o.out, level->document)) {
    err << "rillmark-levels generate: cannot write " << o.out << "\n";
    return kExitTool;
  }
  return kExitOk;
}

int batchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (!parse("batch", args, o, err)) return kExitUsage;
  int code = kExitOk;
  out << "seed\tdifficulty\trating\tband\ttaps\ttiles\tattempts\tchecks\n";
  for (int k = 0; k < o.count; ++k) {
    const uint64_t seed = o.from + uint64_t(k);
    const auto level = generateLevel(seed, o.difficulty);
    if (!level) {
      out << seed << "\t" << o.difficulty << "\t-\t-\t-\t-\t-\tno level\n";
      code = kExitLevel;
      continue;
    }
    std::string error;
    const auto a = analyse({"seed " + std::to_string(seed), 0, level->document}, error);
    std::vector<std::string> problems = a ? generatedProblems(level->document, *a) : std::vector{error};
    if (a && rateLevel(a->model, a->search).band != o.difficulty) problems.push_back("rated out of its band");
    if (generateLevel(seed, o.difficulty)->document != level->document) problems.push_back("not reproducible");
    char score[16];
    std::snprintf(score, sizeof score, "%.2f", level->rating.score);
    out << seed << "\t" << o.difficulty << "\t" << score << "\t" << level->rating.band << "\t" << level->rating.taps
        << "\t" << level->rating.pathTiles << "\t" << level->attempts << "\t"
        << (problems.empty() ? "passed" : "FAILED") << "\n";
    for (const auto& p : problems) err << "seed " << seed << ": " << p << "\n";
    if (!problems.empty()) code = kExitLevel;
  }
  return code;
}

int ratingCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "rillmark-levels rating: takes no arguments\n";
    return kExitUsage;
  }
  std::vector<double> scores;
  out << "level\trating\tband\ttaps\ttiles\tspecials\tsprouts\tsearch\n";
  for (int n = 1; n <= kLevelCount; ++n) {
    std::string error;
    auto source = loadLevelSource(std::to_string(n), error);
    auto a = source ? analyse(*source, error) : std::nullopt;
    if (!a) {
      err << "rillmark-levels rating: " << error << "\n";
      return kExitTool;
    }
    const LevelRating r = rateLevel(a->model, a->search);
    scores.push_back(r.score);
    char score[16];
    std::snprintf(score, sizeof score, "%.2f", r.score);
    out << n << "\t" << score << "\t" << r.band << "\t" << r.taps << "\t" << r.pathTiles << "\t" << r.specials
        << "\t" << r.sprouts << "\t" << r.nodes << "\n";
  }
  // Spearman's rank correlation of rating against level order.
  std::vector<int> order(scores.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return scores[size_t(a)] < scores[size_t(b)]; });
  std::vector<double> rank(scores.size());
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j + 1 < order.size() && scores[size_t(order[j + 1])] == scores[size_t(order[i])]) ++j;
    for (size_t k = i; k <= j; ++k) rank[size_t(order[k])] = double(i + j) / 2.0 + 1.0;
    i = j + 1;
  }
  double d2 = 0;
  for (size_t i = 0; i < rank.size(); ++i) d2 += (rank[i] - double(i + 1)) * (rank[i] - double(i + 1));
  const double n = double(rank.size());
  char rho[16];
  std::snprintf(rho, sizeof rho, "%.3f", 1.0 - 6.0 * d2 / (n * (n * n - 1.0)));
  out << "spearman\t" << rho << "\n";
  return kExitOk;
}

}  // namespace rillmark::levels
