// validate, solve and eval, and the command line around them.
#include <stdlib.h>

#include <charconv>
#include <filesystem>
#include <ostream>

#include "core/board_state.h"
#include "core/game_script.h"
#include "rules/level_check.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "rillmark_version.h"
#include "tools/levels/analysis.h"
#include "tools/levels/game_board.h"
#include "tools/levels/json_out.h"
#include "tools/levels/tool.h"

namespace rillmark::levels {
namespace {

using jsonout::boolean;

std::optional<int> parseCell(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0 || v >= kCellCount) return std::nullopt;
  return v;
}

std::string tapsJson(const BoardModel& m, const Taps& taps, uint64_t only = ~0ull) {
  std::string out = "[";
  bool first = true;
  for (int i = 0; i < kCellCount; ++i) {
    if (!(only >> i & 1) || (only == ~0ull && !taps[size_t(i)]) || !m.cells[size_t(i)].turnable) continue;
    out += (first ? "" : ", ") + std::string("{\"cell\": ") + std::to_string(i) +
           ", \"taps\": " + std::to_string(taps[size_t(i)]) + "}";
    first = false;
  }
  return out + "]";
}

}  // namespace

std::string usage() {
  return "usage: rillmark-levels COMMAND ...\n"
         "  validate LEVEL...               structure checks, per level with cell numbers\n"
         "  solve LEVEL [--all]             fewest taps that finish the level, as JSON\n"
         "  eval LEVEL [--tap CELL]...      the board after the first evaluation and each tap, as JSON\n"
         "  render LEVEL OUT.png [--solved] the board through the game's renderer\n"
         "  report [SHEET.png]              table of the 30 built-in levels and a contact sheet\n"
         "  sheet OUT.png [--seed N]        one generated board of each difficulty, as it starts and solved\n"
         "  generate --seed N --difficulty D [--out FILE]\n"
         "                                  a new level (difficulty 1-10), the same for the same seed\n"
         "  generate --daily YYYY-MM-DD | --endless DEPTH --run R [--out FILE]\n"
         "                                  the game's daily level of that date, or an endless run's level\n"
         "  generate --seed N --difficulty 10 --growth G   (G 1-3) a fuller board past the hardest, as endless gives\n"
         "  batch --from N --count K --difficulty D [--growth G]\n"
         "                                  generates K levels from seed N and proves each\n"
         "  rating                          the difficulty rating of the 30 built-in levels\n"
         "  figures [--seeds N] [--year-from YYYY-MM-DD]\n"
         "                                  what the generator makes, per difficulty over seeds 1-N (1000),\n"
         "                                  the dailies of a year by weekday, the rating against the built-in order\n"
         "LEVEL is a level number 1-30 (the built-in document) or the path of a level document.\n"
         "--version prints the version; --log before the command shows the game's diagnostic log on stderr.\n"
         "Exit: 0 good, 1 a level fails its checks, 2 bad input, 3 the tool could not do its job.\n";
}

namespace {

// The game's code that the commands run (the play screen, its analytics) keeps
// its files in a folder of this run's own: the tool never writes the player's
// data folder.
class ScratchDataFolder {
 public:
  ScratchDataFolder() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    std::string name = (base.empty() ? std::string("/tmp") : base) + "/rillmark-levels-XXXXXX";
    if (::mkdtemp(name.data())) {
      dir_ = name;
      previous_ = files::setPersistentDataPath(dir_);
    }
  }
  ~ScratchDataFolder() {
    if (dir_.empty()) return;
    files::setPersistentDataPath(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return !dir_.empty(); }

 private:
  std::string dir_, previous_;
};

}  // namespace

int run(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  ScratchDataFolder scratch;
  if (!scratch.ok()) {
    err << "rillmark-levels: cannot make a temporary folder\n";
    return kExitTool;
  }
  std::vector<std::string> args = argsIn;
  const bool showLog = !args.empty() && args.front() == "--log";
  if (showLog) args.erase(args.begin());
  log::setQuiet(!showLog);
  if (args.empty()) {
    err << usage();
    return kExitUsage;
  }
  const std::string cmd = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    out << usage();
    return kExitOk;
  }
  if (cmd == "--version") {
    out << "rillmark-levels " << RILLMARK_VERSION << "\n";
    return kExitOk;
  }
  if (cmd == "validate") return validateCommand(rest, out, err);
  if (cmd == "solve") return solveCommand(rest, out, err);
  if (cmd == "eval") return evalCommand(rest, out, err);
  if (cmd == "render") return renderCommand(rest, out, err);
  if (cmd == "report") return reportCommand(rest, out, err);
  if (cmd == "sheet") return sheetCommand(rest, out, err);
  if (cmd == "generate") return generateCommand(rest, out, err);
  if (cmd == "batch") return batchCommand(rest, out, err);
  if (cmd == "rating") return ratingCommand(rest, out, err);
  if (cmd == "figures") return figuresCommand(rest, out, err);
  err << "rillmark-levels: unknown command '" << cmd << "'\n" << usage();
  return kExitUsage;
}

int validateCommand(const std::vector<std::string>& levels, std::ostream& out, std::ostream& err) {
  if (levels.empty()) {
    err << "rillmark-levels validate: name at least one LEVEL\n";
    return kExitUsage;
  }
  int code = kExitOk;
  for (const auto& arg : levels) {
    std::string error;
    auto source = loadLevelSource(arg, error);
    if (!source) {
      err << "rillmark-levels validate: " << error << "\n";
      code = kExitUsage;
      continue;
    }
    const auto problems = checkLevelText(source->text, tileTemplateCount());
    if (problems.empty()) {
      out << source->name << ": ok\n";
      continue;
    }
    for (const auto& p : problems) out << source->name << ": " << describe(p) << "\n";
    if (code == kExitOk) code = kExitLevel;
  }
  return code;
}

int solveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string level;
  bool all = false;
  for (const auto& a : args) {
    if (a == "--all") {
      all = true;
    } else if (level.empty() && (a.empty() || a[0] != '-')) {
      level = a;
    } else {
      err << "rillmark-levels solve: unexpected argument '" << a << "'\n";
      return kExitUsage;
    }
  }
  if (level.empty()) {
    err << "rillmark-levels solve: name a LEVEL\n";
    return kExitUsage;
  }
  std::string error;
  auto source = loadLevelSource(level, error);
  auto a = source ? analyse(*source, error) : std::nullopt;
  if (!a) {
    err << "rillmark-levels solve: " << error << "\n";
    return kExitUsage;
  }
  const SearchResult& r = a->search;
  out << "{\"level\": " << json::jsonQuote(a->name) << ",\n \"solvable\": " << boolean(r.solvable)
      << ",\n \"taps\": " << (r.solvable ? std::to_string(r.taps) : "null")
      << ",\n \"solution\": " << (r.solvable ? tapsJson(a->model, r.best) : "[]")
      << ",\n \"distinct\": " << r.distinct.size() << ",\n \"distinctCapped\": " << boolean(r.distinctCapped)
      << ",\n \"pathTiles\": " << scrambleBase(a->model, r.bestPath)
      << ",\n \"finishedAtStart\": " << boolean(a->finishedAtStart) << ",\n \"turn\": " << a->model.turn
      << ",\n \"time\": " << a->model.time << ",\n \"sweepCut\": " << r.sweepCut
      << ",\n \"searchSteps\": " << r.nodes;
  if (all) {
    out << ",\n \"solutions\": [";
    for (size_t k = 0; k < r.distinct.size(); ++k) {
      out << (k ? ",\n   " : "\n   ") << tapsJson(a->model, r.distinct[k].taps, r.distinct[k].path);
    }
    out << "]";
  }
  out << ",\n \"problems\": " << jsonout::strings(a->problems) << "}\n";
  for (const auto& p : a->problems) err << a->name << ": " << p << "\n";
  if (!a->disagreements.empty() || (!r.complete && r.error.empty())) return kExitTool;
  return a->problems.empty() ? kExitOk : kExitLevel;
}

namespace {

std::string cellJson(GameBoard& board, int i) { return cellStateJson(board.game(), board.slot(), i); }

}  // namespace

int evalCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string level;
  std::vector<int> taps;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--tap") {
      auto cell = k + 1 < args.size() ? parseCell(args[k + 1]) : std::nullopt;
      if (!cell) {
        err << "rillmark-levels eval: --tap needs a cell number 0 to 34\n";
        return kExitUsage;
      }
      taps.push_back(*cell);
      ++k;
    } else if (level.empty()) {
      level = args[k];
    } else {
      err << "rillmark-levels eval: unexpected argument '" << args[k] << "'\n";
      return kExitUsage;
    }
  }
  if (level.empty()) {
    err << "rillmark-levels eval: name a LEVEL\n";
    return kExitUsage;
  }
  std::string error;
  auto source = loadLevelSource(level, error);
  GameBoard board(source ? source->number : 0);
  if (!source || !board.load(source->text, error)) {
    err << "rillmark-levels eval: " << error << "\n";
    return kExitUsage;
  }
  // The game builds what it can of a faulty document; eval shows that board.
  for (const auto& p : checkLevelText(source->text, tileTemplateCount()))
    err << source->name << ": warning: " << describe(p) << "\n";
  for (int cell : taps) {
    Soil* s = board.harness().soil(cell);
    if (!s || !s->gameObject()->activeSelf()) {
      err << "rillmark-levels eval: cell " << cell << " holds no tile to tap\n";
      return kExitUsage;
    }
  }
  for (int cell : taps) board.harness().tap(cell);
  out << "{\"finished\": " << boolean(board.finished()) << ",\n \"cells\": [";
  for (int i = 0; i < kCellCount; ++i) out << (i ? ",\n   " : "\n   ") << cellJson(board, i);
  out << "]}\n";
  return kExitOk;
}

}  // namespace rillmark::levels
