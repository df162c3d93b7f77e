#pragma once
// The two database engines behind one small interface: statements with
// numbered parameters ($1, $2, ...), answers as text. The store writes its SQL
// once against this, so SQLite and PostgreSQL run the same statements.
//
//   db->write([&](Sql& sql) { sql.run("UPDATE players SET ... WHERE id = $1", {id}); });
//
// A write runs in one transaction and returns only once it is durable; it
// throws DatabaseError when it could not be committed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rillmark::server {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A unique or primary key refused the row.
struct ConstraintError : DatabaseError {
  using DatabaseError::DatabaseError;
};

using Param = std::variant<int64_t, std::string>;

struct Row {
  std::vector<std::optional<std::string>> cells;
  int64_t integer(size_t i) const;
  std::string text(size_t i) const { return cells.at(i).value_or(""); }
};
using Rows = std::vector<Row>;

class Sql {
 public:
  virtual ~Sql() = default;
  virtual Rows run(std::string_view statement, const std::vector<Param>& params = {}) = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  virtual void read(const std::function<void(Sql&)>& work) = 0;
  virtual void write(const std::function<void(Sql&)>& work) = 0;
  // Inside a write: keeps other processes out of the schema while it changes.
  virtual void lockSchema(Sql& sql) = 0;
  virtual std::string engine() const = 0;
};

// SQLite in DIR/rillmark.sqlite3 (the folder is made if missing), WAL, full sync.
std::unique_ptr<Database> openSqlite(const std::string& dir);
// A libpq connection string or postgresql:// address; `connections` at most.
std::unique_ptr<Database> openPostgres(const std::string& url, int connections);

}  // namespace rillmark::server
