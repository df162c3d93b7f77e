#include "tools/levels/analysis.h"

#include "core/game_script.h"
#include "rules/level_check.h"
#include "core/map_handler.h"
#include "rules/tile_templates.h"
#include "tools/levels/game_board.h"

namespace rillmark::levels {
namespace {

std::string cellList(uint64_t cells) {
  std::string out;
  for (int i = 0; i < kCellCount; ++i)
    if (cells >> i & 1) out += (out.empty() ? "" : " ") + std::to_string(i);
  return out.empty() ? "none" : out;
}

// The model must see exactly the water the game sees.
void compareWet(const char* when, uint64_t model, uint64_t game, LevelAnalysis& a) {
  if (model != game)
    a.disagreements.push_back(std::string(when) + ": the game wets cells " + cellList(game) +
                              ", the model " + cellList(model));
}

// Plays the fewest-taps solution tap by tap, as counted turns, with the level's
// move limit armed.
void proveBest(const LevelSource& source, LevelAnalysis& a) {
  GameBoard board(source.number);
  std::string error;
  board.load(source.text, error);
  // The game arms the limits of its own limited levels whatever the document says.
  if (GameScript::hasRotateCount && GameScript::rotateCount <= 0)
    a.problems.push_back("the game limits moves on this level, but its \"turn\" allows none");
  if (GameScript::hasTimeRequire && GameScript::timeRequire <= 0)
    a.problems.push_back("the game limits time on this level, but its \"time\" allows none");
  // Any document's move limit is played, not only the one the game arms itself.
  if (!GameScript::hasRotateCount) board.armTurnLimit(a.model.turn);
  const std::vector<int> order = tapOrder(a.search.best);
  for (size_t k = 0; k < order.size(); ++k) {
    if (board.finished()) {
      a.disagreements.push_back("the game finished the level after " + std::to_string(k) + " of " +
                                std::to_string(order.size()) + " taps");
      return;
    }
    board.harness().tap(order[k]);
  }
  if (!board.finished()) {
    a.problems.push_back("the fewest-taps solution does not finish the level in the game");
    return;
  }
  compareWet("solved", a.model.evaluate(a.search.best), board.wet(), a);
}

}  // namespace

std::optional<LevelAnalysis> analyse(const LevelSource& source, std::string& error, const SearchLimits& limits) {
  LevelAnalysis a;
  a.name = source.name;
  for (const auto& p : checkLevelText(source.text, tileTemplateCount())) a.structure.push_back(describe(p));
  {
    GameBoard board(source.number);
    if (!board.load(source.text, error)) return std::nullopt;
    a.model = BoardModel::fromDocument(*level::document(board.slot()));
    // A turn evaluation of the board as laid out: what any first tap elsewhere would give.
    board.turnAndEvaluate(Taps{});
    a.finishedAtStart = board.finished();
    compareWet("start", a.model.evaluate(Taps{}), board.wet(), a);
  }
  a.search = solve(a.model, limits);
  for (const auto& s : a.structure) a.problems.push_back(s);
  if (!a.search.error.empty()) a.problems.push_back(a.search.error);
  if (!a.search.complete && a.search.error.empty())
    a.problems.push_back("the search was cut short after " + std::to_string(a.search.nodes) + " steps");
  if (a.finishedAtStart) a.problems.push_back("the level is finished in its starting orientations");
  if (a.model.ends == 0) a.problems.push_back("the level has no sprout");
  if (a.search.complete && !a.search.solvable) a.problems.push_back("no orientations finish the level");
  if (a.search.solvable) {
    if (a.model.turn > 0 && a.model.turn < a.search.taps)
      a.problems.push_back("the move limit " + std::to_string(a.model.turn) + " is below the fewest taps " +
                           std::to_string(a.search.taps));
    proveBest(source, a);
    // Distinct solutions must also finish by the game's own evaluation (the
    // first few: each proof builds a board).
    for (size_t k = 0; k < a.search.distinct.size() && k < 64; ++k) {
      const Taps& t = a.search.distinct[k].taps;
      GameBoard board(source.number);
      board.load(source.text, error);
      board.turnAndEvaluate(t);
      if (!board.finished()) {
        a.disagreements.push_back("a solution the model found does not finish in the game");
        break;
      }
      compareWet("a solution", a.model.evaluate(t), board.wet(), a);
    }
  }
  for (const auto& d : a.disagreements) a.problems.push_back("model and game disagree: " + d);
  return a;
}

}  // namespace rillmark::levels
