// The speaker of the window host: square-wave tones queued one after the
// other on an audio device, opened when the first tone is asked for and
// closed again after a few quiet seconds, so that an idle program keeps no
// audio thread busy. Without an audio device it stays silent, quietly.
#pragma once

#include <cstdint>

namespace vh {

class SdlSpeaker {
public:
    SdlSpeaker() = default;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;
    // Lets queued tones finish (up to a couple of seconds), then closes.
    ~SdlSpeaker();

    // Queues a tone after whatever is still sounding; never waits.
    void Play(int frequencyHz, double seconds);
    // Closes the device once everything queued has been heard a while ago.
    void CloseWhenQuiet();

private:
    bool open();
    void close();

    std::uint32_t device_ = 0;
    bool unavailable_ = false;
    int sampleRate_ = 0;
    std::uint64_t quietAtMs_ = 0;  // when the last queued tone ends
};

}  // namespace vh
