#pragma once
// Token buckets by key (an address, a player): `rate` requests a second on
// average, `burst` at once. Old buckets are forgotten, so the table stays small.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rillmark::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double rate, double burst, size_t maxKeys = 100000) : rate_(rate), burst_(burst), maxKeys_(maxKeys) {}
  bool enabled() const { return rate_ > 0; }
  // 0 when the request may go on; otherwise the seconds to wait (at least 1).
  int take(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double rate_, burst_;
  size_t maxKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};

}  // namespace rillmark::server
