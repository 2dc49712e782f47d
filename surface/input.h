// Mouse, keyboard and speaker in the form the program polls them: every wait
// reads one keystroke without blocking and the mouse status, over and over.
// Input takes the host's events and keeps what the program reads of them:
// the keyboard buffer, Alt, the wheel's steps, the pointer and the quit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "surface/host.h"
#include "surface/surface.h"

namespace vh {

class Input {
public:
    // Each poll presents `screen` through the host first when it changed
    // since, so that what was drawn is seen before the program waits.
    Input(Host& host, const Surface& screen);

    // Called, from within any poll, when the host reports that the user asked
    // to leave. It must not return (it unwinds the program).
    void SetQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }
    // Called, from within any poll, with the name of a snapshot the host could
    // not save; not again from the polls of its own wait.
    void SetSnapshotFailureHandler(std::function<void(const std::string&)> handler) {
        snapshotFailureHandler_ = std::move(handler);
    }

    void MouseReset();
    // Shows or hides the pointer; the calls nest like the driver's.
    void MouseCursor(bool show);
    // The pointer and its buttons; a middle button, alone or with others,
    // reads as no button at all (left, right and middle all up).
    PointerState MouseStatus();
    // The pointer as the last poll left it, middle button and all, without a
    // poll of its own; a read of the pointer all the same, for the wheel and
    // for a held change of the buttons.
    PointerState PointerAsIs();
    // True once per press of Alt.
    bool AltPressed();
    // Forgets an Alt pressed meanwhile, without a poll.
    void ForgetAltPress() { alt_ = false; }
    // One keystroke without waiting.
    std::optional<Keystroke> ReadKeystroke();
    // 1..10 for F1..F10, 11 and 12 for F11 and F12, 72/80/75/77 for the
    // cursor keys, 0 for no key or any other key (which is consumed).
    int ReadKeyCode();
    // The same, with the keystroke that was consumed as none of these in
    // `other` (nothing otherwise), for the keys the program adds.
    int ReadKeyCode(std::optional<Keystroke>& other);
    // A step of the mouse wheel, without a poll of its own: a wait that
    // scrolls with the wheel asks after each MouseStatus. Only such a wait
    // gets the steps: a read of the pointer that follows another without
    // this call in between drops the steps made before that other, so that
    // the wheel does nothing in the other waits. Steps beyond a few unread
    // ones are dropped, as a keyboard buffer drops keys.
    std::optional<WheelStep> TakeWheel();
    // Drops waiting keystrokes and a pending Alt press, then waits until both
    // buttons are up.
    void WaitRelease();
    // WaitRelease, then waits for a keystroke or a button, then WaitRelease.
    void WaitKeyOrClick();
    // Polls until a keystroke arrives and returns it; an Alt pressed
    // meanwhile is forgotten.
    Keystroke WaitKeystroke();

    void PlayTone(int frequencyHz, double durationTicks);
    void Beep();
    // The refusal tones (surface/refusal_tones.h).
    void RefusalTones();

private:
    // What a poll is for: the keyboard, the pointer or Alt.
    enum class Look { Keyboard, Pointer, Alt };
    void Poll(Look look);
    void take(const HostEvent& event);
    void takePointer(const PointerState& p);
    void applyPointer();
    bool allTaken() const;

    Host& host_;
    const Surface& screen_;
    const ButtonHold hold_;
    std::function<void()> quitHandler_;
    std::function<void(const std::string&)> snapshotFailureHandler_;
    bool reportingSnapshotFailure_ = false;
    int cursorLevel_ = -1;  // visible at 0, as the mouse driver counts
    std::optional<FrameStamp> shown_;  // the frame presented last
    // Whether the last look of each kind found nothing for the program.
    std::array<bool, 3> foundNothing_{};

    std::deque<Keystroke> keys_;
    bool alt_ = false;
    bool quit_ = false;

    std::deque<WheelStep> wheel_;
    bool wheelAsked_ = false;
    std::size_t wheelSeen_ = 0;  // steps waiting at the last read of the pointer

    // The pointer as the program reads it, and the events not yet applied
    // to it, each with whether it changes the buttons.
    struct QueuedPointer {
        PointerState state;
        bool buttonChange = false;
    };
    PointerState pointer_;
    std::deque<QueuedPointer> pointerQueue_;
    bool pointerChanged_ = false;  // since the last read
    int readsSinceButtonChange_ = 0;
    std::uint64_t buttonChangedAtMs_ = 0;
};

}  // namespace vh
