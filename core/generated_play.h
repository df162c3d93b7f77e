#pragma once
// Generated levels on the real play screen: the daily garden (one level per
// calendar day, the same for every player) and the endless run (levels that
// get harder every few steps). While one is in play, GameScript::selectedLevel
// is kGeneratedLevel and the level table answers for it with the generated
// document; the thirty levels and their progress are never touched.
#include <cstdint>
#include <optional>
#include <string>

#include "rules/generated_levels.h"
#include "core/map_handler.h"
#include "platform/json.h"

namespace rillmark::generated {

inline constexpr int kGeneratedLevel = kLevelCount;  // one past the built-in levels

enum class Mode { Off, Daily, Endless };

struct Play {
  Mode mode = Mode::Off;
  std::string date;    // daily: the day it belongs to
  int depth = 0;       // endless: levels finished in this run before this one
  uint32_t run = 0;    // endless: the run's own number
  int difficulty = 0;
  int growth = 0;      // endless past the hardest difficulty: how much fuller its boards are
  uint64_t seed = 0;
  std::string text;
  std::optional<json::Value> document;
};

// Both wait for the level if it is still being made.
const Play& current();
bool active();

// Enters the level and starts making it; false (with one log line) when the
// date is unreadable. A level that cannot be made (never seen) ends the mode
// with one log line when it is first looked at.
bool startDaily(const std::string& isoDate);
// The run where the player left it, or a new run.
bool startEndless();
void stop();

// Keeps what a completed generated level earns: the day done and the streak,
// or the run's next position and best depth. (Taps and time are records,
// kept under recordKey: by date, or by run and depth.)
void complete();
// After a completed endless level: the next one of the run.
bool nextEndless();

// Days in a row with a completed daily level, ending today or yesterday.
int dailyStreak(const std::string& today);
bool dailyDone(const std::string& isoDate);
int endlessDepth();  // levels finished in the current run
int endlessBest();   // the deepest any run went

// What the play screen's banner says, and the record keys of the level. The
// daily's takes two lines: "Sunday 3 January" over "Daily · hard".
std::string banner();
std::string recordKey(const char* what);

}  // namespace rillmark::generated
