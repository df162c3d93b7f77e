#pragma once
// The records the game and its network helper (rillmark-fetch) exchange over
// the helper's stdin and stdout: each is a 4-byte little-endian length, then
// a kind byte and its fields. Numbers are 8 bytes little-endian, texts a
// 4-byte length and their bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::fetch {

enum class Kind : std::uint8_t { Request = 1, Abort = 2, Result = 3 };

// Larger than any request or answer the limits let through: a longer record
// means the stream is broken.
constexpr std::size_t kMaxRecord = std::size_t(1) << 28;

struct Request {
  std::uint64_t id = 0;
  bool post = false;
  std::string url;
  std::vector<std::string> headers;
  std::string body;
  std::int64_t connectTimeoutMs = 0;
  std::int64_t totalTimeoutMs = 0;
  std::uint64_t maxBodyBytes = 0;
  std::string connectTo;  // "host:port" every connection goes to, or empty
};

struct Result {
  std::uint64_t id = 0;
  std::int64_t status = 0;
  std::string error;
  std::string body;
};

class Writer {
 public:
  explicit Writer(Kind kind) : s_(4, '\0') { s_ += char(kind); }
  Writer& number(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s_ += char((v >> (8 * i)) & 0xff);
    return *this;
  }
  Writer& text(std::string_view t) {
    length(t.size());
    s_.append(t);
    return *this;
  }
  // The whole record, its length filled in.
  std::string done() && {
    const std::size_t n = s_.size() - 4;
    for (int i = 0; i < 4; ++i) s_[std::size_t(i)] = char((n >> (8 * i)) & 0xff);
    return std::move(s_);
  }

 private:
  void length(std::size_t n) {
    for (int i = 0; i < 4; ++i) s_ += char((n >> (8 * i)) & 0xff);
  }
  std::string s_;
};

class Reader {
 public:
  explicit Reader(std::string_view payload) : rest_(payload) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return rest_.empty(); }
  std::uint8_t byte() {
    if (!take(1)) return 0;
    return std::uint8_t(taken_[0]);
  }
  std::uint64_t number() {
    if (!take(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(taken_[std::size_t(i)]);
    return v;
  }
  std::string text() {
    if (!take(4)) return {};
    std::size_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | std::uint8_t(taken_[std::size_t(i)]);
    if (!take(n)) return {};
    return std::string(taken_);
  }

 private:
  bool take(std::size_t n) {
    if (!ok_ || rest_.size() < n) {
      ok_ = false;
      return false;
    }
    taken_ = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  std::string_view rest_, taken_;
  bool ok_ = true;
};

// The payload of the first whole record in `buffer` (kind byte first), which
// is then dropped from it; nothing while the record is still arriving. False
// when the buffer cannot hold a valid record.
inline bool nextRecord(std::string& buffer, std::optional<std::string>& payload) {
  payload.reset();
  if (buffer.size() < 4) return true;
  std::size_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | std::uint8_t(buffer[std::size_t(i)]);
  if (n == 0 || n > kMaxRecord) return false;
  if (buffer.size() < 4 + n) return true;
  payload = buffer.substr(4, n);
  buffer.erase(0, 4 + n);
  return true;
}

inline std::string encode(const Request& r) {
  Writer w(Kind::Request);
  w.number(r.id).number(r.post ? 1 : 0).text(r.url).number(r.headers.size());
  for (const std::string& h : r.headers) w.text(h);
  w.text(r.body)
      .number(std::uint64_t(r.connectTimeoutMs))
      .number(std::uint64_t(r.totalTimeoutMs))
      .number(r.maxBodyBytes)
      .text(r.connectTo);
  return std::move(w).done();
}

inline std::string encodeAbort(std::uint64_t id) {
  Writer w(Kind::Abort);
  w.number(id);
  return std::move(w).done();
}

inline std::string encode(const Result& r) {
  Writer w(Kind::Result);
  w.number(r.id).number(std::uint64_t(r.status)).text(r.error).text(r.body);
  return std::move(w).done();
}

// Reads a request's fields (after its kind byte); nothing when they do not parse.
inline std::optional<Request> decodeRequest(Reader& in) {
  Request r;
  r.id = in.number();
  r.post = in.number() != 0;
  r.url = in.text();
  const std::uint64_t headers = in.number();
  for (std::uint64_t i = 0; in.ok() && i < headers; ++i) r.headers.push_back(in.text());
  r.body = in.text();
  r.connectTimeoutMs = std::int64_t(in.number());
  r.totalTimeoutMs = std::int64_t(in.number());
  r.maxBodyBytes = in.number();
  r.connectTo = in.text();
  if (!in.ok() || !in.atEnd()) return std::nullopt;
  return r;
}

inline std::optional<Result> decodeResult(Reader& in) {
  Result r;
  r.id = in.number();
  r.status = std::int64_t(in.number());
  r.error = in.text();
  r.body = in.text();
  if (!in.ok() || !in.atEnd()) return std::nullopt;
  return r;
}

}  // namespace rillmark::fetch
