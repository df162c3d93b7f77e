// Undo, records, stars and hints: helps for the player around the rules of play.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "core/play_aids.h"

#include "rules/board_model.h"
#include "core/board_state.h"
#include "core/game_script.h"
#include "core/generated_play.h"
#include "rules/grid.h"
#include "core/level_selection.h"
#include "core/map_handler.h"
#include "rules/solver.h"
#include "core/soil.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/stored_int.h"
#include "platform/tween.h"

namespace rillmark {
namespace {

std::string clock(int tenths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
  return buf;
}

// The layout a model was read from, as a key: equal layouts solve alike.
std::string layoutKey(const BoardModel& m) {
  std::string k;
  for (const ModelCell& c : m.cells) {
    k += char(c.tmpl);
    k += char(c.hidden ? 7 : c.rotation);
    k += char((c.source ? 1 : 0) | (c.end ? 2 : 0));
  }
  return k;
}

// Taps per cell from the model's layout to what the built board shows now.
std::optional<Taps> currentTaps(const GameScript& g, const BoardModel& m) {
  Taps taps{};
  for (int i = 0; i < kCellCount; ++i) {
    const ModelCell& c = m.cells[size_t(i)];
    if (c.hidden) continue;
    Soil* s = g.soilAt(i);
    if (!s || s->isRotating) return std::nullopt;
    uint8_t shown = 0;
    for (int e : tileOpeningEdges(*s)) shown |= uint8_t(1u << e);
    int t = 0;
    while (t < c.period && c.at(t) != shown) ++t;
    if (t == c.period) return std::nullopt;  // not the tile the model knows
    taps[size_t(i)] = uint8_t(t);
  }
  return taps;
}

// Turns to take a cell from taps `t` to its solved place, either way round.
int turnsBetween(int t, int period) { return std::min(t, period - t); }

}  // namespace

namespace aids {

int starsFor(int taps, int fewest) {
  if (fewest < 0 || taps <= fewest + kThreeStarSlack) return 3;
  if (taps <= 2 * fewest + kTwoStarSlack) return 2;
  return 1;
}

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

int GameScript::landingTurns() const {
  int n = 0;
  const Tweens& tweens = engine().tweens();
  for (size_t i = 0; i < soilList.size(); ++i)
    if (Soil* s = soilAt(int(i)); s && s->isRotating && tweens.isTweening(s->gameObject(), TweenProperty::Rotation))
      ++n;
  // With a move limit, only the moves left can still count.
  return hasRotateCount ? std::min(n, std::max(0, rotateCount)) : n;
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

void GameScript::prepareAids() {
  static std::map<std::string, int> known;
  fewestTaps = -1;
  const json::Value* doc = level::document(selectedLevel);
  if (!doc) return;
  const BoardModel m = BoardModel::fromDocument(*doc);
  const std::string key = layoutKey(m);
  if (auto it = known.find(key); it != known.end()) {
    fewestTaps = it->second;
    return;
  }
  const SearchResult r = solve(m);
  if (r.solvable && r.complete) fewestTaps = r.taps;
  known[key] = fewestTaps;
}

std::optional<aids::Hint> GameScript::findHint() const {
  const json::Value* doc = level::document(selectedLevel);
  if (!doc || isComplete || isGameOver) return std::nullopt;
  BoardModel m = BoardModel::fromDocument(*doc);
  const auto now = currentTaps(*this, m);
  if (!now) return std::nullopt;
  // Search from the board as it stands, so every answer is counted from here.
  for (int i = 0; i < kCellCount; ++i) {
    ModelCell& c = m.cells[size_t(i)];
    c.openings = c.at((*now)[size_t(i)]);
    c.rotation = (c.rotation + (*now)[size_t(i)]) % 6;
  }
  const SearchResult r = solve(m);
  if (!r.solvable) return std::nullopt;
  // The nearest solution counts turns either way round.
  auto distance = [&](const Taps& t) {
    int d = 0;
    for (int i = 0; i < kCellCount; ++i) d += turnsBetween(t[size_t(i)], m.cells[size_t(i)].period);
    return d;
  };
  const Taps* nearest = &r.best;
  for (const auto& f : r.distinct)
    if (distance(f.taps) < distance(*nearest)) nearest = &f.taps;
  std::optional<aids::Hint> pinnedOnly;
  for (int i = 0; i < kCellCount; ++i) {
    const int t = (*nearest)[size_t(i)];
    if (t == 0) continue;
    const int period = m.cells[size_t(i)].period;
    const aids::Hint h{i, turnsBetween(t, period), period - t < t};
    // A pinned tile is shown only when nothing else is wrong.
    if (Soil* s = soilAt(i); s && s->pinned) {
      if (!pinnedOnly) pinnedOnly = h;
      continue;
    }
    return h;
  }
  return pinnedOnly;
}

void GameScript::resumeClock(double seconds) {
  startTime_ = engine().time() - seconds;
  pausedTotal_ = 0;
  pausedSince_ = -1;
}

double GameScript::playedSeconds() const {
  const double now = engine().time();
  return now - startTime_ - pausedTotal_ - (pausedSince_ >= 0 ? now - pausedSince_ : 0);
}

void GameScript::saveRecords() {
  const int section = LevelSelection::sectionID;
  playSeconds = playedSeconds();
  Records r;
  r.taps = tapsMade + landingTurns();
  // At least a tenth: a stored zero reads as no record.
  r.tenths = int(std::clamp(playSeconds * 10 + 0.5, 1.0, double(INT_MAX)));
  const bool gen = generated::active();
  const std::string tapsKey = gen ? generated::recordKey("bestTaps") : recordKey("bestTaps", section, selectedLevel);
  const std::string timeKey = gen ? generated::recordKey("bestTime") : recordKey("bestTime", section, selectedLevel);
  // A record no play can make (a string, zero, negative) is none, so the next
  // play replaces it instead of never beating it.
  const auto oldTaps = storedInt(tapsKey, 1, INT_MAX), oldTime = storedInt(timeKey, 1, INT_MAX);
  const bool hadTaps = oldTaps.has_value(), hadTime = oldTime.has_value();
  r.bestTaps = oldTaps.value_or(r.taps);
  r.bestTenths = oldTime.value_or(r.tenths);
  r.newTaps = !hadTaps || r.taps < r.bestTaps;
  r.newTime = !hadTime || r.tenths < r.bestTenths;
  if (r.newTaps) Prefs::setInt(tapsKey, r.bestTaps = r.taps);
  if (r.newTime) Prefs::setInt(timeKey, r.bestTenths = r.tenths);
  records = r;
  stars = aids::starsFor(r.taps, fewestTaps);
  const std::string starsKey = gen ? generated::recordKey("stars") : recordKey("stars", section, selectedLevel);
  if (stars > storedInt(starsKey, 1, 3).value_or(0)) Prefs::setInt(starsKey, stars);
  if (dialogComplete)
    for (int i = 0; i < 3; ++i)
      if (GameObject* o = dialogComplete->find("star" + std::to_string(i)))
        if (auto* img = o->getComponent<Image>()) img->sprite = i < stars ? "star-full" : "star-empty";
  if (recordsText)
    recordsText->text = "Taps " + std::to_string(r.taps) + " (best " + std::to_string(r.bestTaps) + ")\nTime " +
                        clock(r.tenths) + " (best " + clock(r.bestTenths) + ")";
  // The first completion sets the records without calling them new.
  if (newRecordMark) newRecordMark->setActive((r.newTaps && hadTaps) || (r.newTime && hadTime));
}

}  // namespace rillmark
