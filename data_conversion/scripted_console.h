// A console for tests: it hands out a fixed list of keys, records the tones,
// the bell and every screen presented, and ends the run (ConsoleClosed) when
// the program asks for a key after the last one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "data_conversion/console.h"

namespace vh::data {

struct ToneCall {
    int frequencyHz;
    double durationTicks;
    bool operator==(const ToneCall&) const = default;
};

// The keys of typing `text` (characters only).
std::vector<Keystroke> TypedKeys(std::string_view text);

class ScriptedConsole : public Console {
public:
    ScriptedConsole() = default;
    explicit ScriptedConsole(std::vector<Keystroke> keys) : keys_(std::move(keys)) {}
    ScriptedConsole& Then(Keystroke key);
    ScriptedConsole& Then(const std::vector<Keystroke>& keys);

    void Present(const TextScreen& screen) override { presented_.push_back(screen); }
    Keystroke ReadKey() override;
    void Tone(int frequencyHz, double durationTicks) override { tones_.push_back({frequencyHz, durationTicks}); }
    void Bell() override { ++bells_; }

    const std::vector<ToneCall>& Tones() const { return tones_; }
    int Bells() const { return bells_; }
    std::size_t KeysLeft() const { return keys_.size() - next_; }
    bool RanOut() const { return ranOut_; }
    // Every screen presented, in order; the one shown while waiting for key i
    // is Presented()[i] when nothing else was presented in between.
    const std::vector<TextScreen>& Presented() const { return presented_; }

private:
    std::vector<Keystroke> keys_;
    std::size_t next_ = 0;
    std::vector<ToneCall> tones_;
    int bells_ = 0;
    bool ranOut_ = false;
    std::vector<TextScreen> presented_;
};

}  // namespace vh::data
