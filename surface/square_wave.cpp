#include "surface/square_wave.h"

#include <cmath>

namespace vh {

std::vector<std::int16_t> SquareWave(int frequencyHz, double seconds, int sampleRate, std::int16_t amplitude) {
    if (sampleRate <= 0 || !(seconds > 0)) return {};
    const auto count = static_cast<std::size_t>(std::llround(seconds * sampleRate));
    std::vector<std::int16_t> samples(count, 0);
    if (frequencyHz <= 0 || 2LL * frequencyHz >= sampleRate) return samples;
    // Sample i lies in half period floor(2 f i / rate); even halves are high.
    const long long twoF = 2LL * frequencyHz;
    const auto low = static_cast<std::int16_t>(-amplitude);
    for (std::size_t i = 0; i < count; ++i) {
        const long long half = static_cast<long long>(i) * twoF / sampleRate;
        samples[i] = (half % 2 == 0) ? amplitude : low;
    }
    return samples;
}

}  // namespace vh
