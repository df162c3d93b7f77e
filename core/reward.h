#pragma once
// Coin sums of a finished level: the multiplier the player picked, and totals
// that never wrap.
#include <climits>

#include "platform/stored_int.h"

namespace rillmark {

enum class coins_double { two = 0, three = 1, four = 2, five = 3, none = 4 };

// a * b, or the largest total when it would not fit: a total never wraps.
constexpr int saturatingMultiply(int a, int b) {
  const long long p = static_cast<long long>(a) * b;
  return p > INT_MAX ? INT_MAX : p < INT_MIN ? INT_MIN : static_cast<int>(p);
}

constexpr int saturatingAdd(int a, int b) {
  const long long s = static_cast<long long>(a) + b;
  return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}

// The player's coin total; a negative or unreadable stored total counts as none.
inline int storedCoins() { return storedInt("coins", 0, INT_MAX).value_or(0); }

}  // namespace rillmark
