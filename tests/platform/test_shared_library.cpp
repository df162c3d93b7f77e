#include <gtest/gtest.h>

#include <cmath>

#include "platform/log.h"
#include "platform/shared_library.h"

namespace rillmark::test {
namespace {

TEST(SharedLibrary, OpensOnceAndBindsFunctionsOrSaysWhyNot) {
  SharedLibrary maths("libm.so.6");
  ASSERT_TRUE(maths.open());
  EXPECT_TRUE(maths.open());
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(maths.bind(cosine, "cos"));
  EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));

  log::LogCapture logs;
  double (*none)(double) = &std::sqrt;
  EXPECT_FALSE(maths.bind(none, "no_such_function"));
  EXPECT_EQ(none, nullptr);
  SharedLibrary missing("libno-such-library.so.0");
  EXPECT_FALSE(missing.open());
  EXPECT_FALSE(missing.open());
  EXPECT_EQ(missing.symbol("cos"), nullptr);
  ASSERT_EQ(logs.lines().size(), 2u) << "the missing function, and the missing library once";
  EXPECT_TRUE(logs.contains("no_such_function"));
  EXPECT_TRUE(logs.contains("libno-such-library.so.0"));
}

}  // namespace
}  // namespace rillmark::test
