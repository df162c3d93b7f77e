// render and report.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include <unistd.h>

#include "rules/level_generator.h"
#include "core/map_handler.h"
#include "platform/files.h"
#include "tools/levels/analysis.h"
#include "tools/levels/render.h"
#include "tools/levels/tool.h"

namespace rillmark::levels {
namespace {

std::string fixed2(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

struct Counts {
  int tiles = 0, sprouts = 0, fountains = 0, pumps = 0, purifiers = 0, doors = 0;
};

Counts count(const BoardModel& m) {
  Counts c;
  for (const ModelCell& cell : m.cells) {
    if (cell.hidden) continue;
    ++c.tiles;
    c.sprouts += cell.end;
    c.fountains += cell.source;
    c.pumps += cell.pump;
    c.purifiers += cell.purifier;
    c.doors += cell.door;
  }
  return c;
}

std::string limits(const BoardModel& m) {
  std::string out;
  if (m.turn > 0) out += std::to_string(m.turn) + " moves";
  if (m.time > 0) out += (out.empty() ? "" : ", ") + std::to_string(m.time) + " s";
  return out.empty() ? "-" : out;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> plain;
  bool solved = false;
  for (const auto& a : args) {
    if (a == "--solved") {
      solved = true;
    } else if (!a.empty() && a[0] == '-') {
      err << "rillmark-levels render: unknown option '" << a << "'\n";
      return kExitUsage;
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() != 2) {
    err << "rillmark-levels render: usage: render LEVEL OUT.png [--solved]\n";
    return kExitUsage;
  }
  std::string error;
  auto source = loadLevelSource(plain[0], error);
  if (!source) {
    err << "rillmark-levels render: " << error << "\n";
    return kExitUsage;
  }
  std::optional<LevelAnalysis> a;
  if (solved) {
    a = analyse(*source, error);
    if (!a) {
      err << "rillmark-levels render: " << error << "\n";
      return kExitUsage;
    }
    if (!a->search.solvable) {
      err << "rillmark-levels render: " << source->name << " has no solution to show\n";
      return kExitLevel;
    }
  }
  Drawer drawer;
  if (!drawer.draw(*source, a ? &a->search.best : nullptr, plain[1], error)) {
    err << "rillmark-levels render: " << error << "\n";
    return drawer.ok() && error.rfind("not valid JSON", 0) == 0 ? kExitUsage : kExitTool;
  }
  out << plain[1] << "\n";
  return kExitOk;
}

int reportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1) {
    err << "rillmark-levels report: usage: report [SHEET.png]\n";
    return kExitUsage;
  }
  const std::string sheet = args.empty() ? "rillmark-levels-sheet.png" : args[0];
  out << "| level | tiles | sprouts | fountains | pumps | purifiers | doors | fewest taps | path tiles | "
         "taps per path tile | solutions | limits | problems |\n";
  out << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  int code = kExitOk;
  std::vector<SheetEntry> shots;
  Drawer drawer;
  // The run's own folder (made private by the tool), not a guessable name in
  // the shared temporary folder where another user could have put links.
  const auto dir = std::filesystem::path(files::persistentDataPath()) / "sheet";
  std::filesystem::create_directories(dir);
  for (int n = 1; n <= kLevelCount; ++n) {
    std::string error;
    auto source = loadLevelSource(std::to_string(n), error);
    auto a = source ? analyse(*source, error) : std::nullopt;
    if (!a) {
      out << "| " << n << " | " << error << " |||||||||||\n";
      code = kExitLevel;
      continue;
    }
    const Counts c = count(a->model);
    const SearchResult& r = a->search;
    const int path = scrambleBase(a->model, r.bestPath);
    out << "| " << n << " | " << c.tiles << " | " << c.sprouts << " | " << c.fountains << " | " << c.pumps << " | "
        << c.purifiers << " | " << c.doors << " | " << (r.solvable ? std::to_string(r.taps) : "none") << " | "
        << path << " | " << (r.solvable && path ? fixed2(double(r.taps) / path) : "-") << " | "
        << r.distinct.size() << (r.distinctCapped ? "+" : "") << " | " << limits(a->model) << " | "
        << (a->problems.empty() ? "-" : a->problems.front()) << " |\n";
    if (!a->problems.empty()) code = kExitLevel;
    const std::string png = (dir / ("lv" + std::to_string(n) + ".png")).string();
    if (auto frame = drawer.draw(*source, nullptr, png, error)) {
      shots.push_back({png, *frame, "Level " + std::to_string(n)});
    } else {
      err << "rillmark-levels report: level " << n << ": " << error << "\n";
    }
  }
  std::string error;
  if (shots.empty() || !writeContactSheet(shots, sheet, error)) {
    err << "rillmark-levels report: no contact sheet: " << (error.empty() ? "nothing was drawn" : error) << "\n";
    if (code == kExitOk) code = kExitTool;
  } else {
    out << "\ncontact sheet: " << sheet << "\n";
  }
  std::filesystem::remove_all(dir);
  return code;
}

// One generated board of each difficulty, as it starts and solved.
int sheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  uint64_t seed = 1;
  std::string sheet;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--seed" && k + 1 < args.size()) {
      const std::string& v = args[++k];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (ec != std::errc() || p != v.data() + v.size()) {
        err << "rillmark-levels sheet: bad --seed '" << v << "'\n";
        return kExitUsage;
      }
    } else if (sheet.empty() && !args[k].empty() && args[k][0] != '-') {
      sheet = args[k];
    } else {
      err << "rillmark-levels sheet: usage: sheet OUT.png [--seed N]\n";
      return kExitUsage;
    }
  }
  if (sheet.empty()) {
    err << "rillmark-levels sheet: usage: sheet OUT.png [--seed N]\n";
    return kExitUsage;
  }
  Drawer drawer;
  // The run's own folder, as the report's sheet uses.
  const auto dir = std::filesystem::path(files::persistentDataPath()) / "generated-sheet";
  std::filesystem::create_directories(dir);
  std::vector<SheetEntry> shots;
  int code = kExitOk;
  for (int d = kMinDifficulty; d <= kMaxDifficulty; ++d) {
    const auto level = generateLevel(seed, d);
    std::string error;
    if (!level) {
      err << "rillmark-levels sheet: no level at difficulty " << d << "\n";
      code = kExitTool;
      continue;
    }
    const LevelSource source{"difficulty " + std::to_string(d), 0, level->document};
    auto a = analyse(source, error);
    for (bool solved : {false, true}) {
      const std::string png = (dir / ("d" + std::to_string(d) + (solved ? "s" : "") + ".png")).string();
      auto frame = drawer.draw(source, solved && a ? &a->search.best : nullptr, png, error);
      if (!frame) {
        err << "rillmark-levels sheet: difficulty " << d << ": " << error << "\n";
        code = kExitTool;
        continue;
      }
      shots.push_back({png, *frame, "Difficulty " + std::to_string(d) + (solved ? " solved" : "")});
    }
  }
  std::string error;
  if (shots.empty() || !writeContactSheet(shots, sheet, error, 4)) {
    err << "rillmark-levels sheet: " << (error.empty() ? "nothing was drawn" : error) << "\n";
    code = kExitTool;
  } else {
    out << sheet << "\n";
  }
  std::filesystem::remove_all(dir);
  return code;
}

}  // namespace rillmark::levels
