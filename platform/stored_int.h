#pragma once
// A number the store gives back, trusted only inside the range its reader can
// use: a hand-edited or damaged store may hold anything, and a value past the
// range (a streak of 2147483647, a record of -5) would overflow or never be
// beaten. Out of range, the wrong type or absent all read as absent.
#include <climits>
#include <optional>
#include <string_view>

#include "platform/prefs.h"

namespace rillmark {

inline std::optional<int> storedInt(std::string_view key, int lo, int hi) {
  // An absent value outside [lo, hi] tells a stored int from none.
  if (lo == INT_MIN && hi == INT_MAX) return Prefs::hasKey(key) && Prefs::getInt(key, 0) == Prefs::getInt(key, 1)
                                                 ? std::optional<int>(Prefs::getInt(key))
                                                 : std::nullopt;
  const int v = Prefs::getInt(key, lo > INT_MIN ? lo - 1 : hi + 1);
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace rillmark
