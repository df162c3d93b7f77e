#include "platform/device.h"

#include <cstdlib>
#include <ctime>
#include <random>

namespace rillmark::device {
namespace {
bool screenOn = false;
std::function<bool(int)> vibrator;
std::function<bool()> vibratorPresent;
std::mt19937_64& rng() {
  static std::mt19937_64 r{std::random_device{}()};
  return r;
}
}  // namespace

void setKeepScreenOn(bool on) { screenOn = on; }
bool keepScreenOn() { return screenOn; }

void setVibrator(std::function<bool(int)> vibrate, std::function<bool()> available) {
  vibrator = std::move(vibrate);
  vibratorPresent = std::move(available);
}

bool canVibrate() { return vibratorPresent && vibratorPresent(); }
bool vibrate(int milliseconds) { return vibrator && milliseconds > 0 && vibrator(milliseconds); }

int randomRange(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi - 1)(rng());
}

void setRandomSeed(std::uint64_t seed) { rng().seed(seed); }

std::string today() {
  if (const char* fixed = std::getenv("RILLMARK_TODAY"); fixed && *fixed) return fixed;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace rillmark::device
