#pragma once
// Device services: screen sleep, random integers. Material float properties live
// on Material (render.h), vector and rotation math in math.h.
#include <cstdint>
#include <string>

namespace rillmark::device {

// The backend applies it; the flag stays until changed.
void setKeepScreenOn(bool on);
bool keepScreenOn();

// Uniform integer in [minInclusive, maxExclusive); min when the range is empty.
int randomRange(int minInclusive, int maxExclusive);
void setRandomSeed(std::uint64_t seed);

// Today on the player's calendar, "YYYY-MM-DD". RILLMARK_TODAY overrides it so
// that scripted runs and tests see a fixed day.
std::string today();

}  // namespace rillmark::device
