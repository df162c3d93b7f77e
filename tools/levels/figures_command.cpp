// figures: what the generator makes, measured. Per difficulty over many seeds,
// the daily's weekdays over a year, and the rating against the built-in order.
#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "rules/deduction.h"
#include "core/generated_play.h"
#include "rules/level_generator.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "tools/levels/analysis.h"
#include "tools/levels/game_board.h"
#include "tools/levels/tool.h"

namespace rillmark::levels {
namespace {

std::string fixed(double v, int places = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

template <class T>
T quantile(std::vector<T> v, double q) {
  if (v.empty()) return T{};
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

struct Pieces {
  int pumps = 0, purifiers = 0, doors = 0, tiles = 0;
};
Pieces piecesOf(const BoardModel& m) {
  Pieces p;
  for (const ModelCell& c : m.cells) {
    if (c.hidden) continue;
    ++p.tiles;
    p.pumps += c.pump;
    p.purifiers += c.purifier;
    p.doors += c.door;
  }
  return p;
}

// Whether the one solution, played on the game's own board, waters every
// sprout with clean water.
bool cleanSprouts(const std::string& text, const Taps& solution) {
  GameBoard board;
  std::string error;
  if (!board.load(text, error)) return false;
  board.turnAndEvaluate(solution);
  if (!board.finished()) return false;
  for (int i = 0; i < kCellCount; ++i) {
    const Soil* s = board.harness().soil(i);
    if (s && s->isEnd && s->polutionID != 0) return false;
  }
  return true;
}

}  // namespace

double spearmanWithOrder(const std::vector<double>& scores) {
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
  return 1.0 - 6.0 * d2 / (n * (n * n - 1.0));
}

int figuresCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int seeds = 1000;
  std::string from = "2027-01-04";
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string flag = args[k];
    const bool value = k + 1 < args.size();
    bool ok = value;
    if (args[k] == "--seeds" && value) {
      const std::string& s = args[++k];
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), seeds);
      ok = ec == std::errc() && p == s.data() + s.size() && seeds >= 1 && seeds <= 100000;
    } else if (args[k] == "--year-from" && value) {
      from = args[++k];
      ok = generated::dayNumber(from).has_value();
    } else {
      ok = false;
    }
    if (!ok) {
      err << "rillmark-levels figures: bad or unexpected argument '" << flag << "'\n";
      return kExitUsage;
    }
  }
  int code = kExitOk;
  out << "## Per difficulty, seeds 1-" << seeds << "\n\n"
      << "| difficulty | made | median ms | p95 ms | worst ms | retries median / p95 / worst | taps | path tiles | "
         "sprouts | pumps / purifiers / doors (median) | levels with pumps / purifiers / doors | fill min / median | "
         "rating range | "
         "solved by reasoning | with a trial | clean water at every sprout |\n"
      << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (int d = kMinDifficulty; d <= kMaxDifficulty; ++d) {
    std::vector<double> ms;
    std::vector<int> retries, taps, path, sprouts, fill, pumpCount, purifierCount, doorCount;
    int made = 0, pumps = 0, purifiers = 0, doors = 0, reasoned = 0, trial = 0, clean = 0;
    double lo = 1e9, hi = -1e9;
    for (int s = 1; s <= seeds; ++s) {
      const auto t0 = std::chrono::steady_clock::now();
      const auto level = generateLevel(uint64_t(s), d);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      if (!level) continue;
      ++made;
      retries.push_back(level->attempts - 1);
      const BoardModel m = BoardModel::fromDocument(*json::parse(level->document));
      // Checked again from the document alone, with the trial the difficulty allows.
      const Deduction check = deduce(m, {d == kMaxDifficulty ? 1 : 0});
      reasoned += check.solved;
      clean += check.solved && cleanSprouts(level->document, check.taps);
      trial += check.trials > 0;
      const Pieces p = piecesOf(m);
      pumpCount.push_back(p.pumps);
      purifierCount.push_back(p.purifiers);
      doorCount.push_back(p.doors);
      pumps += p.pumps > 0;
      purifiers += p.purifiers > 0;
      doors += p.doors > 0;
      fill.push_back(p.tiles);
      taps.push_back(level->rating.taps);
      path.push_back(level->rating.pathTiles);
      sprouts.push_back(level->rating.sprouts);
      lo = std::min(lo, level->rating.score);
      hi = std::max(hi, level->rating.score);
    }
    if (made != seeds || reasoned != made || clean != made) code = kExitLevel;
    auto share = [&](int n) { return fixed(100.0 * n / std::max(1, made), 0) + " %"; };
    out << "| " << d << " | " << made << " | " << fixed(quantile(ms, 0.5)) << " | " << fixed(quantile(ms, 0.95))
        << " | " << fixed(quantile(ms, 1.0)) << " | " << quantile(retries, 0.5) << " / " << quantile(retries, 0.95)
        << " / " << quantile(retries, 1.0) << " | " << quantile(taps, 0.5) << " | " << quantile(path, 0.5) << " | "
        << quantile(sprouts, 0.5) << " | " << quantile(pumpCount, 0.5) << " / " << quantile(purifierCount, 0.5)
        << " / " << quantile(doorCount, 0.5) << " | " << share(pumps) << " / " << share(purifiers) << " / " << share(doors)
        << " | " << quantile(fill, 0.0) << " / " << quantile(fill, 0.5) << " | " << fixed(std::floor(lo * 100) / 100, 2)
        << "-" << fixed(std::floor(hi * 100) / 100, 2) << " | " << share(reasoned) << " | " << share(trial) << " | " << share(clean) << " |\n";
  }

  // A year of dailies from a Monday.
  const long first = *generated::dayNumber(from);
  static const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  std::vector<int> byDay[7];
  std::vector<int> difficulty(7, 0);
  for (long day = first; day < first + 365; ++day) {
    const int weekday = int(((day % 7) + 7 + 3) % 7);
    const int d = generated::dailyDifficulty(day);
    difficulty[size_t(weekday)] = d;
    const auto level = generateLevel(generated::dailySeed(day), d);
    if (level) byDay[weekday].push_back(level->rating.taps);
  }
  out << "\n## Dailies " << from << " and the 364 days after\n\n| weekday | difficulty | levels | median taps |\n"
      << "|---|---|---|---|\n";
  int previous = -1;
  for (int w = 0; w < 7; ++w) {
    const int median = quantile(byDay[w], 0.5);
    out << "| " << kDays[w] << " | " << difficulty[size_t(w)] << " | " << byDay[w].size() << " | " << median
        << " |\n";
    if (median < previous) code = kExitLevel;
    previous = median;
  }

  // Endless runs, every third depth: the difficulty and growth, and what the
  // levels of twenty runs at that depth are like.
  out << "\n## Endless, runs 1-20\n\n| depth | difficulty | growth | median rating | median taps | median fill |\n"
      << "|---|---|---|---|---|---|\n";
  for (int depth = 0; depth <= 39; depth += 3) {
    std::vector<double> rating;
    std::vector<int> taps, fill;
    const int d = generated::endlessDifficulty(depth), g = generated::endlessGrowth(depth);
    for (uint32_t run = 1; run <= 20; ++run) {
      const auto level = generateLevel(generated::endlessSeed(run, depth), d, g);
      if (!level) {
        code = kExitLevel;
        continue;
      }
      rating.push_back(level->rating.score);
      taps.push_back(level->rating.taps);
      fill.push_back(piecesOf(BoardModel::fromDocument(*json::parse(level->document))).tiles);
    }
    out << "| " << depth << " | " << d << " | " << g << " | " << fixed(quantile(rating, 0.5), 2) << " | "
        << quantile(taps, 0.5) << " | " << quantile(fill, 0.5) << " |\n";
  }

  std::vector<double> scores;
  for (int n = 1; n <= kLevelCount; ++n) {
    std::string error;
    auto source = loadLevelSource(std::to_string(n), error);
    auto a = source ? analyse(*source, error) : std::nullopt;
    if (!a) {
      err << "rillmark-levels figures: " << error << "\n";
      return kExitTool;
    }
    scores.push_back(rateLevel(a->model, a->search).score);
  }
  out << "\nRank correlation of the rating with the built-in levels' order: "
      << fixed(spearmanWithOrder(scores), 3) << "\n";
  return code;
}

}  // namespace rillmark::levels
