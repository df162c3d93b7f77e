#include <gtest/gtest.h>

#include "server/rate_limit.h"

namespace rillmark::server {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, ABurstThenTheRateAndEachKeyOnItsOwn) {
  RateLimiter limit(2, 4);  // 2 a second, 4 at once
  const auto t0 = RateLimiter::Clock::time_point{} + 100s;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(limit.take("a", t0), 0) << i;
  EXPECT_EQ(limit.take("a", t0), 1);       // half a second to the next: told 1 s
  EXPECT_EQ(limit.take("b", t0), 0);       // another key has its own bucket
  EXPECT_EQ(limit.take("a", t0 + 500ms), 0);
  EXPECT_GE(limit.take("a", t0 + 500ms), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(limit.take("a", t0 + 60s), 0) << i;  // refilled, never past the burst
  EXPECT_GE(limit.take("a", t0 + 60s), 1);

  RateLimiter slow(0.1, 1);
  EXPECT_EQ(slow.take("x", t0), 0);
  EXPECT_EQ(slow.take("x", t0), 10);  // the wait says when to come back
  EXPECT_EQ(RateLimiter(0, 0).take("x", t0), 0);  // rate 0: no limit
}

TEST(RateLimiter, AFloodOfNewKeysCannotGrowTheTableOrGetFreeRequests) {
  RateLimiter limit(1, 2, 3);
  const auto t0 = RateLimiter::Clock::time_point{} + 100s;
  for (const char* k : {"a", "b", "c"}) EXPECT_EQ(limit.take(k, t0), 0);
  EXPECT_GE(limit.take("d", t0), 1);       // full of used buckets: the newcomer waits
  EXPECT_EQ(limit.take("a", t0), 0);       // a known key still has its own
  EXPECT_EQ(limit.take("d", t0 + 5s), 0);  // the old buckets are full again and forgotten
}

}  // namespace
}  // namespace rillmark::server
