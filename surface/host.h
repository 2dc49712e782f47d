// The one door between the program and the outside: a display for the
// screen, the keyboard, the pointer and the speaker. The desktop window and
// the scripted test host both implement it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "surface/keystroke.h"

namespace vh {

class Surface;

// Pointer position in screen pixels (0..639, 0..479) and buttons, with
// whether Shift was held at the last mouse event.
struct PointerState {
    int x = 0;
    int y = 0;
    bool left = false;
    bool right = false;
    bool middle = false;
    bool shift = false;
    bool operator==(const PointerState&) const = default;
};

// One step of the mouse wheel; a horizontal wheel, or Shift with the wheel,
// gives Left and Right.
enum class WheelStep { Up, Down, Left, Right };

// What a host has seen happen, one event at a time, in the order it came.
struct KeyEvent {
    Keystroke key;
    bool operator==(const KeyEvent&) const = default;
};
// The pointer after a move or a change of its buttons, in screen pixels,
// with `shift` as it was at that mouse event.
struct PointerEvent {
    PointerState pointer;
    bool operator==(const PointerEvent&) const = default;
};
struct WheelEvent {
    WheelStep step;
    bool operator==(const WheelEvent&) const = default;
};
// A press of Alt (not its repeats).
struct AltEvent {
    bool operator==(const AltEvent&) const = default;
};
// The user asked to leave (the window was closed).
struct QuitEvent {
    bool operator==(const QuitEvent&) const = default;
};
using HostEvent = std::variant<KeyEvent, PointerEvent, WheelEvent, AltEvent, QuitEvent>;

// How the program stands as it polls, for the host's Pump.
struct PollState {
    // The program's last look for the kind of input it looks for now found
    // nothing, and the screen shows nothing new: it is waiting for input.
    bool waiting = false;
    // It has taken everything the host gave: no keystroke, Alt press or
    // wheel step unread, and the pointer read since it last changed.
    bool allTaken = false;
};

// How long Input holds back the pointer's events after a change of its
// buttons: until the pointer has been read `reads` times since, or `ms`
// milliseconds of the host's clock have passed. A host whose events come
// faster than the program polls (a real mouse) needs it, so that a click
// quicker than a poll is still seen down, by a wait and then by the loop
// that follows the held button; a host that gives one step a poll does not.
struct ButtonHold {
    int reads = 0;
    std::uint64_t ms = 0;
};

// Thrown by a host from any call when it has no more input to give (the
// scripted host at the end of its script). It ends the run where it stands,
// without the orderly exit; only the program's entry catches it.
struct HostInputEnded {};

// The program polls: each look at the keyboard, the pointer or Alt is one
// poll of Input (surface/input.cpp), which presents the screen when it
// changed, pumps the host and takes every event it gives. The rules of the
// program's own live in Input: the keyboard buffer of 32 keystrokes, one Alt
// report per press, the wheel's four steps and who gets them, the pointer
// with its held button changes and merged moves, the quit handler, and the
// frame-change test. What each host keeps is its own:
//
// The window host (desktop/sdl_host.cpp): Print Screen and Ctrl+P
// snapshots, F11 full screen, the window's size and what it shows on a
// resize or an exposure, sound, turning SDL's events into these, and
// pausing: a pump while the program waits, twice in a row and 200 us after
// anything happened, waits up to 50 ms for an event. The display is asked
// for events at most once a millisecond.
//
// The scripted host (surface/scripted_host.cpp): each pump applies the next
// step of the script. Once the script is used up, a pump ends the run
// (HostInputEnded) when the program has taken everything, or after 10000
// more pumps.
class Host {
public:
    virtual ~Host() = default;
    // Shows the screen; Input calls it when the screen changed since.
    virtual void Present(const Surface& screen) = 0;
    // Gathers what happened since the last pump, for NextEvent, without
    // waiting for input, except that a host may pause a few milliseconds
    // while the program is waiting, so that a polling program does not keep
    // a core busy; any event ends the pause at once.
    virtual void Pump(const PollState& poll) = 0;
    // The oldest event the pumps gathered and not yet taken.
    virtual std::optional<HostEvent> NextEvent() = 0;
    // The host's clock in milliseconds, and how long Input holds a change of
    // the buttons by it (asked once, when Input is made).
    virtual std::uint64_t Milliseconds() = 0;
    virtual ButtonHold HoldAfterButtonChange() const { return {}; }
    virtual void SetPointerVisible(bool visible) = 0;
    // A tone queued after any tone still sounding; 18.2 ticks a second.
    virtual void Tone(int frequencyHz, double durationTicks) = 0;
    virtual void Bell() = 0;
    // What the window's title shows after the program's name (the game and
    // the hex under the pointer); empty for the name alone. Outside the
    // screen, so a host without a title has nothing to do.
    virtual void SetCaption(std::string_view detail) { (void)detail; }
    // The name of a snapshot the host was asked for (Print Screen) and could
    // not save, once; nothing otherwise. The program tells the player.
    virtual std::optional<std::string> TakeSnapshotFailure() { return std::nullopt; }
    // A failure the program can no longer show on its screen (at the exit),
    // already written to its error stream: a host whose user may not read
    // that stream (a program started from a desktop menu) shows it too.
    virtual void ShowFailureMessage(std::string_view text) { (void)text; }
};

}  // namespace vh
