// The one door between the program and the outside: a display for the
// screen, the keyboard, the pointer and the speaker. The desktop window and
// the scripted test host both implement it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vh {

class Surface;

// A keystroke as the program reads it: an ASCII code, or 0 followed by a
// scan code for an extended key.
struct Keystroke {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    bool IsExtended() const { return ascii == 0; }
    bool operator==(const Keystroke&) const = default;
};

namespace keys {
inline constexpr Keystroke kBackspace{8, 0};
inline constexpr Keystroke kEnter{13, 0};
inline constexpr Keystroke kEscape{27, 0};
inline constexpr Keystroke kUp{0, 72};
inline constexpr Keystroke kDown{0, 80};
inline constexpr Keystroke kLeft{0, 75};
inline constexpr Keystroke kRight{0, 77};
inline constexpr Keystroke kHome{0, 71};
inline constexpr Keystroke kEnd{0, 79};
inline constexpr Keystroke kPageUp{0, 73};
inline constexpr Keystroke kPageDown{0, 81};
inline constexpr Keystroke kInsert{0, 82};
inline constexpr Keystroke kDelete{0, 83};
inline constexpr Keystroke kF11{0, 133};
inline constexpr Keystroke kF12{0, 134};
// F1..F10 have the scan codes 59..68.
constexpr Keystroke F(int n) {
    return n == 11 ? kF11 : n == 12 ? kF12 : Keystroke{0, static_cast<std::uint8_t>(58 + n)};
}
constexpr Keystroke Char(char c) { return Keystroke{static_cast<std::uint8_t>(c), 0}; }
}  // namespace keys

// Pointer position in screen pixels (0..639, 0..479) and buttons.
struct PointerState {
    int x = 0;
    int y = 0;
    bool left = false;
    bool right = false;
    bool middle = false;
};

// One step of the mouse wheel; a horizontal wheel, or Shift with the wheel,
// gives Left and Right.
enum class WheelStep { Up, Down, Left, Right };

// Thrown by a host from any call when it has no more input to give (the
// scripted host at the end of its script). It ends the run where it stands,
// without the orderly exit; only the program's entry catches it.
struct HostInputEnded {};

class Host {
public:
    virtual ~Host() = default;
    // Shows the screen if it changed since the last call.
    virtual void Present(const Surface& screen) = 0;
    // Neither waits for input: a keystroke if one was typed, the pointer as
    // it is. A host may pause a few milliseconds when nothing has happened
    // for a while, so that a polling program does not keep a core busy;
    // any event ends the pause at once.
    virtual std::optional<Keystroke> TakeKeystroke() = 0;
    virtual PointerState Pointer() = 0;
    // One report per press of Alt.
    virtual bool TakeAltPress() = 0;
    virtual void SetPointerVisible(bool visible) = 0;
    // A tone queued after any tone still sounding; 18.2 ticks a second.
    virtual void Tone(int frequencyHz, double durationTicks) = 0;
    virtual void Bell() = 0;
    // True once the user asked to leave (the window was closed).
    virtual bool QuitRequested() = 0;
    // A step of the mouse wheel, without waiting. Only a wait that asks for
    // the wheel after each read of the pointer gets its steps: a read of the
    // pointer that follows another without this call in between drops the
    // steps made before that other, so that the wheel does nothing in the
    // other waits.
    virtual std::optional<WheelStep> TakeWheel() = 0;
    // What the window's title shows after the program's name (the game and
    // the hex under the pointer); empty for the name alone. Outside the
    // screen, so a host without a title has nothing to do.
    virtual void SetCaption(std::string_view detail) { (void)detail; }
};

}  // namespace vh
