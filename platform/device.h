#pragma once
// Device services: screen sleep, random integers. Material float properties live
// on Material (render.h), vector and rotation math in math.h.
#include <cstdint>
#include <functional>
#include <string>

namespace rillmark::device {

// The backend applies it; the flag stays until changed.
void setKeepScreenOn(bool on);
bool keepScreenOn();

// Vibration, through what the backend has (a game controller's rumble on the
// desktop). Without a vibrator installed nothing can vibrate.
void setVibrator(std::function<bool(int milliseconds)> vibrate, std::function<bool()> available);
bool canVibrate();
bool vibrate(int milliseconds);  // true when something vibrated

// Uniform integer in [minInclusive, maxExclusive); min when the range is empty.
int randomRange(int minInclusive, int maxExclusive);
void setRandomSeed(std::uint64_t seed);

// Today on the player's calendar, "YYYY-MM-DD". RILLMARK_TODAY overrides it so
// that scripted runs and tests see a fixed day.
std::string today();

}  // namespace rillmark::device
