#include "core/play_resume.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/game_script.h"
#include "core/generated_play.h"
#include "rules/grid.h"
#include "core/level_selection.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace rillmark::resume {
namespace {

std::string currentKey;
std::string currentDocument;  // a fingerprint of the document played
bool holding = false;         // the screen now ending must not store its level

std::string fingerprint(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string keyFor(int level) {
  if (generated::active())
    return generated::current().mode == generated::Mode::Daily ? "playingDaily" : "playingEndless";
  return "playing" + std::to_string(LevelSelection::sectionID) + "_" + std::to_string(level + 1);
}

std::optional<int> intMember(const json::Value& v, const char* name) {
  const json::Value* m = v.member(name);
  return m && m->isNumber() ? json::parseInt32(m->text()) : std::nullopt;
}

bool nothingHappened(const GameScript& g) {
  return g.tapsMade == 0 && !(GameScript::hasTimeRequire && GameScript::timeRequire < g.getTime(GameScript::selectedLevel));
}

// The stored turns, checked against the board: each on a tile that turns, by
// one step either way (the sign of its angle).
std::optional<std::vector<GameScript::CountedTurn>> readTurns(const json::Value& turns, const GameScript& g) {
  if (!turns.isArray()) return std::nullopt;
  std::vector<GameScript::CountedTurn> out;
  for (size_t i = 0; i < turns.size(); ++i) {
    const json::Value* t = turns.at(i);
    if (!t || t->size() != 2) return std::nullopt;
    const int cell = json::parseInt32(t->at(0)->text()).value_or(-1);
    const int way = json::parseInt32(t->at(1)->text()).value_or(0);
    Soil* s = g.soilAt(cell);
    if (!s || !s->gameObject()->activeSelf() || !turnableKind(s->soilID, s->isEnd) || (way != 1 && way != -1))
      return std::nullopt;
    out.push_back({cell, std::abs(s->rotationAngle) * float(way)});
  }
  return out;
}

// A stored tap log: [[cell, direction, ms], ...] in time order.
bool readLog(const json::Value& log, std::vector<GameScript::LoggedTap>& out) {
  if (!log.isArray()) return false;
  int64_t previous = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const json::Value* t = log.at(i);
    if (!t || t->size() != 3) return false;
    const auto cell = json::parseInt32(t->at(0)->text()), way = json::parseInt32(t->at(1)->text()),
               ms = json::parseInt32(t->at(2)->text());
    if (!cell || *cell < 0 || *cell >= kCellCount || (way != 1 && way != -1) || !ms || *ms < previous) return false;
    previous = *ms;
    out.push_back({*cell, *way, *ms});
  }
  return true;
}

}  // namespace

const std::string& key() { return currentKey; }

bool begin(GameScript& g) {
  holding = false;
  currentKey.clear();
  if (!g.keepsPlayInProgress) return false;
  currentKey = keyFor(GameScript::selectedLevel);
  const json::Value* doc = level::document(GameScript::selectedLevel);
  currentDocument = doc ? fingerprint(doc->raw()) : std::string();
  const std::string text = Prefs::getString(currentKey, "");
  if (text.empty() || !doc) return false;
  const auto state = json::parse(text);
  const json::Value* docMember = state ? state->member("document") : nullptr;
  if (!docMember || docMember->text() != currentDocument) {
    // Another level stood here when it was stored (a download, a new day).
    Prefs::deleteKey(currentKey);
    return false;
  }
  const json::Value* turnsMember = state->member("turns");
  const auto turns = turnsMember ? readTurns(*turnsMember, g) : std::nullopt;
  const auto taps = intMember(*state, "taps"), moves = intMember(*state, "moves"), time = intMember(*state, "time");
  const auto tenths = intMember(*state, "tenths");
  const bool movesFit = !GameScript::hasRotateCount || (moves && *moves >= 1 && *moves <= GameScript::rotateCount);
  const bool timeFit = !GameScript::hasTimeRequire || (time && *time >= 1 && *time <= GameScript::timeRequire);
  if (!turns || !taps || *taps < int(turns->size()) || !tenths || *tenths < 0 || !movesFit || !timeFit) {
    log::write("resume: the stored state of " + currentKey + " does not fit its level; it starts afresh");
    Prefs::deleteKey(currentKey);
    return false;
  }
  // The board as the turns left it: each tile turned by the sum of its turns.
  std::vector<float> turned(size_t(kCellCount), 0);
  for (const auto& t : *turns) turned[size_t(t.cell)] += t.angle;
  for (int i = 0; i < kCellCount; ++i)
    if (turned[size_t(i)] != 0)
      if (Soil* s = g.soilAt(i)) {
        GameObject* o = s->gameObject();
        o->setEulerAngles(o->eulerAngles() + vec3(0, 0, std::fmod(turned[size_t(i)], 360.0f)));
      }
  g.turnHistory = *turns;
  g.tapsMade = *taps;
  g.tapLog.clear();
  const json::Value* logMember = state->member("log");
  g.tapLogWhole = logMember && readLog(*logMember, g.tapLog) && g.tapLog.size() == size_t(*taps);
  if (!g.tapLogWhole) g.tapLog.clear();
  if (const json::Value* q = state->member("quick")) g.quickTurnsUsed = q->text() == "true";
  g.resumeClock(*tenths / 10.0);
  if (GameScript::hasRotateCount) GameScript::rotateCount = *moves;
  if (GameScript::hasTimeRequire) GameScript::timeRequire = *time;
  if (g.lblRotateCount) {
    if (GameScript::hasRotateCount) g.lblRotateCount->text = "Moves: " + std::to_string(GameScript::rotateCount);
    if (GameScript::hasTimeRequire) g.lblRotateCount->text = "Time: " + std::to_string(GameScript::timeRequire) + "s";
  }
  // After the board's first evaluation: the water as the last turn's evaluation left it.
  g.invoke("resumeWater", 0.16f, [&g] {
    if (!GameScript::isComplete && !GameScript::isGameOver) g.what_if();
  });
  return true;
}

// A daily or endless play keeps its tap log, so that a play finished after a
// restart can still prove its score.
static std::string logText(const GameScript& g) {
  if (!generated::active() || !g.tapLogWhole) return "";
  std::string s = ",\"quick\":" + std::string(g.quickTurnsUsed ? "true" : "false") + ",\"log\":[";
  for (size_t i = 0; i < g.tapLog.size(); ++i) {
    const auto& t = g.tapLog[i];
    s += (i ? ",[" : "[") + std::to_string(t.cell) + "," + std::to_string(t.direction) + "," + std::to_string(t.ms) + "]";
  }
  return s + "]";
}

void save(const GameScript& g) {
  if (holding || currentKey.empty() || !g.keepsPlayInProgress) return;
  if (GameScript::isComplete || GameScript::isGameOver || g.isFinish || nothingHappened(g)) {
    if (Prefs::hasKey(currentKey)) {
      Prefs::deleteKey(currentKey);
      Prefs::save();
    }
    return;
  }
  std::string turns;
  for (const auto& t : g.turnHistory) {
    if (!turns.empty()) turns += ",";
    turns += "[" + std::to_string(t.cell) + "," + (t.angle < 0 ? "-1" : "1") + "]";
  }
  const std::string text = "{\"document\":\"" + currentDocument + "\",\"turns\":[" + turns +
                           "],\"taps\":" + std::to_string(g.tapsMade) +
                           ",\"moves\":" + std::to_string(GameScript::hasRotateCount ? GameScript::rotateCount : -1) +
                           ",\"time\":" + std::to_string(GameScript::hasTimeRequire ? GameScript::timeRequire : -1) +
                           ",\"tenths\":" + std::to_string(std::max(0L, std::lround(g.secondsPlayed() * 10))) +
                           logText(g) + "}";
  Prefs::setString(currentKey, text);
  Prefs::save();
}

void forget() {
  holding = true;
  if (!currentKey.empty() && Prefs::hasKey(currentKey)) {
    Prefs::deleteKey(currentKey);
    Prefs::save();
  }
}

}  // namespace rillmark::resume
