// The speaker's sound as samples: a square wave of a frequency for a time.
#pragma once

#include <cstdint>
#include <vector>

namespace vh {

// Signed 16-bit mono samples at `sampleRate`: round(seconds * sampleRate) of
// them, alternating +amplitude and -amplitude every half period, starting
// high. A frequency the rate cannot carry (0 or less, or at or above half
// the rate) gives silence of the same length.
std::vector<std::int16_t> SquareWave(int frequencyHz, double seconds, int sampleRate, std::int16_t amplitude);

// A duration in clock ticks (18.2 a second) in seconds.
constexpr double TicksToSeconds(double ticks) { return ticks / 18.2; }

}  // namespace vh
