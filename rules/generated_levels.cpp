#include "rules/generated_levels.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "rules/level_generator.h"

namespace rillmark::generated {
namespace {

// Civil dates to day numbers and back (proleptic Gregorian calendar).
long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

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
  // Monday first: one step up every day, the hardest on Sunday.
  static constexpr int kByWeekday[] = {2, 3, 4, 6, 7, 8, kMaxDifficulty};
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

int endlessGrowth(int depth) {
  const int pastTop = depth / 3 + 1 - kMaxDifficulty;
  return std::clamp(pastTop, 0, kMaxGrowth);
}

std::string noSuchDate(const std::string& date) { return "no such date: " + date.substr(0, 32); }

const char* difficultyWord(int difficulty) {
  static constexpr const char* kWords[] = {"very easy", "easy", "easy",   "medium", "medium",
                                           "tricky",    "tricky", "hard", "hard",   "very hard"};
  return kWords[std::clamp(difficulty, kMinDifficulty, kMaxDifficulty) - kMinDifficulty];
}

}  // namespace rillmark::generated
