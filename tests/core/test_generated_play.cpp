#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_script.h"
#include "core/generated_play.h"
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
  for (const char* d : {"1970-01-01", "2000-02-29", "2026-12-23", "2027-01-01", "2099-12-31"}) {
    const auto n = dayNumber(d);
    ASSERT_TRUE(n) << d;
    EXPECT_EQ(isoDate(*n), d);
  }
  EXPECT_EQ(*dayNumber("2027-01-01") - *dayNumber("2026-12-31"), 1);
  for (const char* d : {"", "2026-13-01", "2026-02-29", "2026-04-31", "26-12-23", "2026/12/23", "2026-12-2x"})
    EXPECT_FALSE(dayNumber(d)) << d;
}

TEST_F(GeneratedPlay, TheWeekRisesFromAnEasyMondayToAHardSunday) {
  const long monday = *dayNumber("2026-12-21");
  int previous = 0;
  for (int k = 0; k < 7; ++k) {
    EXPECT_GT(dailyDifficulty(monday + k), previous) << k;
    previous = dailyDifficulty(monday + k);
  }
  EXPECT_EQ(dailyDifficulty(monday + 7), dailyDifficulty(monday));
  EXPECT_NE(dailySeed(monday), dailySeed(monday + 7));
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

TEST_F(GeneratedPlay, EndlessRunsGetHarderAndKeepTheirPlaceAndBest) {
  EXPECT_EQ(endlessDifficulty(0), 1);
  EXPECT_EQ(endlessDifficulty(3), 2);
  EXPECT_EQ(endlessDifficulty(500), 10);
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
