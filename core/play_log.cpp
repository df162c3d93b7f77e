// The tap log of a daily or endless play, and its score handed to the queue.
#include <algorithm>
#include <cmath>

#include "core/game_script.h"
#include "core/soil.h"
#include "online/score_queue.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/tween.h"

namespace rillmark {
namespace {

constexpr int64_t kTurnMs = 1000;

bool quickTurnsOn() { return Prefs::getInt(Soil::QuickTurnsKey, 0) == 1; }

int64_t msOf(double seconds) { return std::max<int64_t>(0, std::llround(seconds * 1000)); }

// A tap's time on the play clock, as the service can replay it. Turns are
// logged as they land, and a quick tap can land a later tap's turn before an
// earlier one's, so the log is kept in time order. A turn runs on through a
// pause, which the play clock leaves out: a tile tapped again right after a
// pause would read as tapped while it turned, so without quick turns a tile's
// taps are at least a turn apart on the clock.
int64_t loggedMs(const std::vector<GameScript::LoggedTap>& log, int cell, int64_t ms, bool quick) {
  if (!log.empty()) ms = std::max(ms, log.back().ms);
  if (!quick) {
    for (auto t = log.rbegin(); t != log.rend(); ++t) {
      if (t->cell != cell) continue;
      ms = std::max(ms, t->ms + kTurnMs);
      break;
    }
  }
  return ms;
}

}  // namespace

void GameScript::logTap(int cell, const Soil& s) {
  if (isComplete) return;  // a turn landing after the completion is not part of it
  quickTurnsUsed = quickTurnsUsed || quickTurnsOn();
  const int direction = s.turnAngle() * s.rotationAngle > 0 ? 1 : -1;
  tapLog.push_back({cell, direction, loggedMs(tapLog, cell, msOf(s.turnTappedAt()), quickTurnsOn())});
}

std::vector<GameScript::LoggedTap> GameScript::completedLog() const {
  std::vector<LoggedTap> all = tapLog;
  // The turns still landing, as landingTurns() counts them.
  int landing = 0;
  const int allowed = hasRotateCount ? std::max(0, rotateCount) : kCellCount;
  const Tweens& tweens = engine().tweens();
  for (int i = 0; i < int(soilList.size()) && landing < allowed; ++i) {
    Soil* s = soilAt(i);
    if (!s || !s->isRotating || !tweens.isTweening(s->gameObject(), TweenProperty::Rotation)) continue;
    const int64_t ms = loggedMs(all, i, msOf(s->turnTappedAt()), quickTurnsUsed);
    all.push_back({i, s->turnAngle() * s->rotationAngle > 0 ? 1 : -1, ms});
    ++landing;
  }
  return all;
}

void GameScript::queueScore(const generated::Play& play) {
  if (!scores::serviceConfigured() || !tapLogWhole || play.mode == generated::Mode::Off) return;
  const std::vector<LoggedTap> taps = completedLog();
  if (taps.empty()) return;
  std::string log = "[";
  for (const LoggedTap& t : taps) {
    if (log.size() > 1) log += ",";
    log += "[" + std::to_string(t.cell) + "," + std::to_string(t.direction) + "," + std::to_string(t.ms) + "]";
  }
  log += "]";
  // The level is finished on the board when its last counted turn lands,
  // which may be a moment after the completion noticed it.
  const int64_t timeMs = std::max(msOf(playSeconds), taps.back().ms + (quickTurnsUsed ? 0 : kTurnMs));
  const std::string common = "\"taps\":" + std::to_string(taps.size()) + ",\"time\":" + std::to_string(timeMs) +
                             ",\"log\":" + log + ",\"quick\":" + (quickTurnsUsed ? "true" : "false");
  if (play.mode == generated::Mode::Daily) {
    scores::queue().add("v1/daily", "{\"date\":" + json::jsonQuote(play.date) + "," + common + "}");
  } else {
    scores::queue().add("v1/endless", "{\"run\":" + std::to_string(play.run) + ",\"depth\":" +
                                          std::to_string(play.depth) + "," + common + "}");
  }
}

}  // namespace rillmark
