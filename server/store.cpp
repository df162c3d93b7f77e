#include "server/store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>

namespace rillmark::server {
namespace {

// One schema for both engines: plain types, no engine's own column kinds.
// A migration is never edited once released; a change is a new one.
struct Migration {
  int version;
  std::vector<const char*> statements;
};

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> all = {
      {1,
       {"CREATE TABLE players ("
        " id BIGINT PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " name_key TEXT NOT NULL UNIQUE,"
        " token_hash TEXT NOT NULL UNIQUE,"
        " created_ms BIGINT NOT NULL,"
        " seen_ms BIGINT NOT NULL,"
        " high_score BIGINT NOT NULL DEFAULT 0)",
        "CREATE TABLE daily_best ("
        " player_id BIGINT NOT NULL REFERENCES players(id),"
        " day TEXT NOT NULL,"
        " taps INTEGER NOT NULL,"
        " time_ms BIGINT NOT NULL,"
        " stored_ms BIGINT NOT NULL,"
        " log_digest TEXT NOT NULL,"
        " PRIMARY KEY (player_id, day))",
        "CREATE INDEX daily_best_board ON daily_best (day, taps, time_ms, stored_ms, player_id)"}},
      {2,
       {"CREATE TABLE endless_levels ("
        " player_id BIGINT NOT NULL REFERENCES players(id),"
        " run BIGINT NOT NULL,"
        " depth INTEGER NOT NULL,"
        " taps INTEGER NOT NULL,"
        " time_ms BIGINT NOT NULL,"
        " stored_ms BIGINT NOT NULL,"
        " log_digest TEXT NOT NULL,"
        " PRIMARY KEY (player_id, run, depth))",
        "CREATE TABLE endless_runs ("
        " player_id BIGINT NOT NULL REFERENCES players(id),"
        " run BIGINT NOT NULL,"
        " reached INTEGER NOT NULL,"
        " PRIMARY KEY (player_id, run))",
        "CREATE TABLE endless_best ("
        " player_id BIGINT PRIMARY KEY REFERENCES players(id),"
        " depth INTEGER NOT NULL,"
        " run BIGINT NOT NULL,"
        " reached_ms BIGINT NOT NULL)",
        "CREATE INDEX endless_best_board ON endless_best (depth, reached_ms, player_id)"}},
  };
  return all;
}

int64_t randomId() {
  uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) throw DatabaseError("no random bytes");
  return int64_t(v >> 1) | 1;  // positive, never 0
}

BoardEntry dailyEntry(const Row& r, int64_t rank) {
  BoardEntry e;
  e.rank = rank;
  e.name = r.text(0);
  e.taps = int(r.integer(1));
  e.timeMs = r.integer(2);
  return e;
}

}  // namespace

Store::Store(std::unique_ptr<Database> db, std::unique_ptr<Database> boards)
    : db_(std::move(db)), boards_(std::move(boards)) {}

int Store::migrate(int upTo) {
  int version = 0;
  db_->write([&](Sql& sql) {
    db_->lockSchema(sql);
    sql.run("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)");
    const Rows r = sql.run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    version = int(r.at(0).integer(0));
    for (const Migration& m : migrations()) {
      if (m.version <= version || m.version > upTo) continue;
      for (const char* s : m.statements) sql.run(s);
      const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
      sql.run("INSERT INTO schema_migrations (version, applied_ms) VALUES ($1, $2)", {int64_t(m.version), now});
      version = m.version;
    }
  });
  return version;
}

int Store::schemaVersion() {
  int version = 0;
  db_->read([&](Sql& sql) {
    version = int(sql.run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations").at(0).integer(0));
  });
  return version;
}

std::optional<int64_t> Store::addPlayer(const Name& name, const std::string& tokenHash, int64_t nowMs) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int64_t id = randomId();
    bool taken = false;
    try {
      db_->write([&](Sql& sql) {
        if (!sql.run("SELECT 1 FROM players WHERE name_key = $1", {name.key}).empty()) {
          taken = true;
          return;
        }
        sql.run("INSERT INTO players (id, name, name_key, token_hash, created_ms, seen_ms) VALUES ($1, $2, $3, $4, $5, $5)",
                {id, name.shown, name.key, tokenHash, nowMs});
      });
    } catch (const ConstraintError&) {
      // Another process took the name between our look and our insert, or
      // (once in 2^62) the id: looked at again.
      continue;
    }
    if (taken) return std::nullopt;
    return id;
  }
  return std::nullopt;
}

std::optional<PlayerRecord> Store::playerByToken(const std::string& tokenHash) {
  std::optional<PlayerRecord> p;
  db_->read([&](Sql& sql) {
    const Rows r = sql.run("SELECT id, name FROM players WHERE token_hash = $1", {tokenHash});
    if (!r.empty()) p = PlayerRecord{r[0].integer(0), r[0].text(1)};
  });
  return p;
}

void Store::setHighScore(int64_t player, int64_t score) {
  db_->write([&](Sql& sql) {
    sql.run("UPDATE players SET high_score = $2 WHERE id = $1 AND high_score < $2", {player, score});
  });
}

DailyOutcome Store::submitDaily(int64_t player, const std::string& day, int taps, int64_t timeMs,
                                const std::string& digest, int64_t nowMs) {
  DailyOutcome out;
  db_->write([&](Sql& sql) {
    const Rows changed = sql.run(
        "INSERT INTO daily_best (player_id, day, taps, time_ms, stored_ms, log_digest)"
        " VALUES ($1, $2, $3, $4, $5, $6)"
        " ON CONFLICT (player_id, day) DO UPDATE SET taps = excluded.taps, time_ms = excluded.time_ms,"
        " stored_ms = excluded.stored_ms, log_digest = excluded.log_digest"
        " WHERE excluded.taps < daily_best.taps"
        " OR (excluded.taps = daily_best.taps AND excluded.time_ms < daily_best.time_ms)"
        " RETURNING taps",
        {player, day, int64_t(taps), timeMs, nowMs, digest});
    out.improved = !changed.empty();
    const Rows best = sql.run("SELECT taps, time_ms FROM daily_best WHERE player_id = $1 AND day = $2", {player, day});
    out.taps = int(best.at(0).integer(0));
    out.timeMs = best.at(0).integer(1);
  });
  return out;
}

EndlessOutcome Store::submitEndless(int64_t player, int64_t run, int depth, int taps, int64_t timeMs,
                                    const std::string& digest, int64_t nowMs) {
  EndlessOutcome out;
  db_->write([&](Sql& sql) {
    // Holds the player's row, so two processes cannot both miss the other's
    // level while they count the run.
    sql.run("UPDATE players SET seen_ms = $2 WHERE id = $1", {player, nowMs});
    sql.run("INSERT INTO endless_levels (player_id, run, depth, taps, time_ms, stored_ms, log_digest)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (player_id, run, depth) DO NOTHING",
            {player, run, int64_t(depth), int64_t(taps), timeMs, nowMs, digest});
    const Rows had = sql.run("SELECT reached FROM endless_runs WHERE player_id = $1 AND run = $2", {player, run});
    int reached = had.empty() ? 0 : int(had[0].integer(0));
    for (const Row& r : sql.run("SELECT depth FROM endless_levels WHERE player_id = $1 AND run = $2 AND depth >= $3"
                                " ORDER BY depth",
                                {player, run, int64_t(reached)})) {
      if (r.integer(0) != reached) break;
      ++reached;
    }
    sql.run("INSERT INTO endless_runs (player_id, run, reached) VALUES ($1, $2, $3)"
            " ON CONFLICT (player_id, run) DO UPDATE SET reached = excluded.reached",
            {player, run, int64_t(reached)});
    sql.run("INSERT INTO endless_best (player_id, depth, run, reached_ms) VALUES ($1, $2, $3, $4)"
            " ON CONFLICT (player_id) DO UPDATE SET depth = excluded.depth, run = excluded.run,"
            " reached_ms = excluded.reached_ms WHERE excluded.depth > endless_best.depth",
            {player, int64_t(reached), run, nowMs});
    out.reached = reached;
    out.best = int(sql.run("SELECT depth FROM endless_best WHERE player_id = $1", {player}).at(0).integer(0));
  });
  return out;
}

int Store::endlessReached(int64_t player, int64_t run) {
  int reached = 0;
  db_->read([&](Sql& sql) {
    const Rows r = sql.run("SELECT reached FROM endless_runs WHERE player_id = $1 AND run = $2", {player, run});
    if (!r.empty()) reached = int(r[0].integer(0));
  });
  return reached;
}

std::vector<BoardEntry> Store::dailyTop(const std::string& day, int limit) {
  std::vector<BoardEntry> out;
  boards().read([&](Sql& sql) {
    const Rows rows = sql.run(
        "SELECT p.name, d.taps, d.time_ms FROM daily_best d JOIN players p ON p.id = d.player_id"
        " WHERE d.day = $1 ORDER BY d.taps, d.time_ms, d.stored_ms, d.player_id LIMIT $2",
        {day, int64_t(limit)});
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(dailyEntry(rows[i], int64_t(i + 1)));
  });
  return out;
}

int64_t Store::dailyFinishers(const std::string& day) {
  int64_t n = 0;
  boards().read([&](Sql& sql) { n = sql.run("SELECT COUNT(*) FROM daily_best WHERE day = $1", {day}).at(0).integer(0); });
  return n;
}

std::vector<BoardEntry> Store::dailyAround(const std::string& day, int64_t player, int around) {
  std::vector<BoardEntry> out;
  boards().read([&](Sql& sql) {
    const Rows mine =
        sql.run("SELECT taps, time_ms, stored_ms FROM daily_best WHERE player_id = $1 AND day = $2", {player, day});
    if (mine.empty()) return;
    const int64_t taps = mine[0].integer(0), time = mine[0].integer(1), stored = mine[0].integer(2);
    const int64_t ahead =
        sql.run("SELECT COUNT(*) FROM daily_best WHERE day = $1 AND (taps < $2 OR (taps = $2 AND (time_ms < $3"
                " OR (time_ms = $3 AND (stored_ms < $4 OR (stored_ms = $4 AND player_id < $5))))))",
                {day, taps, time, stored, player})
            .at(0)
            .integer(0);
    const int64_t first = std::max<int64_t>(0, ahead - around);
    const Rows rows = sql.run(
        "SELECT p.name, d.taps, d.time_ms FROM daily_best d JOIN players p ON p.id = d.player_id"
        " WHERE d.day = $1 ORDER BY d.taps, d.time_ms, d.stored_ms, d.player_id LIMIT $2 OFFSET $3",
        {day, int64_t(ahead - first + 1 + around), first});
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(dailyEntry(rows[i], first + int64_t(i) + 1));
  });
  return out;
}

std::vector<BoardEntry> Store::endlessTop(int limit) {
  std::vector<BoardEntry> out;
  boards().read([&](Sql& sql) {
    const Rows rows = sql.run(
        "SELECT p.name, b.depth FROM endless_best b JOIN players p ON p.id = b.player_id"
        " WHERE b.depth > 0 ORDER BY b.depth DESC, b.reached_ms, b.player_id LIMIT $1",
        {int64_t(limit)});
    for (size_t i = 0; i < rows.size(); ++i) {
      BoardEntry e;
      e.rank = int64_t(i + 1);
      e.name = rows[i].text(0);
      e.depth = int(rows[i].integer(1));
      out.push_back(e);
    }
  });
  return out;
}

}  // namespace rillmark::server
