// The sound of a refused key, one for the map utility and the conversion
// program alike, each playing it through its own speaker.
#pragma once

namespace vh {

struct ToneNote {
    int frequencyHz;
    double durationTicks;
};

// 1000 Hz, then 800 Hz, half a clock tick each.
inline constexpr ToneNote kRefusalTones[] = {{1000, 0.5}, {800, 0.5}};

}  // namespace vh
