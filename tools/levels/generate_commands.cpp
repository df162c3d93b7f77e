// generate, batch and rating.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/map_handler.h"

#include "rules/deduction.h"
#include "core/generated_play.h"
#include "rules/level_generator.h"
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
  int growth = 0;             // past the hardest difficulty (generateLevel's `growth`)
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
    else if (a == "--growth" && value) ok = number(args[++k], o.growth) && o.growth >= 0 && o.growth <= kMaxGrowth;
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
    o.growth = generated::endlessGrowth(o.endless);
  }
  if (o.difficulty < kMinDifficulty || o.difficulty > kMaxDifficulty) {
    err << "rillmark-levels " << cmd << ": --difficulty must be 1 to 10\n";
    return false;
  }
  if (o.growth > 0 && o.difficulty != kMaxDifficulty) {
    err << "rillmark-levels " << cmd << ": --growth is for difficulty 10 only\n";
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
  const auto level = generateLevel(o.seed, o.difficulty, o.growth);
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
    const auto level = generateLevel(seed, o.difficulty, o.growth);
    if (!level) {
      out << seed << "\t" << o.difficulty << "\t-\t-\t-\t-\t-\tno level\n";
      code = kExitLevel;
      continue;
    }
    std::string error;
    const auto a = analyse({"seed " + std::to_string(seed), 0, level->document}, error);
    std::vector<std::string> problems = a ? generatedProblems(level->document, *a) : std::vector{error};
    if (a) {
      if (!ratedFor(rateLevel(a->model, a->search), o.difficulty, o.growth))
        problems.push_back("rated out of its band");
    }
    if (a && !deduce(a->model, {o.difficulty == kMaxDifficulty ? 1 : 0}).solved)
      problems.push_back("not solved by reasoning alone");
    if (generateLevel(seed, o.difficulty, o.growth)->document != level->document)
      problems.push_back("not reproducible");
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
  out << "level\trating\tband\ttaps\ttiles\tspecials\tsprouts\tsearch\treasoning\thardest rule\tfacts\t"
         "by rule\n";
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
    // Whether reasoning alone finishes it, or one step of trial is needed too.
    const Deduction plain = deduce(a->model), d = deduce(a->model, {1});
    std::string byRule;
    for (int rule = kDeadEnd; rule <= kLookahead; ++rule)
      byRule += (rule > kDeadEnd ? "," : "") + std::to_string(d.uses[size_t(rule)]);
    out << n << "\t" << score << "\t" << r.band << "\t" << r.taps << "\t" << r.pathTiles << "\t" << r.specials
        << "\t" << r.sprouts << "\t" << r.nodes << "\t"
        << (plain.solved ? "alone" : d.solved ? "with a trial" : "not solved") << "\t" << ruleName(d.hardest)
        << "\t" << d.steps << "\t" << byRule << "\n";
  }
  char rho[16];
  std::snprintf(rho, sizeof rho, "%.3f", spearmanWithOrder(scores));
  out << "spearman\t" << rho << "\n";
  return kExitOk;
}

}  // namespace rillmark::levels
