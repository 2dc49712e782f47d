// The one door between the program and the outside: a display for the
// screen, the keyboard, the pointer and the speaker. The desktop window and
// the scripted test host both implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
};

// One step of the mouse wheel; a horizontal wheel, or Shift with the wheel,
// gives Left and Right.
enum class WheelStep { Up, Down, Left, Right };

// Thrown by a host from any call when it has no more input to give (the
// scripted host at the end of its script). It ends the run where it stands,
// without the orderly exit; only the program's entry catches it.
struct HostInputEnded {};

// How the program reads its input through the polled calls below, and the
// rules each piece of it keeps across calls (a rule that lives in two places
// must stay the same in both):
//
// Input (surface/input.cpp), the program's own rules:
//  - Every poll (MouseStatus, AltPressed, ReadKeystroke) starts with
//    Present, then QuitRequested (the quit handler unwinds at once) and
//    TakeSnapshotFailure (reported once, not again from inside its own
//    report). PointerAsIs and TakeWheel read the host without a poll.
//  - The wheel: every read of the pointer takes the host's steps into a
//    buffer of four (more are dropped); a read that follows another without
//    a TakeWheel in between drops the steps that were there at that other
//    read, so only a wait that asks after each MouseStatus gets them.
//  - A middle button, alone or with others, reads as no button in
//    MouseStatus.
//  - Alt: WaitRelease and WaitKeystroke forget an Alt pressed meanwhile
//    (TakeAltPress without a poll); WaitRelease also drops the keystrokes
//    already waiting, without a poll.
//  - The frame stamp: a host compares Surface::Stamp() to the last frame it
//    showed and draws only on a change.
//
// The window host (desktop/sdl_host.cpp), besides its own business (Print
// Screen and Ctrl+P snapshots, F11 full screen, the window's size, sound):
//  - A change of the buttons is held back: the queued mouse events after it
//    wait until the pointer has been read twice since (kReadsPerButtonChange)
//    or 100 ms have passed, so that a click quicker than a poll is still seen
//    down, by a wait and then by the loop that follows the held button.
//  - Successive moves with no button event between them merge into the last.
//  - The keyboard buffer holds 32 keystrokes, the wheel's four steps; more
//    are dropped. Alt is one report per press, whatever the repeats.
//  - Pausing: a poll of the keyboard or of an unmoved pointer that finds
//    nothing, after a frame that showed nothing new, twice in a row and
//    200 us after anything happened, waits up to 50 ms for an event.
//  - The display is asked for events at most once a millisecond.
//
// The scripted host (surface/scripted_host.cpp):
//  - Each Present applies the next step of the script; keys stay in the
//    buffer until read, the pointer as the last step left it.
//  - It ends the run (HostInputEnded, from Present) once the script is used
//    up and its last step was seen: no keystroke or Alt or wheel step
//    waiting, and the pointer read since the last step that changed it;
//    otherwise after 10000 more polls.
//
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
    // The oldest step of the mouse wheel not yet taken, without waiting.
    // Which steps the program acts on is Input's to decide.
    virtual std::optional<WheelStep> TakeWheel() = 0;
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
