#include "online/board_client.h"

#include <algorithm>
#include <charconv>

#include "online/deployment.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"

namespace rillmark::boards {
namespace {

// A whole decimal number (no fraction, no exponent) within [lo, hi].
std::optional<int64_t> whole(const json::Value* v, int64_t lo, int64_t hi) {
  if (!v || !v->isNumber()) return std::nullopt;
  const std::string_view t = v->raw();
  int64_t out = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || end != t.data() + t.size() || out < lo || out > hi) return std::nullopt;
  return out;
}

// What a label can draw of a name: no control characters, a bounded length
// cut at a character's start.
std::string shownName(std::string_view s) {
  std::string out;
  for (unsigned char c : s)
    if (c >= 0x20 && c != 0x7F) out += char(c);
  if (out.size() > kMaxNameBytes) {
    size_t n = kMaxNameBytes;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.erase(n);
  }
  return out;
}

std::optional<Board> parse(const std::string& answer, bool daily, const std::string& date, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  const auto doc = json::parse(answer);
  if (!doc || !doc->isObject()) return fail("the answer is not a board");
  const json::Value* result = doc->member("result");
  if (!result || !result->isString()) return fail("the answer is not a board");
  if (result->text().find("SUCCESS") == std::string_view::npos) return fail(shownName(result->text()));
  Board b;
  if (daily) {
    const json::Value* d = doc->member("date");
    // A cached answer of another day must not pass for this one.
    if (!d || !d->isString() || d->text() != date) return fail("the board is not of " + date);
    b.date = date;
  }
  const json::Value* top = doc->member("top");
  if (!top || !top->isArray()) return fail("the answer has no board");
  for (size_t i = 0; i < top->size() && b.top.size() < kMaxRows; ++i) {
    const json::Value* e = top->at(i);
    if (!e || !e->isObject()) continue;
    const json::Value* name = e->member("name");
    const auto rank = whole(e->member("rank"), 1, int64_t(1) << 40);
    if (!rank || !name || !name->isString()) continue;
    Row r;
    r.rank = *rank;
    r.name = shownName(name->text());
    if (r.name.empty()) continue;
    if (daily) {
      const auto taps = whole(e->member("taps"), 0, 1 << 20);
      const auto time = whole(e->member("time"), 0, int64_t(1) << 40);
      if (!taps || !time) continue;
      r.taps = int(*taps);
      r.timeMs = *time;
    } else {
      const auto depth = whole(e->member("depth"), 0, 1 << 24);
      if (!depth) continue;
      r.depth = int(*depth);
    }
    b.top.push_back(std::move(r));
  }
  std::stable_sort(b.top.begin(), b.top.end(), [](const Row& x, const Row& y) { return x.rank < y.rank; });
  if (daily) {
    const auto n = whole(doc->member("finishers"), 0, int64_t(1) << 40);
    // Everyone shown finished, whatever the count says.
    b.finishers = std::max<int64_t>(n.value_or(0), int64_t(b.top.size()));
  }
  return b;
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<Board> parseDaily(const std::string& answer, const std::string& date, std::string* why) {
  return parse(answer, true, date, why);
}

std::optional<Board> parseEndless(const std::string& answer, std::string* why) { return parse(answer, false, "", why); }

bool sameName(const std::string& a, const std::string& b) {
  const std::string_view x = trimmed(a), y = trimmed(b);
  if (x.size() != y.size() || x.empty()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < x.size(); ++i)
    if (lower(x[i]) != lower(y[i])) return false;
  return true;
}

const Row* find(const Board& board, const std::string& name) {
  for (const Row& r : board.top)
    if (sameName(r.name, name)) return &r;
  return nullptr;
}

std::string playTime(int64_t ms) {
  const int64_t s = std::max<int64_t>(0, ms) / 1000;
  const int64_t sec = s % 60;
  return std::to_string(s / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

BoardCache::View BoardCache::daily(const std::string& date, double now) {
  return ask("d" + date, "v1/daily/board?date=" + escapeQueryValue(date), date, now);
}

BoardCache::View BoardCache::endless(double now) { return ask("e", "v1/endless/board", "", now); }

BoardCache::View BoardCache::ask(const std::string& key, const std::string& route, const std::string& date,
                                 double now) {
  Entry& e = entries_[key];
  if (e.request && e.request->isDone()) {
    const std::shared_ptr<HttpRequest> r = std::move(e.request);
    e.request.reset();
    std::string why;
    std::optional<Board> b;
    // An answer of an error status carries an error text too.
    if (r->status() == 429) {
      why = "The board is busy. It tries again in a moment.";
    } else if (r->status() >= 300) {
      why = "The board did not answer (HTTP " + std::to_string(r->status()) + ").";
    } else if (!r->error().empty() || r->status() < 200) {
      why = "No connection to the board.";
    } else {
      std::string parseWhy;
      b = key[0] == 'd' ? parseDaily(r->text(), date, &parseWhy) : parseEndless(r->text(), &parseWhy);
      if (!b) why = "The board's answer could not be read: " + parseWhy + ".";
    }
    if (b) {
      e.board = std::move(b);
      e.error.clear();
    } else {
      log::write("boards: " + r->url() + ": " + (r->error().empty() ? why : r->error()));
      e.error = why;  // the last board read stays shown beside it
    }
  }
  if (!e.request && (!e.asked || now - e.askedAt >= kFreshSeconds || now < e.askedAt)) {
    e.asked = true;
    e.askedAt = now;
    e.request = HttpRequest::get(Deployment::serviceBase + route);
  }
  return View{e.board ? &*e.board : nullptr, e.error, e.request != nullptr};
}

void BoardCache::forget() {
  for (auto& [key, e] : entries_) e.asked = false;
}

bool BoardCache::fetching() const {
  for (const auto& [key, e] : entries_)
    if (e.request) return true;
  return false;
}

BoardCache& cache() {
  static BoardCache c;
  return c;
}

}  // namespace rillmark::boards
