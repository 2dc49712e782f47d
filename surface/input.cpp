#include "surface/input.h"

#include "surface/refusal_tones.h"
#include "surface/surface.h"

namespace vh {

Input::Input(Host& host, const Surface& screen) : host_(host), screen_(screen) {}

void Input::Poll() {
    host_.Present(screen_);
    if (host_.QuitRequested() && quitHandler_) quitHandler_();
    if (snapshotFailureHandler_ && !reportingSnapshotFailure_) {
        if (const auto failed = host_.TakeSnapshotFailure()) {
            reportingSnapshotFailure_ = true;
            try {
                snapshotFailureHandler_(*failed);
            } catch (...) {
                reportingSnapshotFailure_ = false;
                throw;
            }
            reportingSnapshotFailure_ = false;
        }
    }
}

void Input::MouseReset() {
    cursorLevel_ = -1;
    host_.SetPointerVisible(false);
}

void Input::MouseCursor(bool show) {
    if (show) {
        if (cursorLevel_ < 0) ++cursorLevel_;
    } else {
        --cursorLevel_;
    }
    host_.SetPointerVisible(cursorLevel_ == 0);
}

PointerState Input::MouseStatus() {
    Poll();
    PointerState p = PointerAsIs();
    if (p.middle) p.left = p.right = p.middle = false;
    return p;
}

namespace {
constexpr std::size_t kWheelBuffer = 4;
}  // namespace

void Input::takeHostWheel() {
    while (const auto step = host_.TakeWheel()) {
        if (wheel_.size() < kWheelBuffer) wheel_.push_back(*step);
    }
}

PointerState Input::PointerAsIs() {
    const PointerState p = host_.Pointer();
    takeHostWheel();
    // Steps made before the previous read go when the program did not ask
    // for them since.
    if (!wheelAsked_) wheel_.erase(wheel_.begin(), wheel_.begin() + static_cast<std::ptrdiff_t>(wheelSeen_));
    wheelAsked_ = false;
    wheelSeen_ = wheel_.size();
    return p;
}

std::optional<WheelStep> Input::TakeWheel() {
    takeHostWheel();
    wheelAsked_ = true;
    if (wheel_.empty()) return std::nullopt;
    const WheelStep step = wheel_.front();
    wheel_.pop_front();
    if (wheelSeen_ > 0) --wheelSeen_;
    return step;
}

bool Input::AltPressed() {
    Poll();
    return host_.TakeAltPress();
}

std::optional<Keystroke> Input::ReadKeystroke() {
    Poll();
    return host_.TakeKeystroke();
}

int Input::ReadKeyCode() {
    std::optional<Keystroke> other;
    return ReadKeyCode(other);
}

int Input::ReadKeyCode(std::optional<Keystroke>& other) {
    other.reset();
    const auto key = ReadKeystroke();
    if (!key) return 0;
    const int scan = key->scan;
    if (key->IsExtended()) {
        if (scan >= keys::F(1).scan && scan <= keys::F(10).scan) return scan - keys::F(1).scan + 1;
        switch (scan) {
            case keys::kF11.scan: return 11;
            case keys::kF12.scan: return 12;
            case keys::kUp.scan: case keys::kDown.scan: case keys::kLeft.scan: case keys::kRight.scan: return scan;
            default: break;
        }
    }
    other = key;
    return 0;
}

void Input::WaitRelease() {
    // Only what is already in the buffer is dropped; no poll in between. An
    // Alt pressed during the wait that ends here is forgotten with it: only
    // the main loop looks for Alt, and it would open the menu bar long after
    // the key was let go.
    while (host_.TakeKeystroke()) {
    }
    host_.TakeAltPress();
    PointerState p;
    do {
        p = MouseStatus();
    } while (p.left || p.right);
}

void Input::WaitKeyOrClick() {
    WaitRelease();
    for (;;) {
        if (ReadKeystroke()) break;
        const PointerState p = MouseStatus();
        if (p.left || p.right) break;
    }
    WaitRelease();
}

Keystroke Input::WaitKeystroke() {
    for (;;) {
        if (auto key = ReadKeystroke()) {
            host_.TakeAltPress();  // as in WaitRelease
            return *key;
        }
    }
}

void Input::PlayTone(int frequencyHz, double durationTicks) { host_.Tone(frequencyHz, durationTicks); }

void Input::Beep() { host_.Bell(); }

void Input::RefusalTones() {
    for (const ToneNote& note : kRefusalTones) PlayTone(note.frequencyHz, note.durationTicks);
}

}  // namespace vh
