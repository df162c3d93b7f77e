#pragma once
// The score service's boards: the day's top players and the endless run's best
// depths. Answers are read defensively (the service, a proxy or a captive
// portal may answer anything) and kept for a few seconds, so screens can ask
// every frame without asking the network every frame.
//
//   auto v = boards::cache().daily("2027-01-02", now);  // starts a fetch when stale
//   if (v.board) ... else if (!v.error.empty()) ...      // otherwise still loading
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rillmark {
class HttpRequest;
}

namespace rillmark::boards {

struct Row {
  int64_t rank = 0;
  std::string name;
  int taps = 0;        // daily
  int64_t timeMs = 0;  // daily
  int depth = 0;       // endless
};

struct Board {
  std::string date;        // daily: the day it is of
  int64_t finishers = -1;  // daily: players who finished the day; -1 when not told
  std::vector<Row> top;    // best first
};

inline constexpr size_t kMaxRows = 100;
inline constexpr size_t kMaxNameBytes = 80;

// The answer of GET v1/daily/board for `date`, or why it is not one (a refusal's
// own text when the service gave one). Rows that cannot be shown are left out.
std::optional<Board> parseDaily(const std::string& answer, const std::string& date, std::string* why = nullptr);
// The answer of GET v1/endless/board.
std::optional<Board> parseEndless(const std::string& answer, std::string* why = nullptr);

// The same player's name, as the service compares them: trimmed, and ignoring
// the case of ASCII letters.
bool sameName(const std::string& a, const std::string& b);
// The row of `name`, or null when it is not on the board.
const Row* find(const Board& board, const std::string& name);
// "1:05" or "12:40": minutes and seconds of play.
std::string playTime(int64_t ms);

class BoardCache {
 public:
  // An answer is shown this long before it is asked for again.
  static constexpr double kFreshSeconds = 5;

  struct View {
    const Board* board = nullptr;  // the latest answer read, if any
    std::string error;             // why the last fetch failed; empty while none did
    bool loading = false;          // a fetch is under way
  };
  View daily(const std::string& date, double now);
  View endless(double now);
  // The next ask fetches anew (a play of the player's has just been stored).
  void forget();
  bool fetching() const;

 private:
  struct Entry {
    std::shared_ptr<HttpRequest> request;
    std::optional<Board> board;
    std::string error;
    double askedAt = 0;
    bool asked = false;
  };
  View ask(const std::string& key, const std::string& route, const std::string& date, double now);
  std::map<std::string, Entry> entries_;
};

// The game's cache, against the configured service.
BoardCache& cache();

}  // namespace rillmark::boards
