#include "core/generated_play.h"

#include <algorithm>
#include <future>

#include "core/game_script.h"
#include "rules/level_generator.h"
#include "core/level_selection.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/stored_int.h"

namespace rillmark::generated {
namespace {

Play play;
// The level being made for `play`; read once, by the first look at it.
std::shared_future<std::optional<GeneratedLevel>> pending;

// A build without threads aborts at the thread std::async would start, rather
// than fall back to making the level when it is first looked at.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kMaking = std::launch::deferred;
#else
constexpr std::launch kMaking = std::launch::async | std::launch::deferred;
#endif

// Hard levels take a fifth of a second to make: that happens beside the
// frames, while the loading panel fills, and the play screen's first look
// waits for it only if it is not done yet. Without threads (a browser build
// may have none) the level is made at that first look.
void enter(Mode mode, int difficulty, uint64_t seed, int growth = 0) {
  play.mode = mode;
  play.difficulty = difficulty;
  play.growth = growth;
  play.seed = seed;
  GameScript::selectedLevel = kGeneratedLevel;
  pending = std::async(kMaking,
                       [seed, difficulty, growth] { return generateLevel(seed, difficulty, growth); })
                .share();
}

void settle() {
  if (!pending.valid()) return;
  const auto level = pending.get();
  pending = {};
  auto doc = level ? json::parse(level->document) : std::nullopt;
  if (!doc) {
    log::write("generated level: none for seed " + std::to_string(play.seed) + " at difficulty " +
               std::to_string(play.difficulty));
    stop();
    return;
  }
  play.text = level->document;
  play.document = std::move(doc);
}

constexpr int kMaxRun = (1 << 30) - 1;
// Days from 0001-01-01 to 9999-12-31: no streak can be longer.
constexpr int kMaxStreak = 3652059;

uint32_t runSeed() {
  // A run's levels come from its own seed, chosen when the run begins, so two
  // players' runs differ but a resumed run gives back the level it left.
  if (const auto run = storedInt("endlessRun", 1, kMaxRun)) return uint32_t(*run);
  const int run = device::randomRange(1, kMaxRun + 1);
  Prefs::setInt("endlessRun", run);
  return uint32_t(run);
}

int storedDepth(const char* key) { return storedInt(key, 0, kMaxEndlessDepth).value_or(0); }

}  // namespace

const Play& current() {
  settle();
  return play;
}

bool active() {
  settle();
  return play.mode != Mode::Off;
}

bool startDaily(const std::string& date) {
  stop();
  const auto day = dayNumber(date);
  if (!day) {
    log::write("daily level: " + noSuchDate(date));
    return false;
  }
  enter(Mode::Daily, dailyDifficulty(*day), dailySeed(*day));
  play.date = date;
  return true;
}

bool startEndless() {
  stop();
  const int depth = storedDepth("endlessDepth");
  const uint32_t run = runSeed();
  enter(Mode::Endless, endlessDifficulty(depth), endlessSeed(run, depth), endlessGrowth(depth));
  play.depth = depth;
  play.run = run;
  return true;
}

void stop() {
  // Waits for a level still being made (its thread cannot be cut short).
  pending = {};
  play = Play{};
  // The play screen goes back to the thirty levels.
  if (GameScript::selectedLevel == kGeneratedLevel) GameScript::selectedLevel = LevelSelection::storedLevel();
}

void complete() {
  if (!active()) return;
  if (play.mode == Mode::Daily) {
    const auto last = dayNumber(Prefs::getString("dailyLast", ""));
    const long today = *dayNumber(play.date);
    // The same day again changes nothing. A last day after today (a clock
    // that was set ahead) is a missed day, or the streak would stay frozen.
    if (!last || today != *last) {
      const int streak = storedInt("dailyStreak", 1, kMaxStreak).value_or(0);
      Prefs::setInt("dailyStreak", last && today == *last + 1 ? std::min(streak + 1, kMaxStreak) : 1);
      Prefs::setString("dailyLast", play.date);
    }
    Prefs::setInt("daily_" + play.date, 1);
  } else {
    const int done = std::min(play.depth + 1, kMaxEndlessDepth);
    Prefs::setInt("endlessDepth", done);
    if (done > storedDepth("endlessBest")) Prefs::setInt("endlessBest", done);
  }
}

bool nextEndless() {
  if (play.mode != Mode::Endless) return false;
  return startEndless();
}

int dailyStreak(const std::string& today) {
  const auto last = dayNumber(Prefs::getString("dailyLast", "")), now = dayNumber(today);
  if (!last || !now || *now - *last > 1 || *now < *last) return 0;
  return storedInt("dailyStreak", 1, kMaxStreak).value_or(0);
}

bool dailyDone(const std::string& date) { return Prefs::getInt("daily_" + date, 0) == 1; }
int endlessDepth() { return storedDepth("endlessDepth"); }
int endlessBest() { return storedDepth("endlessBest"); }

std::string banner() {
  if (play.mode == Mode::Daily) {
    static constexpr const char* kWeekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                "Friday", "Saturday", "Sunday"};
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    const long day = dayNumber(play.date).value_or(0);
    const int month = std::stoi(play.date.substr(5, 2)), date = std::stoi(play.date.substr(8, 2));
    // The word follows the difficulty the day was given, however the week is curved.
    return std::string(kWeekdays[((day % 7) + 7 + 3) % 7]) + " " + std::to_string(date) + " " + kMonths[month - 1] +
           "\nDaily · " + difficultyWord(play.difficulty);
  }
  if (play.mode == Mode::Endless) return "Endless " + std::to_string(play.depth + 1);
  return "";
}

std::string recordKey(const char* what) {
  if (play.mode == Mode::Daily) return std::string(what) + "Daily_" + play.date;
  // A new run's levels differ from an old run's at the same depth.
  return std::string(what) + "Endless_" + std::to_string(play.run) + "_" + std::to_string(play.depth + 1);
}

}  // namespace rillmark::generated
