#include "core/generated_play.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <future>

#include "core/game_script.h"
#include "core/level_generator.h"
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

// Civil dates to day numbers and back (proleptic Gregorian calendar).
long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Hard levels take a fifth of a second to make: that happens beside the
// frames, while the loading panel fills, and the play screen's first look
// waits for it only if it is not done yet. Without threads (a browser build
// may have none) the level is made at that first look.
void enter(Mode mode, int difficulty, uint64_t seed) {
  play.mode = mode;
  play.difficulty = difficulty;
  play.seed = seed;
  GameScript::selectedLevel = kGeneratedLevel;
  pending = std::async(std::launch::async | std::launch::deferred,
                       [seed, difficulty] { return generateLevel(seed, difficulty); })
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

std::optional<long> dayNumber(const std::string& s) {
  int y = 0, m = 0, d = 0;
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  // Digits only: from_chars would take "-999" for a year.
  auto num = [&](size_t at, size_t len, int& out) {
    for (size_t k = at; k < at + len; ++k)
      if (s[k] < '0' || s[k] > '9') return false;
    std::from_chars(s.data() + at, s.data() + at + len, out);
    return true;
  };
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d) || y < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return std::nullopt;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return std::nullopt;
  return daysFromCivil(y, m, d);
}

std::string isoDate(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  const long y = yoe + era * 400 + (m <= 2);
  char buf[32];  // room for any year a long can hold
  std::snprintf(buf, sizeof buf, "%04ld-%02d-%02d", y, m, d);
  return buf;
}

int dailyDifficulty(long day) {
  static constexpr int kByWeekday[] = {2, 3, 4, 5, 6, 7, 9};  // Monday first
  const long weekday = ((day % 7) + 7 + 3) % 7;                // 1970-01-01 was a Thursday
  return kByWeekday[weekday];
}

uint64_t dailySeed(long day) { return uint64_t(day) * 2654435761ull + 0x5eed; }

uint64_t endlessSeed(uint32_t run, int depth) {
  // Run and depth side by side are one number for each pair; the mix (a
  // bijection) spreads neighbours apart, so no two levels share a seed.
  uint64_t z = uint64_t(run) << 32 | uint32_t(depth);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

int endlessDifficulty(int depth) { return std::clamp(1 + depth / 3, kMinDifficulty, kMaxDifficulty); }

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
  enter(Mode::Endless, endlessDifficulty(depth), endlessSeed(run, depth));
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

std::string noSuchDate(const std::string& date) { return "no such date: " + date.substr(0, 32); }

const char* difficultyWord(int difficulty) {
  static constexpr const char* kWords[] = {"very easy", "easy", "easy",   "medium", "medium",
                                           "tricky",    "tricky", "hard", "hard",   "very hard"};
  return kWords[std::clamp(difficulty, kMinDifficulty, kMaxDifficulty) - kMinDifficulty];
}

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
