// The coin total's short form, as every coin display shows it.
#include <gtest/gtest.h>

#include <climits>

#include "platform/render.h"
#include "presentation/coins.h"

namespace rillmark {
namespace {

// The pairs stand on both sides of each change of form: 99,999 is grouped, 100,000 becomes 100K.
// Digits are cut, not rounded, so 1,059,999 gives 1.05M. INT_MIN is included because its positive
// counterpart does not fit in an int.
TEST(CoinText, GroupsSmallTotalsAndCutsLargeOnesToThreeDigits) {
  const std::pair<int, const char*> cases[] = {
      {0, "0"},           {7, "7"},             {999, "999"},          {1'000, "1,000"},
      {12'345, "12,345"}, {99'999, "99,999"},   {100'000, "100K"},     {100'999, "100K"},
      {999'999, "999K"},  {1'000'000, "1.00M"}, {1'059'999, "1.05M"},  {14'799'999, "14.7M"},
      {99'999'999, "99.9M"}, {100'000'000, "100M"}, {999'999'999, "999M"}, {1'000'000'000, "1.00B"},
      {INT_MAX, "2.14B"}, {-5, "-5"},           {-1'500'000, "-1.50M"}, {INT_MIN, "-2.14B"},
  };
  for (const auto& [total, text] : cases) EXPECT_EQ(coinText(total), text) << total;
}

}  // namespace
}  // namespace rillmark
