#include "server/rate_limit.h"

#include <cmath>

namespace rillmark::server {

int RateLimiter::take(const std::string& key, Clock::time_point now) {
  if (!enabled()) return 0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= maxKeys_ && now - lastSweep_ >= std::chrono::seconds(1)) {
    // A full bucket is the same as no bucket: those can go. At most once a
    // second, so a flood of new keys cannot make every request a sweep.
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double age = std::chrono::duration<double>(now - it->second.at).count();
      it = it->second.tokens + age * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  // Still full (a flood of new keys): a newcomer waits like a spent bucket.
  if (buckets_.size() >= maxKeys_ && !buckets_.count(key)) return std::max(1, int(std::ceil(1 / rate_)));
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double age = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + age * rate_);
    b.at = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  return std::max(1, int(std::ceil((1 - b.tokens) / rate_)));
}

}  // namespace rillmark::server
