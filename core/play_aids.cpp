// Undo and records: helps for the player around the rules of play.
#include <cstdio>

#include "core/play_aids.h"

#include "core/game_script.h"
#include "core/grid.h"
#include "core/soil.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "core/level_selection.h"

namespace rillmark {
namespace {

std::string clock(int tenths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
  return buf;
}

}  // namespace

namespace aids {

int focusMove(int from, FocusMove move, const std::function<bool(int)>& visible) {
  for (int at = from;;) {
    int edge = int(move);
    if (move == FocusMove::Left || move == FocusMove::Right) {
      const bool odd = at % kColumns % 2 == 1;
      edge = move == FocusMove::Right ? (odd ? 1 : 2) : (odd ? 5 : 4);
    }
    at = neighbour(at, edge);
    if (at < 0) return -1;
    if (visible(at)) return at;
  }
}

}  // namespace aids

void GameScript::turnCounted(int cell, float angle, bool undo) {
  ++tapsMade;
  if (!undo) turnHistory.push_back({cell, angle});
}

bool GameScript::undoTurn() {
  if (isComplete || isGameOver || turnHistory.empty()) return false;
  const CountedTurn last = turnHistory.back();
  Soil* s = soilAt(last.cell);
  if (!s || !s->startUndo(-last.angle)) return false;
  turnHistory.pop_back();
  return true;
}

std::string GameScript::recordKey(const char* what, int section, int level) {
  return std::string(what) + std::to_string(section) + "_" + std::to_string(level + 1);
}

void GameScript::saveRecords() {
  const int section = LevelSelection::sectionID;
  playSeconds = engine().time() - startTime_;
  Records r;
  r.taps = tapsMade;
  r.tenths = int(playSeconds * 10 + 0.5);
  const std::string tapsKey = recordKey("bestTaps", section, selectedLevel);
  const std::string timeKey = recordKey("bestTime", section, selectedLevel);
  const bool hadTaps = Prefs::hasKey(tapsKey), hadTime = Prefs::hasKey(timeKey);
  r.bestTaps = Prefs::getInt(tapsKey, r.taps);
  r.bestTenths = Prefs::getInt(timeKey, r.tenths);
  r.newTaps = !hadTaps || r.taps < r.bestTaps;
  r.newTime = !hadTime || r.tenths < r.bestTenths;
  if (r.newTaps) Prefs::setInt(tapsKey, r.bestTaps = r.taps);
  if (r.newTime) Prefs::setInt(timeKey, r.bestTenths = r.tenths);
  records = r;
  if (recordsText)
    recordsText->text = "Taps " + std::to_string(r.taps) + " (best " + std::to_string(r.bestTaps) + ")\nTime " +
                        clock(r.tenths) + " (best " + clock(r.bestTenths) + ")";
  // The first completion sets the records without calling them new.
  if (newRecordMark) newRecordMark->setActive((r.newTaps && hadTaps) || (r.newTime && hadTime));
}

}  // namespace rillmark
