#pragma once
// A finished level as the game reports it, and its proof: the taps replayed
// on the board model of the level the server made itself.
//
//   Play p = ...;                       // parsed from the request
//   if (auto why = verifyPlay(model, p)) refuse(*why);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "platform/json.h"

namespace rillmark::server {

// How long a tile takes to turn; a tile that turns ignores taps unless the
// player switched quick turns on.
inline constexpr int64_t kTurnMs = 1000;
inline constexpr size_t kMaxLog = 2000;
inline constexpr int64_t kMaxPlayMs = 24LL * 3600 * 1000;

struct Tap {
  int cell = 0;
  int direction = 1;  // +1 a tap, -1 a turn back (an undo)
  int64_t atMs = 0;   // when it was tapped, in milliseconds of play
};

struct Play {
  std::vector<Tap> log;
  int taps = 0;         // the count the game showed
  int64_t timeMs = 0;   // time played when the level was finished
  bool quickTurns = false;
};

// Reads "log" ([[cell, direction, ms], ...]), "taps", "time" and "quick" of a
// request; the text says what is wrong with it.
std::optional<Play> readPlay(const json::Value& body, std::string* why);

// nullopt when the play finishes the level as claimed; otherwise the reason.
std::optional<std::string> verifyPlay(const BoardModel& level, const Play& play);

// A short digest of the log, kept with a score (the same log gives the same digest).
std::string logDigest(const Play& play);

}  // namespace rillmark::server
