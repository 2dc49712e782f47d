// Mouse, keyboard and speaker as the program polls them, over the scripted
// host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/input.h"
#include "surface/scripted_host.h"
#include "surface/surface.h"

namespace {

using vh::Button;
using vh::Input;
using vh::Keystroke;
using vh::ScriptedHost;
using vh::ScriptStep;
using vh::Surface;
namespace keys = vh::keys;

// The middle button has no field here because ReadButtons checks it on its own. The defaulted
// equality lets EXPECT_EQ compare whole pairs.
struct Buttons {
    bool left, right;
    bool operator==(const Buttons&) const = default;
};

// Makes one MouseStatus call, which is one poll, so each call also advances the script by one
// step. The middle flag is expected to be false on every read, even while that button is held.
Buttons ReadButtons(Input& input) {
    const vh::PointerState p = input.MouseStatus();
    EXPECT_FALSE(p.middle);
    return {p.left, p.right};
}

// The buttons in held are pressed in the order listed, one script step each, and stay down until
// the final read.
struct ButtonCase {
    const char* name;
    std::vector<Button> held;
    Buttons expected;
};

TEST(MouseStatus, ButtonsReadAsTwoFlagsAndAMiddleButtonAsNone) {
    const ButtonCase cases[] = {
        {"none", {}, {false, false}},
        {"left", {Button::Left}, {true, false}},
        {"right", {Button::Right}, {false, true}},
        {"both", {Button::Left, Button::Right}, {true, true}},
        {"middle alone", {Button::Middle}, {false, false}},
        {"middle with left", {Button::Left, Button::Middle}, {false, false}},
        {"middle with right", {Button::Middle, Button::Right}, {false, false}},
        {"all three", {Button::Left, Button::Middle, Button::Right}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading Idle gives the case without buttons a step for its one poll. "both" takes
        // three polls: Idle, left down, right down.
        ScriptedHost host{{vh::Idle()}};
        for (Button b : c.held) host.Then(vh::Press(b));
        Surface screen;
        Input input(host, screen);
        Buttons last{};
        // One step per poll: after as many polls as steps, all are held.
        for (std::size_t i = 0; i <= c.held.size(); ++i) last = ReadButtons(input);
        EXPECT_EQ(last, c.expected);
    }
}

// The two coordinates differ, so a swap of x and y would fail both position checks.
TEST(MouseStatus, ReportsThePointerPositionAsYThenX) {
    ScriptedHost host{{vh::MoveTo(123, 456)}};
    Surface screen;
    Input input(host, screen);
    const vh::PointerState p = input.MouseStatus();
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 456);
    EXPECT_FALSE(p.left);
    EXPECT_FALSE(p.right);
}

// The second read has middle and left both down and reports neither. The third shows left without
// a new press, so the flags follow the buttons held at that moment, not the press events.
TEST(MouseStatus, ReleasingTheMiddleButtonBringsTheOthersBack) {
    ScriptedHost host{{vh::Press(Button::Middle), vh::Press(Button::Left), vh::Release(Button::Middle)}};
    Surface screen;
    Input input(host, screen);
    EXPECT_EQ(ReadButtons(input), (Buttons{false, false}));
    EXPECT_EQ(ReadButtons(input), (Buttons{false, false}));
    EXPECT_EQ(ReadButtons(input), (Buttons{true, false}));
}

struct KeyCodeCase {
    Keystroke key;
    int code;
};

TEST(ReadKeyCode, FunctionAndCursorKeysHaveTheirCodesAndAllElseIsZero) {
    const KeyCodeCase cases[] = {
        {keys::F(1), 1},   {keys::F(2), 2},       {keys::F(5), 5},         {keys::F(9), 9},
        {keys::F(10), 10}, {keys::kF11, 11},      {keys::kF12, 12},        {keys::kUp, 72},
        {keys::kDown, 80}, {keys::kLeft, 75},     {keys::kRight, 77},      {keys::kHome, 0},
        {keys::kEnd, 0},   {keys::kPageUp, 0},    {keys::kPageDown, 0},    {keys::kInsert, 0},
        {keys::kDelete, 0}, {keys::kEnter, 0},    {keys::kEscape, 0},      {keys::Char('a'), 0},
        {keys::Char('H'), 0},  // the letter of Up's scan code, typed as a character
        {Keystroke{0, 58}, 0}, {Keystroke{0, 69}, 0}, {Keystroke{0, 132}, 0}, {Keystroke{0, 135}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ascii " << int(c.key.ascii) << " scan " << int(c.key.scan));
        ScriptedHost host{{vh::Key(c.key), vh::Idle()}};
        Surface screen;
        Input input(host, screen);
        EXPECT_EQ(input.ReadKeyCode(), c.code);
        // Whatever it was, it was taken from the buffer.
        EXPECT_FALSE(input.ReadKeystroke().has_value());
    }
}

TEST(ReadKeyCode, ALetterReadsAsZeroAndIsGoneForLaterReads) {
    // Idle gives the second read a step of its own. Without it that read would run past the script
    // and throw HostInputEnded instead of returning nothing.
    ScriptedHost host{{vh::Key('x'), vh::Idle()}};
    Surface screen;
    Input input(host, screen);
    EXPECT_EQ(input.ReadKeyCode(), 0);
    EXPECT_FALSE(input.ReadKeystroke().has_value());
}

TEST(ReadKeyCode, NoKeyIsZero) {
    ScriptedHost host{{vh::Idle()}};
    Surface screen;
    Input input(host, screen);
    EXPECT_EQ(input.ReadKeyCode(), 0);
}

TEST(ReadKeystroke, KeysComeInTheOrderTypedAndEachOnce) {
    ScriptedHost host{vh::Type("ab")};
    host.Then(vh::Key(keys::kF11));
    Surface screen;
    Input input(host, screen);
    std::vector<Keystroke> read;
    for (int i = 0; i < 3; ++i) {
        // An empty read is skipped, so a lost key shows up as a short vector in the comparison
        // below.
        if (auto k = input.ReadKeystroke()) read.push_back(*k);
    }
    EXPECT_EQ(read, (std::vector<Keystroke>{keys::Char('a'), keys::Char('b'), keys::kF11}));
    // Three polls used the three steps and all the keys were taken, so a fourth read has nothing
    // left and ends the run.
    EXPECT_THROW(input.ReadKeystroke(), vh::HostInputEnded);
}

// The script holds no release between the presses. The second read is false because a press is
// reported as an event and used up by the read that sees it.
TEST(AltPressed, OnePressIsReportedOnce) {
    ScriptedHost host{{vh::AltPress(), vh::Idle(), vh::AltPress()}};
    Surface screen;
    Input input(host, screen);
    EXPECT_TRUE(input.AltPressed());
    EXPECT_FALSE(input.AltPressed());  // Alt may still be held
    EXPECT_TRUE(input.AltPressed());   // a new press
}

TEST(WaitRelease, DropsWaitingKeysThenWaitsForBothButtonsUp) {
    ScriptedHost host{{vh::Key('a'), vh::Press(Button::Left), vh::Press(Button::Right), vh::Release(Button::Left),
                       vh::Release(Button::Right), vh::Idle(), vh::Idle()}};
    Surface screen;
    Input input(host, screen);
    ASSERT_EQ(ReadButtons(input), (Buttons{false, false}));   // 'a' is in the buffer now
    ASSERT_EQ(ReadButtons(input), (Buttons{true, false}));  // left held
    const std::size_t before = host.Polls();
    input.WaitRelease();
    // Polled through right down, left up, right up.
    EXPECT_EQ(host.Polls() - before, 3u);
    EXPECT_EQ(ReadButtons(input), (Buttons{false, false}));
    EXPECT_FALSE(input.ReadKeystroke().has_value()) << "the waiting key was dropped";
}

TEST(WaitRelease, KeysTypedWhileAButtonIsHeldStayQueued) {
    ScriptedHost host{{vh::Press(Button::Left), vh::Key('x'), vh::Key(keys::kUp), vh::Release(Button::Left)}};
    Surface screen;
    Input input(host, screen);
    ASSERT_EQ(ReadButtons(input), (Buttons{true, false}));
    input.WaitRelease();
    EXPECT_EQ(input.ReadKeystroke(), keys::Char('x'));
    EXPECT_EQ(input.ReadKeystroke(), keys::kUp);
}

TEST(WaitRelease, ReturnsAtOnceWithTheButtonsUp) {
    ScriptedHost host{{vh::Idle(), vh::Key('z')}};
    Surface screen;
    Input input(host, screen);
    input.WaitRelease();
    // A single poll is enough to see that both buttons are up. 'z' is the second step, so it
    // reaches the buffer with the ReadKeystroke below and cannot be dropped by the wait.
    EXPECT_EQ(host.Polls(), 1u);
    EXPECT_EQ(input.ReadKeystroke(), keys::Char('z'));
}

TEST(WaitKeyOrClick, AKeyEndsTheWaitAndIsDiscarded) {
    ScriptedHost host{{vh::Idle(), vh::Idle(), vh::Key('k'), vh::Key('m'), vh::Idle(), vh::Idle()}};
    Surface screen;
    Input input(host, screen);
    input.WaitKeyOrClick();
    // The closing WaitRelease dropped 'm' too, which came in while it polled.
    EXPECT_EQ(host.StepsLeft(), 1u);
    EXPECT_FALSE(input.ReadKeystroke().has_value());
}

TEST(WaitKeyOrClick, AClickEndsTheWaitOnlyAfterTheRelease) {
    // The press lands on the wait's keyboard read and is seen by the mouse
    // read after it; the release comes with the closing WaitRelease.
    ScriptedHost host{{vh::MoveTo(10, 20), vh::Press(Button::Right), vh::Idle(), vh::Release(Button::Right),
                       vh::Key('n')}};
    Surface screen;
    Input input(host, screen);
    input.WaitKeyOrClick();
    EXPECT_EQ(ReadButtons(input), (Buttons{false, false}));
    EXPECT_EQ(host.StepsLeft(), 0u);
    // The key came after the wait had ended.
    EXPECT_EQ(input.ReadKeystroke(), keys::Char('n'));
}

// With the middle button down both flags read false, so the wait sees no click and polls on until
// the script runs out.
TEST(WaitKeyOrClick, AMiddleClickDoesNotEndTheWait) {
    ScriptedHost host{vh::Click(5, 5, Button::Middle)};
    Surface screen;
    Input input(host, screen);
    EXPECT_THROW(input.WaitKeyOrClick(), vh::HostInputEnded);
}

// The click's steps are passed over one poll at a time and do not end this wait, unlike
// WaitKeyOrClick.
TEST(WaitKeystroke, ReturnsTheFirstKeyAfterPointerSteps) {
    ScriptedHost host{vh::Click(1, 1)};
    host.Then(vh::Key(keys::kEscape));
    Surface screen;
    Input input(host, screen);
    EXPECT_EQ(input.WaitKeystroke(), keys::kEscape);
}

// Show and hide nest as the mouse driver counts them: visible only when the
// shows have caught up with the hides, and extra shows do not bank.
struct CursorCase {
    const char* name;
    std::vector<bool> calls;  // MouseCursor arguments after MouseReset
    bool visible;
};

// The wheel, as a wait sees it: each poll applies one script step; 'k'
// polls without reading the pointer, 'm' reads it (MouseStatus), 'p' reads it
// without a poll, 'w' asks for a step.
struct WheelCase {
    const char* name;
    std::vector<ScriptStep> script;
    std::string reads;
    std::vector<vh::WheelStep> taken;
};

TEST(TakeWheel, OnlyAWaitThatAsksAfterEachReadGetsTheSteps) {
    using enum vh::WheelStep;
    const WheelCase cases[] = {
        {"asked after every read", {vh::Wheel(Down), vh::Wheel(Up), vh::Idle()}, "mwmwmw", {Down, Up}},
        {"asked after the read that saw it", {vh::Wheel(Left)}, "mw", {Left}},
        {"a second read without asking drops it", {vh::Wheel(Left)}, "mmw", {}},
        {"a read without a poll counts as a read", {vh::Wheel(Left)}, "mpw", {}},
        {"steps after the dropping read stay", {vh::Wheel(Left), vh::Idle(), vh::Wheel(Right)}, "mkmw", {Right}},
        {"more than four unread steps",
         {vh::Wheel(Up), vh::Wheel(Up), vh::Wheel(Down), vh::Wheel(Down), vh::Wheel(Left), vh::Wheel(Right)},
         "kkkkkkpwwwwww",
         {Up, Up, Down, Down}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface screen;
        ScriptedHost host(c.script);
        host.Then(vh::Idle()).Then(vh::Idle());
        Input input(host, screen);
        std::vector<vh::WheelStep> taken;
        for (const char r : c.reads) {
            if (r == 'k') input.ReadKeystroke();
            if (r == 'm') input.MouseStatus();
            if (r == 'p') input.PointerAsIs();
            if (r == 'w') {
                if (const auto step = input.TakeWheel()) taken.push_back(*step);
            }
        }
        EXPECT_EQ(taken, c.taken);
    }
}

// The cases follow a counter that is -1 after the reset, shows the pointer at 0 and does not rise
// above 0. "two hides need two shows" goes 0, -1, -2, -1 and stays hidden; "shows do not bank"
// goes 0, 0, 0, -1, so one hide is enough.
TEST(MouseCursor, ShowAndHideNest) {
    const CursorCase cases[] = {
        {"reset hides", {}, false},
        {"one show", {true}, true},
        {"show then hide", {true, false}, false},
        {"two hides need two shows", {true, false, false, true}, false},
        {"two hides then two shows", {true, false, false, true, true}, true},
        {"shows do not bank", {true, true, true, false}, false},
        {"show after hide", {false, true}, false},
        {"show after hide twice", {false, true, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host;
        Surface screen;
        Input input(host, screen);
        // A show made before the reset must not carry over: the pointer has to be hidden right
        // after MouseReset, before the case's own calls.
        input.MouseCursor(true);
        input.MouseReset();
        EXPECT_FALSE(host.PointerVisible());
        for (bool on : c.calls) input.MouseCursor(on);
        EXPECT_EQ(host.PointerVisible(), c.visible);
    }
}

TEST(Speaker, TonesAndBellReachTheHostInOrder) {
    ScriptedHost host;
    Surface screen;
    Input input(host, screen);
    input.RefusalTones();
    input.PlayTone(440, 9.1);
    input.Beep();
    // RefusalTones accounts for the first two entries, 1000 then 800. The bell is counted apart
    // and adds no entry to the list of tones.
    EXPECT_EQ(host.Tones(), (std::vector<vh::ToneEvent>{{1000, 0.5}, {800, 0.5}, {440, 9.1}}));
    EXPECT_EQ(host.Bells(), 1);
}

// Each pixel is set just before a different kind of read, with no explicit Present, so it can be
// in the host's last frame only if that read presented the screen. The same pixel goes from 12 to
// 4 to rule out a frame left from the first read.
TEST(Polling, EveryReadPresentsTheScreenFirst) {
    ScriptedHost host{{vh::Idle(), vh::Idle(), vh::Idle()}};
    Surface screen;
    screen.EnterGraphicsScreen();
    Input input(host, screen);
    screen.SetPixel(7, 3, 12);
    input.ReadKeystroke();
    EXPECT_EQ(host.LastFrameAt(7, 3), 12);
    screen.SetPixel(7, 3, 4);
    input.MouseStatus();
    EXPECT_EQ(host.LastFrameAt(7, 3), 4);
    screen.SetPixel(8, 3, 9);
    input.AltPressed();
    EXPECT_EQ(host.LastFrameAt(8, 3), 9);
}

// The host is shown the screen only when it changed, and told that the
// program waits when its last look of the same kind found nothing and the
// screen shows nothing new.
TEST(Polling, TheHostIsShownChangesAndToldWhenTheProgramWaits) {
    class Recording : public ScriptedHost {
    public:
        using ScriptedHost::ScriptedHost;
        void Pump(const vh::PollState& poll) override {
            waiting.push_back(poll.waiting);
            ScriptedHost::Pump(poll);
        }
        std::vector<bool> waiting;
    };
    Recording host{{vh::Idle(), vh::Idle(), vh::Idle(), vh::Idle(), vh::Idle(), vh::Key('x'), vh::Idle(), vh::Idle()}};
    Surface screen;
    screen.EnterGraphicsScreen();
    Input input(host, screen);
    struct Look {
        char what;  // 'k' keyboard, 'm' mouse, 'd' a drawing before the next look
        bool waiting;
        std::size_t presents;
    };
    const Look looks[] = {
        {'k', false, 1},  // the first frame
        {'k', true, 1},
        {'d', false, 1},
        {'k', false, 2},  // a new frame
        {'m', false, 2},  // no look at the pointer yet
        {'m', true, 2},
        {'k', true, 2},   // this one finds the key
        {'k', false, 2},
        {'k', true, 2},
    };
    int colour = 1;
    for (const Look& look : looks) {
        SCOPED_TRACE(::testing::Message() << "look " << host.waiting.size() + 1 << " '" << look.what << "'");
        if (look.what == 'd') {
            screen.SetPixel(1, 1, colour++);
            continue;
        }
        if (look.what == 'k') input.ReadKeystroke();
        if (look.what == 'm') input.MouseStatus();
        ASSERT_FALSE(host.waiting.empty());
        EXPECT_EQ(host.waiting.back(), look.waiting);
        EXPECT_EQ(host.Presents(), look.presents);
    }
}

TEST(Polling, ClosingTheWindowCallsTheQuitHandlerFromWhereverTheProgramWaits) {
    struct Quit {};
    ScriptedHost host{{vh::Idle(), vh::CloseWindow(), vh::Key('x')}};
    Surface screen;
    Input input(host, screen);
    int calls = 0;
    // The handler leaves by throwing, and the exception must pass out through WaitKeystroke to the
    // test.
    input.SetQuitHandler([&] {
        ++calls;
        throw Quit{};
    });
    EXPECT_THROW(input.WaitKeystroke(), Quit);
    EXPECT_EQ(calls, 1);
    // Idle and CloseWindow were polled; the key behind them was not, so the handler ran on the
    // very poll that closed the window.
    EXPECT_EQ(host.Polls(), 2u);
}

// The key was already read when the script ran out, so the next poll ends the run at once. The
// test below covers a last step that is still unread.
TEST(ScriptedHost, EndsTheRunWhenThePollsGoPastTheScript) {
    ScriptedHost host{{vh::Key('a')}};
    Surface screen;
    Input input(host, screen);
    EXPECT_EQ(input.ReadKeystroke(), keys::Char('a'));
    EXPECT_THROW(input.ReadKeystroke(), vh::HostInputEnded);
}

TEST(ScriptedHost, WaitsForTheProgramToSeeTheLastStep) {
    ScriptedHost host{{vh::Press(Button::Left)}};
    Surface screen;
    Input input(host, screen);
    // The press was applied by a poll that reads only Alt...
    EXPECT_FALSE(input.AltPressed());
    // ...so the next poll does not end the run; it reads the press.
    EXPECT_EQ(ReadButtons(input), (Buttons{true, false}));
    EXPECT_THROW(ReadButtons(input), vh::HostInputEnded);
}

// The host allows further polls while input is unread, and this allowance must have an end. Each
// case polls with a read that does not pick up what was scripted.
TEST(ScriptedHost, NeverHangsWhenInputStaysUnread) {
    struct Unread {
        const char* name;
        std::vector<ScriptStep> steps;
    };
    const Unread cases[] = {
        {"a key, polled only by the mouse", {vh::Key('q')}},
        {"a click, polled only by the keyboard", vh::Click(3, 4)},
        {"an Alt press nobody asks for", {vh::AltPress()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host{c.steps};
        Surface screen;
        Input input(host, screen);
        // Picks the read that does not match the input: a key is polled through the mouse, the
        // click and the Alt press through the keyboard.
        const bool readsKeys = c.steps.front().kind != ScriptStep::Kind::Key;
        std::size_t polls = 0;
        EXPECT_THROW(
            for (;;) {
                ++polls;
                if (readsKeys) {
                    input.ReadKeystroke();
                } else {
                    ReadButtons(input);
                }
                // The loop has no other normal exit, so this cap turns a hang into a failure. A
                // failed ASSERT returns from the whole test, and the remaining cases are then not
                // run.
                ASSERT_LT(polls, 1'000'000u) << "the run did not end";
            },
            vh::HostInputEnded);
    }
}

}  // namespace
