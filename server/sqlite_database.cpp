// SQLite: one writer connection on its own thread, which commits whatever
// writes are waiting in one transaction (one fsync for many scores), and a
// pool of reader connections, which WAL lets read beside it.
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/database.h"

namespace rillmark::server {
namespace {

// "$3" becomes "?3": SQLite numbers its parameters the same way.
std::string sqliteText(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == '$' && out[i + 1] >= '0' && out[i + 1] <= '9') out[i] = '?';
  return out;
}

class Connection final : public Sql {
 public:
  explicit Connection(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DatabaseError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
  }
  ~Connection() override {
    for (auto& [text, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(const char* text) {
    char* err = nullptr;
    if (sqlite3_exec(db_, text, nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string why = err ? err : "unknown";
      sqlite3_free(err);
      throw DatabaseError(std::string(text) + ": " + why);
    }
  }

  Rows run(std::string_view statement, const std::vector<Param>& params) override {
    sqlite3_stmt* stmt = prepared(statement);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      const int at = int(i + 1);
      if (const auto* n = std::get_if<int64_t>(&params[i])) sqlite3_bind_int64(stmt, at, *n);
      else {
        const auto& s = std::get<std::string>(params[i]);
        sqlite3_bind_text(stmt, at, s.data(), int(s.size()), SQLITE_TRANSIENT);
      }
    }
    Rows rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        const int ext = sqlite3_extended_errcode(db_);
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        if ((ext & 0xff) == SQLITE_CONSTRAINT) throw ConstraintError(why);
        throw DatabaseError(why);
      }
      Row row;
      const int n = sqlite3_column_count(stmt);
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) row.cells.emplace_back();
        else
          row.cells.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                             size_t(sqlite3_column_bytes(stmt, c))));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

 private:
  sqlite3_stmt* prepared(std::string_view statement) {
    std::string key(statement);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const std::string text = sqliteText(statement);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, text.c_str(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
      throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + text);
    cache_.emplace(std::move(key), stmt);
    return stmt;
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::string& dir) {
    std::filesystem::create_directories(dir);
    path_ = (std::filesystem::path(dir) / "rillmark.sqlite3").string();
    writer_ = std::make_unique<Connection>(path_);
    writer_->exec("PRAGMA journal_mode=WAL");
    // A score answered as stored must survive a power cut, not just a crash.
    writer_->exec("PRAGMA synchronous=FULL");
    writer_->exec("PRAGMA foreign_keys=ON");
    thread_ = std::thread([this] { writeLoop(); });
  }
  ~SqliteDatabase() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void read(const std::function<void(Sql&)>& work) override {
    std::unique_ptr<Connection> c;
    {
      std::lock_guard lock(readersMutex_);
      if (!readers_.empty()) {
        c = std::move(readers_.back());
        readers_.pop_back();
      }
    }
    if (!c) {
      c = std::make_unique<Connection>(path_);
      c->exec("PRAGMA query_only=ON");
    }
    // One snapshot for every statement of the read.
    c->exec("BEGIN");
    try {
      work(*c);
      c->exec("COMMIT");
    } catch (...) {
      try {
        c->exec("ROLLBACK");
      } catch (...) {
      }
      giveBack(std::move(c));
      throw;
    }
    giveBack(std::move(c));
  }

  void write(const std::function<void(Sql&)>& work) override {
    Job job{&work, {}};
    auto done = job.done.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(&job);
    }
    wake_.notify_one();
    done.get();  // rethrows the job's error
  }

  void lockSchema(Sql&) override {}  // BEGIN IMMEDIATE already holds the file's write lock
  std::string engine() const override { return "sqlite"; }

 private:
  struct Job {
    const std::function<void(Sql&)>* work;
    std::promise<void> done;
  };

  void giveBack(std::unique_ptr<Connection> c) {
    std::lock_guard lock(readersMutex_);
    if (readers_.size() < 64) readers_.push_back(std::move(c));
  }

  void writeLoop() {
    for (;;) {
      std::vector<Job*> batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        while (!jobs_.empty() && batch.size() < 512) {
          batch.push_back(jobs_.front());
          jobs_.pop_front();
        }
      }
      runBatch(batch);
    }
  }

  // Each job in its own savepoint, so one refused write leaves the others.
  void runBatch(const std::vector<Job*>& batch) {
    std::vector<std::exception_ptr> errors(batch.size());
    std::exception_ptr commitError;
    try {
      writer_->exec("BEGIN IMMEDIATE");
      for (size_t i = 0; i < batch.size(); ++i) {
        writer_->exec("SAVEPOINT job");
        try {
          (*batch[i]->work)(*writer_);
          writer_->exec("RELEASE job");
        } catch (...) {
          errors[i] = std::current_exception();
          writer_->exec("ROLLBACK TO job");
          writer_->exec("RELEASE job");
        }
      }
      writer_->exec("COMMIT");
    } catch (...) {
      commitError = std::current_exception();
      try {
        writer_->exec("ROLLBACK");
      } catch (...) {
      }
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      if (commitError) batch[i]->done.set_exception(commitError);
      else if (errors[i]) batch[i]->done.set_exception(errors[i]);
      else batch[i]->done.set_value();
    }
  }

  std::string path_;
  std::unique_ptr<Connection> writer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;
  bool stopping_ = false;
  std::thread thread_;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace

int64_t Row::integer(size_t i) const {
  const auto& c = cells.at(i);
  return c ? std::stoll(*c) : 0;
}

std::unique_ptr<Database> openSqlite(const std::string& dir) { return std::make_unique<SqliteDatabase>(dir); }

}  // namespace rillmark::server
