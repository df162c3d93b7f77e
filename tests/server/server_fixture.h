#pragma once
// What the server's tests share: a fresh database of either engine, and plays
// made from a generated level's own solution.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/generated_play.h"
#include "rules/solver.h"
#include "server/database.h"
#include "server/levels.h"
#include "server/replay.h"

namespace rillmark::server::testing {

// A Monday: the easiest level of the week, quick to make and to solve.
inline const char* kDay = "2026-12-21";
inline long kDayNumber() { return *generated::dayNumber(kDay); }
inline int64_t noonOf(long day) { return int64_t(day) * 86400000 + 12 * 3600000; }

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "rillmark-server-test-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The cluster the ctest fixture started; empty when there is none.
inline std::string postgresAddress() {
  const char* url = std::getenv("RILLMARK_TEST_POSTGRES");
  return url ? url : "";
}

// An address of a schema of its own on the test cluster, so tests do not meet.
inline std::string freshPostgresSchema() {
  static std::atomic<int> counter{0};
  const std::string base = postgresAddress();
  const std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  PGconn* c = PQconnectdb(base.c_str());
  EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PQclear(PQexec(c, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str()));
  PGresult* r = PQexec(c, ("CREATE SCHEMA " + schema).c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  return base + "&options=-csearch_path%3D" + schema;
}

// Both engines run every store and service test.
class EachEngine : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      if (postgresAddress().empty()) GTEST_SKIP() << "no test cluster (RILLMARK_TEST_POSTGRES)";
      address_ = freshPostgresSchema();
    }
  }
  // Another SQLite folder under the test's own for each `folder`.
  std::unique_ptr<Database> open(const std::string& folder = "db") {
    return GetParam() == "sqlite" ? openSqlite((dir_.path / folder).string()) : openPostgres(address_, 8);
  }
  TempDir dir_;
  std::string address_;
};

inline std::string engineName(const ::testing::TestParamInfo<std::string>& p) { return p.param; }

// The level's fewest-taps solution, one tap a second.
inline Play solutionOf(const BoardModel& m, int64_t firstMs = 1000) {
  const SearchResult r = solve(m);
  EXPECT_TRUE(r.solvable);
  Play p;
  int64_t at = firstMs;
  for (int cell = 0; cell < kCellCount; ++cell)
    for (int k = 0; k < r.best[size_t(cell)]; ++k) {
      p.log.push_back({cell, 1, at});
      at += kTurnMs;
    }
  p.taps = int(p.log.size());
  p.timeMs = p.log.empty() ? 0 : p.log.back().atMs + kTurnMs;
  return p;
}

// A turnable cell no solution needs (a tap there and one back change nothing).
inline int spareCell(const BoardModel& m, const Play& solution) {
  for (int c = 0; c < kCellCount; ++c) {
    if (m.cells[size_t(c)].hidden || !m.cells[size_t(c)].turnable || m.cells[size_t(c)].period == 1) continue;
    bool used = false;
    for (const Tap& t : solution.log) used |= t.cell == c;
    if (!used) return c;
  }
  return -1;
}

inline std::string logJson(const Play& p) {
  std::string s = "[";
  for (size_t i = 0; i < p.log.size(); ++i)
    s += (i ? ",[" : "[") + std::to_string(p.log[i].cell) + "," + std::to_string(p.log[i].direction) + "," +
         std::to_string(p.log[i].atMs) + "]";
  return s + "]";
}

inline std::string playJson(const Play& p, const std::string& extra) {
  return "{" + extra + ",\"taps\":" + std::to_string(p.taps) + ",\"time\":" + std::to_string(p.timeMs) +
         ",\"log\":" + logJson(p) + (p.quickTurns ? ",\"quick\":true" : "") + "}";
}

}  // namespace rillmark::server::testing
