// PostgreSQL through libpq: a bounded pool of connections, each statement
// prepared once per connection, every write in its own transaction. Several
// server processes may share the database; they meet only in it.
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/database.h"

namespace rillmark::server {
namespace {

struct Retry : DatabaseError {
  using DatabaseError::DatabaseError;
};

class Connection final : public Sql {
 public:
  explicit Connection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw DatabaseError("cannot connect to PostgreSQL: " + why);
    }
    // Our own notices (CREATE ... IF NOT EXISTS) are not worth a log line.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~Connection() override { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

  void exec(const char* text) { check(PQexec(conn_, text), text).reset(); }

  Rows run(std::string_view statement, const std::vector<Param>& params) override {
    const std::string& name = prepared(statement);
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const auto& p : params)
      texts.push_back(std::holds_alternative<int64_t>(p) ? std::to_string(std::get<int64_t>(p))
                                                         : std::get<std::string>(p));
    std::vector<const char*> values;
    for (const auto& t : texts) values.push_back(t.c_str());
    Result r = check(PQexecPrepared(conn_, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0),
                     statement);
    Rows rows;
    const int n = PQntuples(r.get()), m = PQnfields(r.get());
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      Row row;
      for (int c = 0; c < m; ++c) {
        if (PQgetisnull(r.get(), i, c)) row.cells.emplace_back();
        else row.cells.emplace_back(std::string(PQgetvalue(r.get(), i, c), size_t(PQgetlength(r.get(), i, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  struct Clear {
    void operator()(PGresult* r) const { PQclear(r); }
  };
  using Result = std::unique_ptr<PGresult, Clear>;

  Result check(PGresult* raw, std::string_view what) {
    Result r(raw);
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string why = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_);
    const std::string code = state ? state : "";
    if (code == "23505") throw ConstraintError(why);
    // Serialization failures and deadlocks: the whole write is tried again.
    if (code == "40001" || code == "40P01") throw Retry(why);
    throw DatabaseError(why + " in: " + std::string(what.substr(0, 80)));
  }

  const std::string& prepared(std::string_view statement) {
    std::string key(statement);
    if (auto it = names_.find(key); it != names_.end()) return it->second;
    std::string name = "s" + std::to_string(names_.size());
    check(PQprepare(conn_, name.c_str(), key.c_str(), 0, nullptr), statement);
    return names_.emplace(std::move(key), std::move(name)).first->second;
  }

  PGconn* conn_;
  std::unordered_map<std::string, std::string> names_;
};

class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(std::string url, int connections) : url_(std::move(url)), limit_(std::max(1, connections)) {
    give(std::make_unique<Connection>(url_));  // fails early on a wrong address
  }

  void read(const std::function<void(Sql&)>& work) override {
    transaction(work, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  }
  void write(const std::function<void(Sql&)>& work) override { transaction(work, "BEGIN"); }

  void lockSchema(Sql& sql) override { sql.run("SELECT pg_advisory_xact_lock(7274627)"); }
  std::string engine() const override { return "postgresql"; }

 private:
  void transaction(const std::function<void(Sql&)>& work, const char* begin) {
    for (int attempt = 1;; ++attempt) {
      auto c = take();
      try {
        c->exec(begin);
        work(*c);
        c->exec("COMMIT");
        give(std::move(c));
        return;
      } catch (const Retry&) {
        rollback(std::move(c));
        if (attempt >= 5) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 2));
      } catch (...) {
        rollback(std::move(c));
        throw;
      }
    }
  }

  void rollback(std::unique_ptr<Connection> c) {
    try {
      if (c->healthy()) c->exec("ROLLBACK");
    } catch (...) {
    }
    give(std::move(c));
  }

  std::unique_ptr<Connection> take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    ++open_;
    lock.unlock();
    try {
      return std::make_unique<Connection>(url_);
    } catch (...) {
      lock.lock();
      --open_;
      freed_.notify_one();
      throw;
    }
  }

  // A connection the server lost is dropped; the next take opens a new one.
  void give(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    if (c->healthy()) idle_.push_back(std::move(c));
    else --open_;
    freed_.notify_one();
  }

  std::string url_;
  int limit_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 1;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& url, int connections) {
  return std::make_unique<PostgresDatabase>(url, connections);
}

}  // namespace rillmark::server
