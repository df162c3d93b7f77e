#include "platform/prefs.h"

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

// The file is one JSON object, one member per key:
//   {"volume": {"i": 80}, "name": {"s": "Ann"}, "raw": {"b": "ff00"}}
// "b" holds hex for string values that are not valid UTF-8, which JSON cannot
// carry as text.

namespace rillmark {
namespace {

using Stored = std::variant<int, std::string>;
using Values = std::map<std::string, Stored, std::less<>>;

using Clock = std::chrono::steady_clock;

bool validUtf8(std::string_view s) { return simdjson::validate_utf8(s.data(), s.size()); }

std::string toHex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::optional<std::string> fromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
  }
  return out;
}

std::string encode(const Values& values) {
  std::string out = "{";
  const char* separator = "\n";
  for (const auto& [key, value] : values) {
    out += separator;
    separator = ",\n";
    out += json::jsonQuote(key);
    if (const int* i = std::get_if<int>(&value)) {
      out += ": {\"i\": " + std::to_string(*i) + "}";
    } else {
      const auto& s = std::get<std::string>(value);
      if (validUtf8(s)) {
        out += ": {\"s\": ";
        out += json::jsonQuote(s);
      } else {
        out += ": {\"b\": \"" + toHex(s) + "\"";
      }
      out += "}";
    }
  }
  out += "\n}\n";
  return out;
}

std::optional<Stored> decodeEntry(const json::Value& entry) {
  const auto names = entry.memberNames();
  if (names.size() != 1) return std::nullopt;
  const json::Value& v = *entry.member(names[0]);
  if (names[0] == "i" && v.isNumber()) {
    if (auto i = json::parseInt32(v.text())) return Stored(*i);
  } else if (names[0] == "s" && v.isString()) {
    return Stored(std::string(v.text()));
  } else if (names[0] == "b" && v.isString()) {
    if (auto bytes = fromHex(v.text())) return Stored(std::move(*bytes));
  }
  return std::nullopt;
}

// Any entry it does not understand makes the whole file unusable: guessing
// could silently lose values on the next save.
std::optional<Values> decode(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc || !doc->isObject()) return std::nullopt;
  Values values;
  for (const auto& key : doc->memberNames()) {
    auto value = decodeEntry(*doc->member(key));
    if (!value) return std::nullopt;
    values.emplace(key, std::move(*value));
  }
  return values;
}

// What a save changes: a value, or nullopt for a key deleted.
using Changes = std::map<std::string, std::optional<Stored>, std::less<>>;

// The changes from `before` to `after`.
[[maybe_unused]] Changes changesFrom(const Values& before, const Values& after) {
  Changes out;
  for (const auto& [key, value] : after)
    if (auto it = before.find(key); it == before.end() || it->second != value) out.emplace(key, value);
  for (const auto& [key, value] : before)
    if (!after.count(key)) out.emplace(key, std::nullopt);
  return out;
}

#ifndef __EMSCRIPTEN__
// Held while a process reads the store to merge into it and replaces it, so
// that two windows of the game on one data folder never save over each
// other's keys. The lock file beside the store is never removed: removing it
// would let a third process lock a new one while another holds the old.
class StoreLock {
 public:
  explicit StoreLock(const std::string& storePath)
      : fd_(::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_;
};
#endif

// Saves are written on a thread of their own: making one durable takes two
// fsyncs, milliseconds a frame cannot spare. A write merges this process's
// changes, key by key, into what the file holds then (another window may have
// saved meanwhile), under the store's lock, and replaces the file atomically:
// a kill at any moment leaves the old file or the new one. Writes go in the
// order asked; changes waiting are folded into one write.
class Writer {
 public:
  // Started with the store, not at its first save: a thread started while
  // another loads a library waits for the loader, and the first saves come
  // while the media libraries load.
  Writer() : thread_([this] { work(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // `all` is every value this process holds: what is written when the file
  // holds nothing usable to merge into.
  void put(std::string path, Changes changes, Values all, unsigned long generation) {
    {
      std::lock_guard lock(mutex_);
      if (!next_) {
        next_ = Job{};
        next_->changes = std::move(unsent_);
        unsent_.clear();
      }
      next_->path = std::move(path);
      for (auto& [key, value] : changes) next_->changes.insert_or_assign(key, std::move(value));
      next_->all = std::move(all);
      next_->generation = generation;
    }
    wake_.notify_all();
  }

  // Until every write asked for has been made or has failed.
  void wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !next_ && !busy_; });
  }

  bool idle() {
    std::lock_guard lock(mutex_);
    return !next_ && !busy_;
  }

  // The newest generation on disk, and the number of writes that failed.
  std::atomic<unsigned long> saved{0};
  std::atomic<unsigned long> failures{0};

 private:
  struct Job {
    std::string path;
    Changes changes;
    Values all;
    unsigned long generation = 0;
  };

  static bool write(const Job& job) {
#ifndef __EMSCRIPTEN__
    const StoreLock held(job.path);
#endif
    std::optional<Values> stored;
    if (files::exists(job.path))
      if (auto bytes = files::readAll(job.path)) stored = decode(*bytes);
    if (!stored) return files::writeAllBytes(job.path, encode(job.all));
    for (const auto& [key, value] : job.changes) {
      if (value)
        (*stored)[key] = *value;
      else
        stored->erase(key);
    }
    return files::writeAllBytes(job.path, encode(*stored));
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || next_; });
      if (!next_) return;  // stopping, with nothing left to write
      Job job = std::move(*next_);
      next_.reset();
      busy_ = true;
      lock.unlock();
      const bool ok = write(job);
      lock.lock();
      busy_ = false;
      if (ok) {
        saved = job.generation;
      } else {
        // Kept for the next write (the retry): the store still lacks them.
        Changes& later = next_ ? next_->changes : unsent_;
        for (auto& [key, value] : later) job.changes.insert_or_assign(key, std::move(value));
        later = std::move(job.changes);
        ++failures;
      }
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<Job> next_;
  Changes unsent_;  // from a failed write, until the next is asked for
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
struct Store {
  std::string path;
  bool attached = false;  // open() was called
  bool canSave = false;   // false when an existing file must not be replaced
  // Every change counts up; a save is done when the file holds the count.
  unsigned long generation = 0;
  unsigned long saved = 0;   // on disk (browser: written in place)
  unsigned long queued = 0;  // handed to the writer
  unsigned long failuresSeen = 0;
  bool failed = false;       // the last write failed; retried until one succeeds
  int retries = 0;
  Clock::time_point retryAt;
  Values values;
  // The file's values as last read or written: what differs from them in
  // `values` is this process's own change, and wins a merge key by key.
  Values base;
  std::unique_ptr<Writer> writer;
};

Store& store() {
  static Store s;
  return s;
}

void moveAside(Store& s) {
  const std::string base = s.path + ".damaged-" + std::to_string(std::time(nullptr));
  std::string target = base;
  for (int n = 2; files::exists(target); ++n) target = base + "-" + std::to_string(n);
  if (files::moveFile(s.path, target)) {
    log::write("prefs: '" + s.path + "' is damaged; moved it to '" + target +
               "' and starting empty");
  } else {
    s.canSave = false;
    log::write("prefs: '" + s.path + "' is damaged and could not be moved aside; " +
               "it will not be saved over");
  }
}

void put(std::string_view key, Stored value) {
  if (!validUtf8(key)) {
    log::write("prefs: ignoring a key that is not valid UTF-8");
    return;
  }
  Store& s = store();
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(value));
  } else if (it->second != value) {
    it->second = std::move(value);
  } else {
    return;
  }
  ++s.generation;
}

// What the writer has done since it was last asked.
void collect(Store& s) {
  if (!s.writer) return;
  s.saved = std::max(s.saved, s.writer->saved.load());
  const unsigned long failures = s.writer->failures;
  if (failures != s.failuresSeen) {
    s.failuresSeen = failures;
    if (s.saved != s.generation) {
      // The next frame tries again, then less and less often while it fails.
      s.failed = true;
      const auto wait = std::chrono::seconds(s.retries == 0 ? 0 : std::min(30, 1 << std::min(s.retries - 1, 5)));
      s.retryAt = Clock::now() + wait;
      ++s.retries;
    }
  }
  if (s.saved == s.generation) {
    s.failed = false;
    s.retries = 0;
  }
}

}  // namespace

void Prefs::open(std::string filePath) {
  close();
  Store& s = store();
  s.path = std::move(filePath);
  s.attached = true;
  s.canSave = true;
#ifndef __EMSCRIPTEN__
  s.writer = std::make_unique<Writer>();
#endif
  const std::filesystem::path where(s.path);
  const std::string name = where.filename().string();
  files::removeStaleTemporaries(where.has_parent_path() ? where.parent_path().string() : ".",
                                [&](std::string_view n) { return n == name; });
  if (!files::exists(s.path)) return;
  auto bytes = files::readAll(s.path);
  if (!bytes) {
    s.canSave = false;
    log::write("prefs: '" + s.path + "' is unreadable; it will not be saved over");
    return;
  }
  if (auto values = decode(*bytes)) {
    s.values = std::move(*values);
    s.base = s.values;
  } else {
    moveAside(s);
  }
}

void Prefs::close() {
  Store& s = store();
  if (s.attached) {
    save();
    // Whatever failed before is tried once more: this is the last chance.
    if (!flush() && s.canSave) {
      s.queued = 0;
      save();
      flush();
    }
  }
  s = Store();
}

std::string Prefs::path() { return store().path; }

int Prefs::getInt(std::string_view key, int absent) {
  auto& values = store().values;
  auto it = values.find(key);
  if (it == values.end()) return absent;
  const int* i = std::get_if<int>(&it->second);
  return i ? *i : absent;
}

void Prefs::setInt(std::string_view key, int value) { put(key, value); }

std::string Prefs::getString(std::string_view key, std::string absent) {
  auto& values = store().values;
  auto it = values.find(key);
  if (it == values.end()) return absent;
  const std::string* str = std::get_if<std::string>(&it->second);
  return str ? *str : absent;
}

void Prefs::setString(std::string_view key, std::string value) { put(key, std::move(value)); }

bool Prefs::hasKey(std::string_view key) { return store().values.count(key) != 0; }

void Prefs::deleteKey(std::string_view key) {
  Store& s = store();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  ++s.generation;
}

void Prefs::deleteAll() {
  Store& s = store();
  if (s.values.empty()) return;
  s.values.clear();
  ++s.generation;
}

void Prefs::refresh() {
  Store& s = store();
  if (!s.attached || !s.canSave) return;
  // The file must hold this process's own last write before it is compared with it.
  if (s.writer) s.writer->wait();
  collect(s);
  if (!files::exists(s.path)) return;
  auto bytes = files::readAll(s.path);
  if (!bytes) return;
  auto stored = decode(*bytes);
  if (!stored || *stored == s.base) return;
  auto find = [](const Values& v, const std::string& key) -> const Stored* {
    auto it = v.find(key);
    return it == v.end() ? nullptr : &it->second;
  };
  Values merged = *stored;
  std::vector<std::string> keys;
  for (const auto& [key, value] : s.values) keys.push_back(key);
  for (const auto& [key, value] : s.base) keys.push_back(key);
  for (const auto& key : keys) {
    const Stored* now = find(s.values, key);
    const Stored* before = find(s.base, key);
    if ((!now && !before) || (now && before && *now == *before)) continue;
    if (now) merged[key] = *now;
    else merged.erase(key);
  }
  s.values = std::move(merged);
  s.base = std::move(*stored);
  // Either the file now holds every value, or what is left is this process's to save.
  ++s.generation;
  if (s.values == s.base && !s.failed) s.saved = s.queued = s.generation;
}

bool Prefs::save() {
  Store& s = store();
  if (!s.attached) {
    log::write("prefs: no store is open; values are kept in memory only");
    return false;
  }
  if (!s.canSave) {
    log::write("prefs: not saving over '" + s.path + "'; values are kept in memory only");
    return false;
  }
  collect(s);
  // Screens store their switches on every start: an unchanged store costs no write.
  if (s.saved == s.generation || s.queued == s.generation) return true;
#ifdef __EMSCRIPTEN__
  // Another tab may have saved since: its keys are kept, ours win where we
  // changed them.
  refresh();
  if (s.saved == s.generation) return true;
  // No threads in the page; its store is memory, flushed by the page.
  if (!files::writeAllBytes(s.path, encode(s.values))) return false;
  s.saved = s.queued = s.generation;
#else
  s.writer->put(s.path, changesFrom(s.base, s.values), s.values, s.generation);
  s.queued = s.generation;
#endif
  s.base = s.values;
  return true;
}

bool Prefs::flush() {
  Store& s = store();
  if (s.writer) s.writer->wait();
  collect(s);
  return s.saved == s.generation;
}

void Prefs::retryFailedSave() {
  Store& s = store();
  collect(s);
  if (!s.failed || !s.attached || !s.canSave || Clock::now() < s.retryAt) return;
  if (s.writer && !s.writer->idle()) return;
  s.queued = 0;
  save();
}

bool Prefs::hasUnsavedChanges() {
  Store& s = store();
  collect(s);
  return s.failed || (s.saved != s.generation && s.queued != s.generation);
}

}  // namespace rillmark
