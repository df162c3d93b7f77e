#pragma once
// Finished daily and endless plays on their way to the score service. A play
// is written to the data folder before anything is sent, and its file is
// removed only when the service has stored it or refused it for good, so a
// killed game or a missing network loses no score.
//
//   scores::queue().add("v1/daily", body);  // on the completion
//   scores::tick(now);                      // once a frame
//
// Final answers: 2xx with "SUCCESS" in its result (stored, or not better than
// the player's best: the service keeps the best either way), and 400, 413 and
// 422 (the play is malformed, too large, or does not prove its score: sending
// it again cannot change that). Anything else (no answer, 401 without a
// usable token, 404 from a service without these routes, 429, 5xx) keeps the
// play and tries again later, waiting longer after each failure.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rillmark {
class HttpRequest;
}

namespace rillmark::scores {

// A score service address was set (settings file, environment or command
// line); with the compiled default the game queues and sends nothing.
bool serviceConfigured();

// The player's token from the data folder; empty when there is none.
std::string storedToken();
std::string storedName();
// Keeps the name and its token in the data folder (atomically); false when
// the file could not be written.
[[nodiscard]] bool storeToken(const std::string& name, const std::string& token);

class ScoreQueue {
 public:
  static constexpr size_t kMaxEntries = 64;
  static constexpr double kFirstRetrySeconds = 2;
  static constexpr double kLongestRetrySeconds = 300;

  explicit ScoreQueue(std::string folder);
  ~ScoreQueue();

  // Writes the play to the folder (the oldest beyond the bound are dropped);
  // false when it could not be written. route: "v1/daily" or "v1/endless".
  bool add(const std::string& route, const std::string& body);
  size_t size();
  // Sends the oldest play when nothing is in flight and its wait is over;
  // `now` is any clock in seconds that only goes forward.
  void tick(double now);
  bool sending() const { return request_ != nullptr; }
  // The next tick may send at once, whatever the last failure's wait (the
  // player has just registered, so the service answers).
  void retryNow() { nextTry_ = 0; }
  // When the next try may go, on the clock tick() is given.
  double retryAt() const { return nextTry_; }
  const std::string& folder() const { return folder_; }

 private:
  void load();
  void settle(double now);
  std::string folder_;
  std::optional<std::vector<std::string>> names_;  // oldest first
  std::shared_ptr<HttpRequest> request_;
  std::string sendingName_;
  int failures_ = 0;
  double nextTry_ = 0;
};

// The game's queue, in the data folder's "scores" folder.
ScoreQueue& queue();
// The game's queue moves on; nothing at all where no service is configured.
void tick(double now);

}  // namespace rillmark::scores
