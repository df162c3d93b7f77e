#include "server/replay.h"

#include <array>

namespace rillmark::server {
namespace {

std::optional<int64_t> integer(const json::Value* v) {
  if (!v || !v->isNumber()) return std::nullopt;
  const std::string_view t = v->text();
  if (t.empty() || t.size() > 15) return std::nullopt;
  int64_t n = 0;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;  // no fractions, no exponents
    n = n * 10 + (t[i] - '0');
  }
  return t[0] == '-' ? -n : n;
}

}  // namespace

std::optional<Play> readPlay(const json::Value& body, std::string* why) {
  auto fail = [&](const char* text) -> std::optional<Play> {
    if (why) *why = text;
    return std::nullopt;
  };
  Play p;
  const json::Value* log = body.member("log");
  if (!log || !log->isArray()) return fail("\"log\" must be an array of [cell, direction, ms]");
  if (log->size() > kMaxLog) return fail("the log is longer than any level needs");
  p.log.reserve(log->size());
  for (size_t i = 0; i < log->size(); ++i) {
    const json::Value* e = log->at(i);
    if (!e || !e->isArray() || e->size() != 3) return fail("each log entry must be [cell, direction, ms]");
    const auto cell = integer(e->at(0)), dir = integer(e->at(1)), at = integer(e->at(2));
    if (!cell || !dir || !at) return fail("log entries must be whole numbers");
    if (*cell < 0 || *cell >= kCellCount) return fail("a log entry names a cell off the board");
    if (*dir != 1 && *dir != -1) return fail("a log entry's direction must be 1 or -1");
    p.log.push_back({int(*cell), int(*dir), *at});
  }
  const auto taps = integer(body.member("taps")), time = integer(body.member("time"));
  if (!taps || *taps < 0 || *taps > int64_t(kMaxLog)) return fail("\"taps\" must be the level's tap count");
  if (!time || *time < 0 || *time > kMaxPlayMs) return fail("\"time\" must be the milliseconds played");
  p.taps = int(*taps);
  p.timeMs = *time;
  if (const json::Value* q = body.member("quick")) {
    if (!q->isBool()) return fail("\"quick\" must be true or false");
    p.quickTurns = q->text() == "true";
  }
  return p;
}

std::optional<std::string> verifyPlay(const BoardModel& level, const Play& play) {
  if (play.log.empty()) return "the log is empty";
  if (level.turn > 0 && play.log.size() > size_t(level.turn))
    return "the log has more taps than the level's limit of " + std::to_string(level.turn);
  Taps taps{};
  std::array<int64_t, kCellCount> lastTap;
  lastTap.fill(-1);
  int64_t previous = 0;
  // The tap whose turn finishes the level; -1 while it is not finished.
  int64_t finishedAt = -1;
  size_t finishingTap = 0;
  for (size_t i = 0; i < play.log.size(); ++i) {
    const Tap& t = play.log[i];
    const ModelCell& c = level.cells[size_t(t.cell)];
    if (c.hidden || !c.turnable) return "tap " + std::to_string(i + 1) + " is on a tile that cannot turn";
    if (t.atMs < 0) return "tap " + std::to_string(i + 1) + " comes before the level began";
    if (t.atMs < previous) return "tap " + std::to_string(i + 1) + " is earlier than the one before it";
    // A turning tile ignores taps: its next turn starts when this one lands.
    if (!play.quickTurns && lastTap[size_t(t.cell)] >= 0 && t.atMs - lastTap[size_t(t.cell)] < kTurnMs)
      return "tap " + std::to_string(i + 1) + " comes while its tile is still turning";
    previous = t.atMs;
    lastTap[size_t(t.cell)] = t.atMs;
    if (finishedAt >= 0) {
      // The game counts the turns still under way when the level finished;
      // a tap after that moment is play after the finish.
      if (t.atMs >= finishedAt + kTurnMs)
        return "the level is finished at tap " + std::to_string(finishingTap + 1) + ", but the log goes on";
      continue;
    }
    auto& n = taps[size_t(t.cell)];
    n = uint8_t((n + c.period + t.direction) % c.period);
    if (level.finishes(taps)) {
      finishedAt = t.atMs;
      finishingTap = i;
    }
  }
  if (finishedAt < 0) return "the log does not finish the level";
  if (play.taps != int(play.log.size()))
    return "the log finishes in " + std::to_string(play.log.size()) + " taps, not " + std::to_string(play.taps);
  // The last turn has to land before the level is finished; with quick
  // turns a further tap may land it at once.
  const int64_t earliest = finishedAt + (play.quickTurns ? 0 : kTurnMs);
  if (play.timeMs < earliest) return "the time is shorter than the turns take";
  if (level.time > 0 && play.timeMs > int64_t(level.time) * 1000 + kTurnMs) return "the time is over the level's limit";
  return std::nullopt;
}

std::string logDigest(const Play& play) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: a fingerprint, not a secret
  auto mix = [&](int64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ uint8_t(v >> (8 * i))) * 1099511628211ull;
  };
  for (const Tap& t : play.log) {
    mix(t.cell);
    mix(t.direction);
    mix(t.atMs);
  }
  mix(play.timeMs);
  char buf[17];
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) buf[i] = kDigits[(h >> (60 - 4 * i)) & 15];
  buf[16] = 0;
  return buf;
}

}  // namespace rillmark::server
