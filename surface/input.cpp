#include "surface/input.h"

#include <type_traits>

#include "surface/refusal_tones.h"
#include "surface/surface.h"

namespace vh {

namespace {
// Keystrokes beyond this many unread ones are dropped, as a full keyboard
// buffer drops them; wheel steps beyond a few likewise.
constexpr std::size_t kKeyBuffer = 32;
constexpr std::size_t kWheelBuffer = 4;

bool sameButtons(const PointerState& a, const PointerState& b) {
    return a.left == b.left && a.right == b.right && a.middle == b.middle;
}
}  // namespace

Input::Input(Host& host, const Surface& screen)
    : host_(host), screen_(screen), hold_(host.HoldAfterButtonChange()), readsSinceButtonChange_(hold_.reads) {}

void Input::Poll(Look look) {
    const bool fresh = screen_.Stamp() != shown_;
    if (fresh) {
        host_.Present(screen_);
        shown_ = screen_.Stamp();
    }
    PollState poll;
    poll.waiting = !fresh && foundNothing_[static_cast<std::size_t>(look)];
    poll.allTaken = allTaken();
    host_.Pump(poll);
    while (const auto event = host_.NextEvent()) take(*event);
    applyPointer();
    if (quit_ && quitHandler_) quitHandler_();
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

void Input::take(const HostEvent& event) {
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEvent>) {
                if (keys_.size() < kKeyBuffer) keys_.push_back(e.key);
            } else if constexpr (std::is_same_v<E, PointerEvent>) {
                takePointer(e.pointer);
            } else if constexpr (std::is_same_v<E, WheelEvent>) {
                if (wheel_.size() < kWheelBuffer) wheel_.push_back(e.step);
            } else if constexpr (std::is_same_v<E, AltEvent>) {
                alt_ = true;
            } else {
                static_assert(std::is_same_v<E, QuitEvent>);
                quit_ = true;
            }
        },
        event);
}

// Successive moves with no change of the buttons between them wait as one,
// the last.
void Input::takePointer(const PointerState& p) {
    const PointerState& before = pointerQueue_.empty() ? pointer_ : pointerQueue_.back().state;
    const bool buttonChange = !sameButtons(before, p);
    if (!buttonChange && !pointerQueue_.empty() && !pointerQueue_.back().buttonChange) {
        pointerQueue_.back().state = p;
    } else {
        pointerQueue_.push_back({p, buttonChange});
    }
}

// Applies the waiting pointer events, stopping after a change of the buttons
// for as long as the host's hold asks.
void Input::applyPointer() {
    while (!pointerQueue_.empty()) {
        if (readsSinceButtonChange_ < hold_.reads && host_.Milliseconds() - buttonChangedAtMs_ < hold_.ms) return;
        const QueuedPointer next = pointerQueue_.front();
        pointerQueue_.pop_front();
        if (!(next.state == pointer_)) pointerChanged_ = true;
        if (!sameButtons(next.state, pointer_) && hold_.reads > 0) {
            readsSinceButtonChange_ = 0;
            buttonChangedAtMs_ = host_.Milliseconds();
        }
        pointer_ = next.state;
    }
}

bool Input::allTaken() const {
    return keys_.empty() && !alt_ && wheel_.size() <= wheelSeen_ && pointerQueue_.empty() && !pointerChanged_;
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
    Poll(Look::Pointer);
    PointerState p = PointerAsIs();
    if (p.middle) p.left = p.right = p.middle = false;
    return p;
}

PointerState Input::PointerAsIs() {
    applyPointer();
    foundNothing_[static_cast<std::size_t>(Look::Pointer)] = !pointerChanged_ && pointerQueue_.empty();
    pointerChanged_ = false;
    if (readsSinceButtonChange_ < hold_.reads) ++readsSinceButtonChange_;
    // Steps made before the previous read go when the program did not ask
    // for them since.
    if (!wheelAsked_) wheel_.erase(wheel_.begin(), wheel_.begin() + static_cast<std::ptrdiff_t>(wheelSeen_));
    wheelAsked_ = false;
    wheelSeen_ = wheel_.size();
    return pointer_;
}

std::optional<WheelStep> Input::TakeWheel() {
    wheelAsked_ = true;
    if (wheel_.empty()) return std::nullopt;
    const WheelStep step = wheel_.front();
    wheel_.pop_front();
    if (wheelSeen_ > 0) --wheelSeen_;
    return step;
}

bool Input::AltPressed() {
    Poll(Look::Alt);
    const bool was = alt_;
    alt_ = false;
    foundNothing_[static_cast<std::size_t>(Look::Alt)] = !was;
    return was;
}

std::optional<Keystroke> Input::ReadKeystroke() {
    Poll(Look::Keyboard);
    foundNothing_[static_cast<std::size_t>(Look::Keyboard)] = keys_.empty();
    if (keys_.empty()) return std::nullopt;
    const Keystroke key = keys_.front();
    keys_.pop_front();
    return key;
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
    keys_.clear();
    alt_ = false;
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
            alt_ = false;  // as in WaitRelease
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
