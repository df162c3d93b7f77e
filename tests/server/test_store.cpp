#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/store.h"
#include "server/tokens.h"
#include "server_fixture.h"

namespace rillmark::server {
namespace {

using namespace testing;

Name name(const char* raw) { return std::get<Name>(checkName(raw)); }

class StoreTest : public EachEngine {
 protected:
  int64_t add(const char* who, int64_t at = 1) {
    const auto id = store->addPlayer(name(who), hashToken(who), at);
    EXPECT_TRUE(id) << who;
    return id.value_or(0);
  }
  void SetUp() override {
    EachEngine::SetUp();
    if (IsSkipped()) return;
    store = std::make_unique<Store>(open());
    ASSERT_EQ(store->migrate(), kSchemaVersion);
  }
  std::unique_ptr<Store> store;
};

TEST_P(StoreTest, MigrationsBringAnOlderDatabaseUpAndKeepItsRows) {
  store.reset();
  if (GetParam() == "postgresql") address_ = freshPostgresSchema();
  {
    Store old(open("old"));
    EXPECT_EQ(old.migrate(1), 1);
    const auto id = old.addPlayer(name("Early Bird"), hashToken("t"), 5);
    ASSERT_TRUE(id);
    old.submitDaily(*id, kDay, 9, 20000, "d", 6);
  }
  Store now(open("old"));
  EXPECT_EQ(now.schemaVersion(), 1);
  EXPECT_EQ(now.migrate(), kSchemaVersion);
  EXPECT_EQ(now.migrate(), kSchemaVersion);  // again: nothing to do, nothing fails
  EXPECT_EQ(now.schemaVersion(), kSchemaVersion);
  ASSERT_EQ(now.dailyTop(kDay, 10).size(), 1u);
  EXPECT_EQ(now.dailyTop(kDay, 10)[0].name, "Early Bird");
  const auto p = now.playerByToken(hashToken("t"));
  ASSERT_TRUE(p);
  EXPECT_EQ(now.submitEndless(p->id, 7, 0, 3, 4000, "e", 7).reached, 1);  // the newer tables are there
}

TEST_P(StoreTest, NamesAreUniqueIgnoringCaseAndTokensFindTheirPlayer) {
  const int64_t ann = add("Ann Lee");
  EXPECT_FALSE(store->addPlayer(name("ANN LEE"), hashToken("other"), 2));
  EXPECT_FALSE(store->addPlayer(name("  ann lee "), hashToken("other2"), 2));
  const auto p = store->playerByToken(hashToken("Ann Lee"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->id, ann);
  EXPECT_EQ(p->name, "Ann Lee");
  EXPECT_FALSE(store->playerByToken(hashToken("nobody")));
}

TEST_P(StoreTest, ADaysBestIsKeptAndTheSamePlayAgainChangesNothing) {
  const int64_t a = add("Ann");
  auto out = store->submitDaily(a, kDay, 12, 30000, "x", 100);
  EXPECT_TRUE(out.improved);
  EXPECT_FALSE(store->submitDaily(a, kDay, 12, 30000, "x", 200).improved);  // sent again
  EXPECT_FALSE(store->submitDaily(a, kDay, 13, 1000, "y", 300).improved);   // more taps, however quick
  out = store->submitDaily(a, kDay, 12, 25000, "z", 400);
  EXPECT_TRUE(out.improved);
  EXPECT_EQ(out.taps, 12);
  EXPECT_EQ(out.timeMs, 25000);
  out = store->submitDaily(a, kDay, 10, 90000, "w", 500);
  EXPECT_TRUE(out.improved);
  EXPECT_EQ(out.taps, 10);
  EXPECT_EQ(store->dailyFinishers(kDay), 1);
  EXPECT_EQ(store->dailyFinishers("2026-12-22"), 0);
}

TEST_P(StoreTest, TheBoardRanksFewestTapsThenShortestTimeThenEarliest) {
  struct Entry {
    const char* who;
    int taps;
    int64_t time, at;
  };
  const Entry entries[] = {{"Late Tie", 8, 20000, 900}, {"Slow", 8, 50000, 10}, {"Fewest", 6, 99000, 50},
                           {"Early Tie", 8, 20000, 100}, {"Most", 15, 1000, 1}};
  for (const Entry& e : entries) store->submitDaily(add(e.who), kDay, e.taps, e.time, "d", e.at);
  const auto top = store->dailyTop(kDay, 100);
  std::vector<std::string> order;
  for (const auto& e : top) order.push_back(e.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Fewest", "Early Tie", "Late Tie", "Slow", "Most"}));
  EXPECT_EQ(top[1].rank, 2);
  EXPECT_EQ(top[1].taps, 8);
  EXPECT_EQ(top[1].timeMs, 20000);
  EXPECT_EQ(store->dailyTop(kDay, 2).size(), 2u);
}

TEST_P(StoreTest, APlayersRankComesWithTheEntriesAroundIt) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 30; ++i) {
    const std::string who = "Player " + std::to_string(100 + i);
    ids.push_back(add(who.c_str()));
    store->submitDaily(ids.back(), kDay, 5 + i, 10000, "d", i);  // Player 100 first
  }
  auto around = store->dailyAround(kDay, ids[20], 5);
  ASSERT_EQ(around.size(), 11u);
  EXPECT_EQ(around.front().rank, 16);
  EXPECT_EQ(around[5].rank, 21);
  EXPECT_EQ(around[5].name, "Player 120");
  EXPECT_EQ(around.back().rank, 26);
  around = store->dailyAround(kDay, ids[1], 5);  // near the top: fewer above
  ASSERT_EQ(around.size(), 7u);
  EXPECT_EQ(around[1].name, "Player 101");
  around = store->dailyAround(kDay, ids[29], 5);  // last: fewer below
  ASSERT_EQ(around.size(), 6u);
  EXPECT_EQ(around.back().rank, 30);
  EXPECT_TRUE(store->dailyAround(kDay, add("Absent"), 5).empty());
}

TEST_P(StoreTest, AnEndlessRunCountsItsLevelsFromTheFirstWithoutAGap) {
  const int64_t a = add("Ann"), b = add("Bob");
  EXPECT_EQ(store->submitEndless(a, 11, 0, 3, 4000, "a", 1).reached, 1);
  EXPECT_EQ(store->submitEndless(a, 11, 2, 3, 4000, "c", 2).reached, 1);  // level 1 is not in yet
  EXPECT_EQ(store->submitEndless(a, 11, 1, 3, 4000, "b", 3).reached, 3);  // now 0, 1, 2 are
  EXPECT_EQ(store->submitEndless(a, 11, 1, 3, 4000, "b", 4).reached, 3);  // sent again: no double
  EXPECT_EQ(store->submitEndless(a, 12, 0, 3, 4000, "d", 5).best, 3);     // a new, shorter run keeps the best
  EXPECT_EQ(store->endlessReached(a, 11), 3);
  EXPECT_EQ(store->endlessReached(a, 99), 0);
  store->submitEndless(b, 5, 0, 3, 4000, "e", 6);
  store->submitEndless(b, 5, 1, 3, 4000, "f", 7);
  const auto top = store->endlessTop(100);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].name, "Ann");
  EXPECT_EQ(top[0].depth, 3);
  EXPECT_EQ(top[1].name, "Bob");
  EXPECT_EQ(top[1].depth, 2);
}

// Many requests at once, as the service's threads make them: a refused write
// (a name taken in the same moment) leaves the writes beside it alone, and an
// endless run counted from several threads misses none of its levels.
TEST_P(StoreTest, WritesAtOnceNeitherLoseNorDoubleAnything) {
  constexpr int kThreads = 12;
  std::atomic<int> sameNameWon{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      if (store->addPlayer(name("Same Name"), hashToken("same" + std::to_string(t)), 1)) ++sameNameWon;
      const std::string own = "Own " + std::to_string(t);
      EXPECT_TRUE(store->addPlayer(name(own.c_str()), hashToken(own), 1)) << own;
    });
  for (auto& t : threads) t.join();
  threads.clear();
  EXPECT_EQ(sameNameWon, 1);
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(store->playerByToken(hashToken("Own " + std::to_string(t))));

  const int64_t runner = add("Runner");
  for (int depth = kThreads - 1; depth >= 0; --depth)
    threads.emplace_back([&, depth] { store->submitEndless(runner, 77, depth, 3, 4000, "x", depth); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store->endlessReached(runner, 77), kThreads);
  EXPECT_EQ(store->endlessTop(10).at(0).depth, kThreads);
}

TEST_P(StoreTest, BoardsAreReadWhereTheyAreToldAndEverythingElseFromThePrimary) {
  const int64_t ann = add("Ann");
  store->submitDaily(ann, kDay, 7, 9000, "d", 1);
  // A "replica" that is another, empty database shows where each read goes.
  const std::string replicaUrl = GetParam() == "postgresql" ? freshPostgresSchema() : "";
  auto replica = [&] {
    return replicaUrl.empty() ? openSqlite((dir_.path / "replica").string()) : openPostgres(replicaUrl, 2);
  };
  Store(replica()).migrate();
  Store split(open(), replica());
  EXPECT_TRUE(split.dailyTop(kDay, 10).empty());
  EXPECT_EQ(split.dailyFinishers(kDay), 0);
  EXPECT_TRUE(split.dailyAround(kDay, ann, 5).empty());
  const auto p = split.playerByToken(hashToken("Ann"));  // a new player is on the primary at once
  ASSERT_TRUE(p);
  EXPECT_TRUE(split.submitDaily(p->id, kDay, 6, 9000, "e", 2).improved);
  EXPECT_EQ(store->dailyTop(kDay, 1).at(0).taps, 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace rillmark::server
