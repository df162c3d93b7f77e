#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "core/game_script.h"
#include "core/generated_play.h"
#include "rules/level_generator.h"
#include "platform/prefs.h"

namespace rillmark {
namespace {

using namespace generated;

class GeneratedPlay : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::deleteAll(); }
  void TearDown() override {
    stop();
    Prefs::deleteAll();
  }
  void finishDaily(const char* date) {
    ASSERT_TRUE(startDaily(date));
    complete();
  }
};

TEST_F(GeneratedPlay, DatesRoundTripAndBadDatesAreRefused) {
  for (const char* d : {"0001-01-01", "1970-01-01", "2000-02-29", "2026-12-23", "2027-01-01", "9999-12-31"}) {
    const auto n = dayNumber(d);
    ASSERT_TRUE(n) << d;
    EXPECT_EQ(isoDate(*n), d);
  }
  EXPECT_EQ(*dayNumber("2027-01-01") - *dayNumber("2026-12-31"), 1);
  for (const char* d : {"", "2026-13-01", "2026-02-29", "2027-02-29", "1900-02-29", "2026-04-31", "26-12-23",
                        "2026/12/23", "2026-12-2x", "0000-01-01", "-999-01-01", "+999-01-01", "2026-+1-01",
                        "2026-01- 1"})
    EXPECT_FALSE(dayNumber(d)) << d;
  EXPECT_FALSE(startDaily("2027-02-29"));
  EXPECT_FALSE(active());
}

TEST_F(GeneratedPlay, TheWeekRisesFromAnEasyMondayToAHardSunday) {
  const long monday = *dayNumber("2026-12-21");
  int previous = 0;
  for (int k = 0; k < 7; ++k) {
    EXPECT_GT(dailyDifficulty(monday + k), previous) << k;
    previous = dailyDifficulty(monday + k);
  }
  EXPECT_EQ(dailyDifficulty(monday + 6), kMaxDifficulty);
  EXPECT_EQ(dailyDifficulty(monday + 7), dailyDifficulty(monday));
  EXPECT_NE(dailySeed(monday), dailySeed(monday + 7));
}

// Every player, every build and the level service must get the same level for
// a date: its document is pinned byte for byte (as a hash of its text). A
// change to the generator that moves these must be a deliberate one.
TEST_F(GeneratedPlay, TheLevelOfADateIsPinnedByteForByte) {
  auto fnv1a = [](const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h;
  };
  const struct {
    const char* date;
    size_t length;
    uint64_t hash;
  } pinned[] = {{"2027-01-03", 5156, 12462280056751629361ull},
                {"2027-01-04", 5165, 9894732704888757810ull},
                {"2028-02-29", 5164, 10307970737502900166ull}};
  for (const auto& p : pinned) {
    ASSERT_TRUE(startDaily(p.date));
    const std::string& text = current().text;
    EXPECT_EQ(text.size(), p.length) << p.date;
    EXPECT_EQ(fnv1a(text), p.hash) << p.date;
    stop();
  }
}

// The daily's banner names the weekday, the date and the day's difficulty in words.
TEST_F(GeneratedPlay, TheDailyBannerSaysTheDayAndItsDifficulty) {
  const struct {
    const char* date;
    const char* day;
  } cases[] = {{"2027-01-03", "Sunday 3 January"}, {"2026-12-21", "Monday 21 December"},
               {"2024-02-29", "Thursday 29 February"}, {"2027-09-22", "Wednesday 22 September"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(startDaily(c.date));
    EXPECT_EQ(banner(), std::string(c.day) + "\nDaily · " + difficultyWord(dailyDifficulty(*dayNumber(c.date))));
  }
  EXPECT_STREQ(difficultyWord(1), "very easy");
  EXPECT_STREQ(difficultyWord(9), "hard");
  EXPECT_STREQ(difficultyWord(10), "very hard");
  EXPECT_STREQ(difficultyWord(0), "very easy");
  EXPECT_STREQ(difficultyWord(11), "very hard");
  // Words never fall as the difficulty rises.
  const char* order[] = {"very easy", "easy", "medium", "tricky", "hard", "very hard"};
  auto rank = [&](const char* w) { return std::find_if(std::begin(order), std::end(order), [&](const char* o) { return std::string(o) == w; }) - std::begin(order); };
  for (int d = 2; d <= 10; ++d) EXPECT_LE(rank(difficultyWord(d - 1)), rank(difficultyWord(d))) << d;
}

TEST_F(GeneratedPlay, TheStreakCountsDaysInARowAndEndsWithAGap) {
  finishDaily("2026-12-21");
  finishDaily("2026-12-22");
  EXPECT_EQ(dailyStreak("2026-12-22"), 2);
  EXPECT_EQ(dailyStreak("2026-12-23"), 2);  // today is not over yet
  EXPECT_EQ(dailyStreak("2026-12-24"), 0);  // a day was missed
  finishDaily("2026-12-22");                // the same day again changes nothing
  EXPECT_EQ(dailyStreak("2026-12-22"), 2);
  finishDaily("2026-12-25");
  EXPECT_EQ(dailyStreak("2026-12-25"), 1);
  EXPECT_TRUE(dailyDone("2026-12-22"));
  EXPECT_FALSE(dailyDone("2026-12-23"));
}

TEST_F(GeneratedPlay, ALastDayAfterTodayIsAMissedDay) {
  // One start with the clock far ahead; the next real day starts a new streak.
  finishDaily("9999-12-31");
  finishDaily("2026-12-21");
  EXPECT_EQ(Prefs::getString("dailyLast"), "2026-12-21");
  EXPECT_EQ(dailyStreak("2026-12-21"), 1);
  finishDaily("2026-12-22");
  EXPECT_EQ(dailyStreak("2026-12-22"), 2);
}

// What a damaged or hand-edited store may hold where a count belongs.
TEST_F(GeneratedPlay, StoredCountsOutOfRangeReadAsAbsent) {
  for (const int bad : {INT_MAX, INT_MIN, -1}) {
    Prefs::deleteAll();
    Prefs::setInt("dailyStreak", bad);
    Prefs::setString("dailyLast", "2026-12-21");
    EXPECT_EQ(dailyStreak("2026-12-22"), 0) << bad;
    finishDaily("2026-12-22");  // the day after: a streak of none goes on to one
    EXPECT_EQ(Prefs::getInt("dailyStreak"), 1) << bad;

    Prefs::setInt("endlessDepth", bad);
    Prefs::setInt("endlessBest", bad);
    EXPECT_EQ(endlessDepth(), 0) << bad;
    EXPECT_EQ(endlessBest(), 0) << bad;
    Prefs::setInt("endlessRun", bad);  // no run: a new one begins
    ASSERT_TRUE(startEndless());
    EXPECT_EQ(current().depth, 0);
    const int run = Prefs::getInt("endlessRun");
    EXPECT_GE(run, 1);
    EXPECT_LT(run, 1 << 30);
    complete();
    EXPECT_EQ(Prefs::getInt("endlessDepth"), 1);
    EXPECT_EQ(Prefs::getInt("endlessBest"), 1);
    stop();
  }
  // A string where a number belongs is no number.
  Prefs::setString("endlessDepth", "5");
  EXPECT_EQ(endlessDepth(), 0);
  // The deepest depth kept stays there rather than wrapping.
  Prefs::setInt("endlessDepth", kMaxEndlessDepth);
  EXPECT_EQ(endlessDepth(), kMaxEndlessDepth);
}

TEST_F(GeneratedPlay, EndlessSeedsNeverCollideAndRecordsBelongToTheirRun) {
  // Run R at depth 1030 was run R+1 at depth 30 when seeds were run*1000 + depth.
  EXPECT_NE(endlessSeed(7, 1030), endlessSeed(8, 30));
  std::set<uint64_t> seen;
  for (uint32_t run : {1u, 2u, 3u, 999u, 1000u, 1001u, (1u << 30) - 1})
    for (int depth = 0; depth < 2000; ++depth) seen.insert(endlessSeed(run, depth));
  EXPECT_EQ(seen.size(), 7u * 2000u);
  EXPECT_NE(endlessSeed(1, 0), dailySeed(0));

  Prefs::setInt("endlessRun", 5);
  ASSERT_TRUE(startEndless());
  const std::string oldRun = recordKey("bestTaps");
  stop();
  ASSERT_TRUE(startEndless());
  EXPECT_EQ(recordKey("bestTaps"), oldRun);  // a resumed run keeps its records
  stop();
  Prefs::setInt("endlessRun", 6);
  ASSERT_TRUE(startEndless());
  EXPECT_NE(recordKey("bestTaps"), oldRun);  // a new run's level 1 is another level
  EXPECT_NE(recordKey("stars"), recordKey("bestTaps"));
}

TEST_F(GeneratedPlay, EndlessRunsGetHarderAndKeepTheirPlaceAndBest) {
  EXPECT_EQ(endlessDifficulty(0), 1);
  EXPECT_EQ(endlessDifficulty(3), 2);
  EXPECT_EQ(endlessDifficulty(500), 10);
  // Past the last band the boards grow, three levels a step, up to the most.
  const struct {
    int depth, growth;
  } growth[] = {{0, 0}, {26, 0}, {27, 0}, {29, 0}, {30, 1}, {33, 2}, {36, 3}, {500, kMaxGrowth}};
  for (const auto& g : growth) EXPECT_EQ(endlessGrowth(g.depth), g.growth) << g.depth;
  ASSERT_TRUE(startEndless());
  EXPECT_EQ(GameScript::selectedLevel, kGeneratedLevel);
  const std::string first = current().text;
  complete();
  ASSERT_TRUE(nextEndless());
  EXPECT_EQ(current().depth, 1);
  EXPECT_NE(current().text, first);
  EXPECT_EQ(banner(), "Endless 2");
  // Leaving and coming back gives the same level of the run.
  const std::string second = current().text;
  stop();
  EXPECT_NE(GameScript::selectedLevel, kGeneratedLevel);
  ASSERT_TRUE(startEndless());
  EXPECT_EQ(current().text, second);
  EXPECT_EQ(endlessBest(), 1);
  // A level table read of the generated slot answers with its document.
  EXPECT_EQ(level::document(kGeneratedLevel), &*current().document);
}

}  // namespace
}  // namespace rillmark
