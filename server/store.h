#pragma once
// Everything the service keeps, on either engine: players, the best daily
// score of each player and day, the endless levels each player proved, and the
// boards read from them. The schema is versioned; opening a store brings an
// older database up to date.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"
#include "server/names.h"

namespace rillmark::server {

inline constexpr int kSchemaVersion = 2;

struct PlayerRecord {
  int64_t id = 0;
  std::string name;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string name;
  int taps = 0;         // daily: fewest taps
  int64_t timeMs = 0;   // daily: shortest time with them
  int depth = 0;        // endless: levels finished in one run
};

struct DailyOutcome {
  bool improved = false;  // this play is now the player's best of the day
  int taps = 0;           // the best kept
  int64_t timeMs = 0;
};

struct EndlessOutcome {
  int reached = 0;  // levels of this run the server has, from its first without a gap
  int best = 0;     // the player's deepest run
};

class Store {
 public:
  // `boards`, when given, answers the boards' reads (a streaming replica of
  // `db`); everything else, and every write, goes to `db`.
  explicit Store(std::unique_ptr<Database> db, std::unique_ptr<Database> boards = nullptr);
  Database& database() { return *db_; }

  // Applies the migrations the database lacks, up to `upTo`; the version after.
  int migrate(int upTo = kSchemaVersion);
  int schemaVersion();

  // nullopt when the name is taken (by its key).
  std::optional<int64_t> addPlayer(const Name& name, const std::string& tokenHash, int64_t nowMs);
  std::optional<PlayerRecord> playerByToken(const std::string& tokenHash);
  void setHighScore(int64_t player, int64_t score);

  // Keeps the play when it beats the player's best of the day (fewer taps, then
  // less time); the same play again changes nothing.
  DailyOutcome submitDaily(int64_t player, const std::string& day, int taps, int64_t timeMs,
                           const std::string& digest, int64_t nowMs);
  EndlessOutcome submitEndless(int64_t player, int64_t run, int depth, int taps, int64_t timeMs,
                               const std::string& digest, int64_t nowMs);
  int endlessReached(int64_t player, int64_t run);

  // Fewest taps, then shortest time, then earliest.
  std::vector<BoardEntry> dailyTop(const std::string& day, int limit);
  int64_t dailyFinishers(const std::string& day);
  // The player's entry and `around` entries either side; empty when not on the board.
  std::vector<BoardEntry> dailyAround(const std::string& day, int64_t player, int around);
  std::vector<BoardEntry> endlessTop(int limit);

 private:
  Database& boards() { return boards_ ? *boards_ : *db_; }
  std::unique_ptr<Database> db_, boards_;
};

}  // namespace rillmark::server
