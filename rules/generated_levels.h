#pragma once
// Which level a generated day or endless depth is: dates, seeds and
// difficulties. The same for every player, every build and the score server.
#include <cstdint>
#include <optional>
#include <string>

namespace rillmark::generated {

// Days since 1970-01-01 for "YYYY-MM-DD" from 0001-01-01 to 9999-12-31,
// nullopt for anything else (2027-02-29 among them).
std::optional<long> dayNumber(const std::string& isoDate);
// What the game and the level tool say of a date dayNumber refuses.
std::string noSuchDate(const std::string& isoDate);
std::string isoDate(long dayNumber);
// Monday easy, Sunday hard.
int dailyDifficulty(long dayNumber);
uint64_t dailySeed(long dayNumber);
// Rises by one every three levels of a run, up to the hardest; from there
// the boards grow fuller every three levels (generateLevel's `growth`).
int endlessDifficulty(int depth);
int endlessGrowth(int depth);
// Different for every run and depth.
uint64_t endlessSeed(uint32_t run, int depth);
// The deepest a run is kept; a stored depth past it reads as none.
inline constexpr int kMaxEndlessDepth = 1'000'000'000;

// A difficulty said in words, from "very easy" (1) to "very hard" (10).
const char* difficultyWord(int difficulty);
}  // namespace rillmark::generated
