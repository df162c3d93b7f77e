// Log lines with a severity and the place they were written.
#include <gtest/gtest.h>

#include "platform/log.h"

using namespace rillmark;

namespace {

int half(int n) {
  RILLMARK_FAIL_IF(n % 2 != 0, "odd: " + std::to_string(n), -1);
  return n / 2;
}

TEST(Log, ALineSaysHowBadItIsAndWhereItWasWritten) {
  log::LogCapture capture;
  const int line = __LINE__ + 1;
  RILLMARK_WARN("the disk is nearly full");
  ASSERT_EQ(capture.lines().size(), 1u);
  // The place is the checkout's own path, whatever folder it was built in.
  EXPECT_EQ(capture.lines()[0],
            "warning: tests/platform/test_log.cpp:" + std::to_string(line) + ": the disk is nearly full");
  capture.clear();
  EXPECT_EQ(half(4), 2);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(half(3), -1);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].rfind("error: tests/platform/test_log.cpp:", 0), 0u) << capture.lines()[0];
  EXPECT_NE(capture.lines()[0].find(": odd: 3"), std::string::npos);
}

}  // namespace
