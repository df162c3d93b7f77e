#include <gtest/gtest.h>

#include "rules/level_generator.h"
#include "server/names.h"
#include "server_fixture.h"

namespace rillmark::server {
namespace {

using namespace testing;

class Replay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    level_ = LevelCache().daily(kDayNumber());
    ASSERT_TRUE(level_);
  }
  static std::shared_ptr<const BoardModel> level_;
  const BoardModel& m() { return *level_; }
};
std::shared_ptr<const BoardModel> Replay::level_;

TEST_F(Replay, TheLevelsOwnSolutionIsAcceptedWithAndWithoutUndos) {
  Play p = solutionOf(m());
  EXPECT_EQ(verifyPlay(m(), p), std::nullopt);

  // A tap on a tile the solution leaves alone and a turn back: two more taps.
  const int spare = spareCell(m(), p);
  ASSERT_GE(spare, 0);
  Play undone = p;
  undone.log.insert(undone.log.begin(), {{spare, 1, 0}, {spare, -1, kTurnMs}});
  for (size_t i = 2; i < undone.log.size(); ++i) undone.log[i].atMs += 2 * kTurnMs;
  undone.taps += 2;
  undone.timeMs += 2 * kTurnMs;
  if (m().turn == 0 || undone.log.size() <= size_t(m().turn)) {
    EXPECT_EQ(verifyPlay(m(), undone), std::nullopt);
  }
}

TEST_F(Replay, AStrayTurnStillUnderWayAtTheFinishIsCountedNotRefused) {
  const Play good = solutionOf(m());
  const int spare = spareCell(m(), good);
  ASSERT_GE(spare, 0);
  if (m().turn > 0 && good.log.size() >= size_t(m().turn)) GTEST_SKIP() << "no tap to spare";
  // Tapped while the finishing turn ran: the game counts it with the rest.
  Play stray = good;
  stray.log.push_back({spare, 1, good.log.back().atMs + kTurnMs / 2});
  stray.taps += 1;
  stray.timeMs = stray.log.back().atMs + kTurnMs;
  EXPECT_EQ(verifyPlay(m(), stray), std::nullopt);
  Play uncounted = stray;
  --uncounted.taps;
  EXPECT_TRUE(verifyPlay(m(), uncounted));
}

TEST_F(Replay, ForgedPlaysAreRefusedWithTheirReason) {
  const Play good = solutionOf(m());
  ASSERT_GE(good.log.size(), 2u);
  struct Case {
    const char* what;
    std::function<void(Play&)> forge;
    const char* reason;
  };
  const int spare = spareCell(m(), good);
  const Case cases[] = {
      {"does not finish", [](Play& p) { p.log.pop_back(); --p.taps; }, "does not finish"},
      {"fewer taps claimed", [](Play& p) { --p.taps; }, "not"},
      {"more taps claimed", [](Play& p) { ++p.taps; }, "not"},
      {"goes on after the finish",
       [spare](Play& p) {
         p.log.push_back({spare, 1, p.timeMs});
         ++p.taps;
         p.timeMs += kTurnMs;
       },
       "goes on"},
      {"finished before the last turn lands", [](Play& p) { p.timeMs = p.log.back().atMs + kTurnMs - 1; },
       "shorter than the turns take"},
      {"taps out of order", [](Play& p) { std::swap(p.log[0].atMs, p.log[1].atMs); }, "earlier than"},
      {"before the start", [](Play& p) { p.log[0].atMs = -5; }, "before the level began"},
      {"a tile tapped while it turns",
       [](Play& p) {
         p.log.insert(p.log.begin() + 1, {p.log[0].cell, 1, p.log[0].atMs + 10});
         p.log.insert(p.log.begin() + 2, {p.log[0].cell, -1, p.log[0].atMs + 20});
         p.taps += 2;
       },
       "still turning"},
      {"empty", [](Play& p) { p.log.clear(); p.taps = 0; }, "empty"},
  };
  for (const Case& c : cases) {
    Play p = good;
    c.forge(p);
    const auto why = verifyPlay(m(), p);
    ASSERT_TRUE(why) << c.what;
    EXPECT_NE(why->find(c.reason), std::string::npos) << c.what << ": " << *why;
  }
  // A fountain or an empty cell cannot turn.
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (m().cells[size_t(cell)].turnable) continue;
    Play p = good;
    p.log.insert(p.log.begin(), {cell, 1, 0});
    ++p.taps;
    const auto why = verifyPlay(m(), p);
    ASSERT_TRUE(why) << cell;
    EXPECT_NE(why->find("cannot turn"), std::string::npos) << *why;
    break;
  }
}

TEST_F(Replay, QuickTurnsLetATileBeTappedAgainWhileItTurns) {
  Play p = solutionOf(m());
  // Everything in the first tenth of a second: possible only with quick turns.
  for (size_t i = 0; i < p.log.size(); ++i) p.log[i].atMs = int64_t(i);
  p.timeMs = int64_t(p.log.size());
  bool sameCellTwice = false;
  for (size_t i = 1; i < p.log.size(); ++i) sameCellTwice |= p.log[i].cell == p.log[i - 1].cell;
  if (sameCellTwice) {
    EXPECT_TRUE(verifyPlay(m(), p));
  }
  p.quickTurns = true;
  EXPECT_EQ(verifyPlay(m(), p), std::nullopt);
}

TEST(ReadPlay, MalformedBodiesSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"taps":1,"time":5})", "\"log\""},
      {R"({"log":[[1,1]],"taps":1,"time":5})", "[cell, direction, ms]"},
      {R"({"log":[[1,2,0]],"taps":1,"time":5})", "direction"},
      {R"({"log":[[35,1,0]],"taps":1,"time":5})", "off the board"},
      {R"({"log":[[1.5,1,0]],"taps":1,"time":5})", "whole numbers"},
      {R"({"log":[["1",1,0]],"taps":1,"time":5})", "whole numbers"},
      {R"({"log":[[1,1,0]],"time":5})", "\"taps\""},
      {R"({"log":[[1,1,0]],"taps":1,"time":-1})", "\"time\""},
      {R"({"log":[[1,1,0]],"taps":1,"time":1e3})", "\"time\""},
      {R"({"log":[[1,1,0]],"taps":1,"time":5,"quick":1})", "\"quick\""},
  };
  for (const auto& [text, reason] : cases) {
    std::string why;
    const auto doc = json::parse(text);
    ASSERT_TRUE(doc) << text;
    EXPECT_FALSE(readPlay(*doc, &why)) << text;
    EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
  }
  std::string why;
  const auto p = readPlay(*json::parse(R"({"log":[[3,-1,20],[4,1,1200]],"taps":2,"time":2300,"quick":true})"), &why);
  ASSERT_TRUE(p) << why;
  EXPECT_EQ(p->log.size(), 2u);
  EXPECT_EQ(p->log[0].direction, -1);
  EXPECT_EQ(p->log[1].atMs, 1200);
  EXPECT_TRUE(p->quickTurns);
}

TEST(LevelCache, TheServersLevelIsTheGamesLevelForTheDate) {
  LevelCache cache;
  const long day = kDayNumber();
  const auto made = generateLevel(generated::dailySeed(day), generated::dailyDifficulty(day));
  ASSERT_TRUE(made);
  const BoardModel game = BoardModel::fromDocument(*json::parse(made->document));
  const auto server = cache.daily(day);
  ASSERT_TRUE(server);
  for (int c = 0; c < kCellCount; ++c) {
    EXPECT_EQ(server->cells[size_t(c)].openings, game.cells[size_t(c)].openings) << c;
    EXPECT_EQ(server->cells[size_t(c)].end, game.cells[size_t(c)].end) << c;
  }
  EXPECT_EQ(cache.daily(day), server);  // made once
  EXPECT_NE(cache.daily(day + 1), server);
}

// Past the hardest difficulty the game's endless boards grow; the server's must too.
TEST(LevelCache, TheServersEndlessLevelIsTheGamesPastTheHardest) {
  LevelCache cache;
  for (int depth : {2, 31}) {
    const auto made = generateLevel(generated::endlessSeed(7, depth), generated::endlessDifficulty(depth),
                                    generated::endlessGrowth(depth));
    ASSERT_TRUE(made);
    const BoardModel game = BoardModel::fromDocument(*json::parse(made->document));
    const auto server = cache.endless(7, depth);
    ASSERT_TRUE(server);
    for (int c = 0; c < kCellCount; ++c) {
      EXPECT_EQ(server->cells[size_t(c)].openings, game.cells[size_t(c)].openings) << depth << " cell " << c;
      EXPECT_EQ(server->cells[size_t(c)].end, game.cells[size_t(c)].end) << depth << " cell " << c;
    }
  }
}

TEST(Names, WhatANameMayBe) {
  const std::pair<const char*, const char*> accepted[] = {
      {"Ann", "ann"},
      {"  Ann Lee  ", "ann lee"},
      {"x_y-z 9", "x_y-z 9"},
      {"Zoë", "zoë"},
      {"Zoe\xcc\x88", "zoë"},  // e + combining diaeresis: the same name after NFC
      {"STRASSE", "strasse"},
      {"Straße", "strasse"},   // folded, so it meets STRASSE
      {"Дарья", "дарья"},
      {"12345678901234567890", "12345678901234567890"},
  };
  for (const auto& [raw, key] : accepted) {
    const auto n = checkName(raw);
    ASSERT_TRUE(std::holds_alternative<Name>(n)) << raw << ": " << std::get<std::string>(n);
    EXPECT_EQ(std::get<Name>(n).key, key) << raw;
  }
  EXPECT_EQ(std::get<Name>(checkName("Zoe\xcc\x88")).shown, "Zoë");
  EXPECT_EQ(std::get<Name>(checkName("  Ann Lee ")).shown, "Ann Lee");

  const std::pair<const char*, const char*> refused[] = {
      {"Al", "shorter than 3"},
      {"   Al   ", "shorter than 3"},
      {"123456789012345678901", "longer than 20"},
      {"Robert'); DROP TABLE players;--", "longer than 20"},
      {"a;b--", "only letters"},
      {"<b>hi</b>", "only letters"},
      {"tab\there", "only letters"},
      {"two  spaces", "two spaces"},
      {"bad\xff\xfe", "UTF-8"},
  };
  for (const auto& [raw, reason] : refused) {
    const auto n = checkName(raw);
    ASSERT_TRUE(std::holds_alternative<std::string>(n)) << raw;
    EXPECT_NE(std::get<std::string>(n).find(reason), std::string::npos) << raw << ": " << std::get<std::string>(n);
  }
  EXPECT_NE(std::get<std::string>(checkName(std::string("ab\0cd", 5))).find("UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace rillmark::server
