// Both hosts under Input: the same input, given to the scripted host as
// steps and to the window host as the events SDL delivers, comes out of
// NextEvent as the same events in the same order, and the program reads the
// same of it through Input's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "surface/input.h"
#include "surface/scripted_host.h"
#include "surface/surface.h"

#if VH_HAVE_SDL_HOST
#include <SDL.h>

#include "desktop/sdl_host.h"
#endif

namespace {

using vh::HostEvent;
using vh::PointerState;

PointerState At(int x, int y, bool left = false, bool middle = false, bool shift = false) {
    PointerState p;
    p.x = x;
    p.y = y;
    p.left = left;
    p.middle = middle;
    p.shift = shift;
    return p;
}

// One piece of input in both forms, and what NextEvent gives for it.
struct Step {
    std::string what;
    std::vector<vh::ScriptStep> script;
#if VH_HAVE_SDL_HOST
    std::function<void()> push;
#endif
    std::vector<HostEvent> expected;
};

#if VH_HAVE_SDL_HOST
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event KeyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event WheelNotch(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.preciseY = static_cast<float>(y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}
#define VH_SDL(...) , [] { __VA_ARGS__; }
#else
#define VH_SDL(...)
#endif

std::vector<Step> Steps() {
    using namespace vh;
    return {
        {"a typed letter", {Key('a')} VH_SDL(Push(Text("a"))), {KeyEvent{keys::Char('a')}}},
        {"Enter", {Key(keys::kEnter)} VH_SDL(Push(KeyDown(SDLK_RETURN))), {KeyEvent{keys::kEnter}}},
        {"a move", {MoveTo(100, 50)} VH_SDL(Push(Motion(100, 50))), {PointerEvent{At(100, 50)}}},
        {"a press", {Press()} VH_SDL(Push(Button(SDL_BUTTON_LEFT, true, 100, 50))),
         {PointerEvent{At(100, 50, true)}}},
        // A press and its release in one poll are both in the stream.
        {"a click too quick to see", {Release(), Press()}
         VH_SDL(Push(Button(SDL_BUTTON_LEFT, false, 100, 50)); Push(Button(SDL_BUTTON_LEFT, true, 100, 50))),
         {PointerEvent{At(100, 50)}, PointerEvent{At(100, 50, true)}}},
        {"a release with Shift held", {HoldShift(true), Release()}
         VH_SDL(SDL_SetModState(KMOD_LSHIFT); Push(Button(SDL_BUTTON_LEFT, false, 100, 50))),
         {PointerEvent{At(100, 50, false, false, true)}}},
        {"Shift let go, a move", {HoldShift(false), MoveTo(639, 479)}
         VH_SDL(SDL_SetModState(KMOD_NONE); Push(Motion(639, 479))), {PointerEvent{At(639, 479)}}},
        {"two wheel notches", {Wheel(WheelStep::Up), Wheel(WheelStep::Down)}
         VH_SDL(Push(WheelNotch(1)); Push(WheelNotch(-1))),
         {WheelEvent{WheelStep::Up}, WheelEvent{WheelStep::Down}}},
        // Alt held: one press however long the key repeats.
        {"Alt", {AltPress()} VH_SDL(Push(KeyDown(SDLK_LALT)); Push(KeyDown(SDLK_LALT, true))), {AltEvent{}}},
        {"the middle button", {Press(Button::Middle)} VH_SDL(Push(Button(SDL_BUTTON_MIDDLE, true, 639, 479))),
         {PointerEvent{At(639, 479, false, true)}}},
        {"the window closed", {CloseWindow()} VH_SDL(Push(Quit())), {QuitEvent{}}},
    };
}

std::vector<HostEvent> TakeAll(vh::Host& host) {
    host.Pump({});
    std::vector<HostEvent> events;
    while (auto e = host.NextEvent()) events.push_back(*e);
    return events;
}

TEST(HostEvents, TheScriptedHostGivesItsStepsAsEvents) {
    vh::ScriptedHost host;
    const std::vector<Step> steps = Steps();
    for (const Step& step : steps) host.Then(step.script);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<HostEvent> events;
        // One step a pump.
        for (std::size_t i = 0; i < step.script.size(); ++i) {
            const auto some = TakeAll(host);
            events.insert(events.end(), some.begin(), some.end());
        }
        EXPECT_EQ(events, step.expected);
    }
    vh::PollState taken;
    taken.allTaken = true;
    EXPECT_NO_THROW(host.Pump({})) << "a program that has not taken everything is given time";
    EXPECT_THROW(host.Pump(taken), vh::HostInputEnded);
}

// What the program reads through Input, one look at a time: 'k' reads a
// keystroke, 'm' the mouse status, 'a' Alt, 'w' a wheel step, 'K' waits for
// a keystroke.
std::string Look(vh::Input& input, char look) {
    switch (look) {
        case 'k': {
            const auto key = input.ReadKeystroke();
            return key ? std::string("k") + static_cast<char>(key->ascii) : "k-";
        }
        case 'K': return std::string("K") + static_cast<char>(input.WaitKeystroke().ascii);
        case 'a': return input.AltPressed() ? "a1" : "a0";
        case 'w': {
            constexpr const char* kSteps[] = {"up", "down", "left", "right"};
            const auto step = input.TakeWheel();
            return step ? std::string("w") + kSteps[static_cast<int>(*step)] : "w-";
        }
        default: {
            const PointerState p = input.MouseStatus();
            return "m" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.left ? "L" : "") + (p.right ? "R" : "");
        }
    }
}

// Input given to the host before the looks that follow it.
struct Given {
    std::vector<vh::ScriptStep> script;
#if VH_HAVE_SDL_HOST
    std::function<void()> push;
#endif
};

struct Rule {
    std::string what;
    std::vector<std::pair<Given, std::string>> acts;  // input, then the looks
    std::vector<std::string> read;
};

std::vector<Rule> Rules() {
    using namespace vh;
    std::vector<ScriptStep> manyKeys;
    std::string fortyLooks, thirtyThreeReads;
    for (int i = 0; i < 40; ++i) manyKeys.push_back(Key(static_cast<char>('A' + i % 26)));
    fortyLooks.assign(40, 'a');
    thirtyThreeReads.assign(33, 'k');
    std::vector<std::string> manyRead(40, "a0");
    for (int i = 0; i < 32; ++i) manyRead.push_back(std::string("k") + static_cast<char>('A' + i % 26));
    manyRead.push_back("k-");
    return {
        // The release waits until the press was read twice, however quick
        // the click: the wait sees it, and so does the loop that follows.
        {"a click quicker than a poll",
         {{Given{{MoveTo(100, 50)} VH_SDL(Push(Motion(100, 50)))}, "m"},
          {Given{{Press(), Release()} VH_SDL(Push(Button(SDL_BUTTON_LEFT, true, 100, 50));
                                             Push(Button(SDL_BUTTON_LEFT, false, 100, 50)))},
           "mmm"}},
         {"m100,50", "m100,50L", "m100,50L", "m100,50"}},
        // Moves after a press wait behind it, merged into the last, not in
        // its place.
        {"a drag quicker than a poll starts where the button went down",
         {{Given{{MoveTo(10, 10)} VH_SDL(Push(Motion(10, 10)))}, "m"},
          {Given{{Press(), MoveTo(40, 30), MoveTo(50, 60)} VH_SDL(Push(Button(SDL_BUTTON_LEFT, true, 10, 10));
                                                               Push(Motion(40, 30)); Push(Motion(50, 60)))},
           "mmmm"}},
         {"m10,10", "m10,10L", "m10,10L", "m50,60L", "m50,60L"}},
        {"the middle button reads as none",
         {{Given{{MoveTo(7, 8), Press(Button::Middle)} VH_SDL(Push(Button(SDL_BUTTON_MIDDLE, true, 7, 8)))}, "mmm"}},
         {"m7,8", "m7,8", "m7,8"}},
        {"a wheel step only for a wait that asks after each read",
         {{Given{{Wheel(WheelStep::Up)} VH_SDL(Push(WheelNotch(1)))}, "mmw"},
          {Given{{Wheel(WheelStep::Down)} VH_SDL(Push(WheelNotch(-1)))}, "mw"}},
         {"m0,0", "m0,0", "w-", "m0,0", "wdown"}},
        {"an Alt pressed during a wait for a key is forgotten",
         {{Given{{AltPress(), Key('a')} VH_SDL(Push(KeyDown(SDLK_LALT)); Push(Text("a")))}, "Ka"}},
         {"Ka", "a0"}},
        {"an Alt press is one report",
         {{Given{{AltPress(), Idle()} VH_SDL(Push(KeyDown(SDLK_LALT)); Push(KeyDown(SDLK_LALT, true)))}, "aaa"}},
         {"a1", "a0", "a0"}},
        {"the keyboard buffer holds 32 keystrokes", {{Given{manyKeys VH_SDL(for (int i = 0; i < 40; ++i) {
                                                          const char text[2] = {static_cast<char>('A' + i % 26), 0};
                                                          Push(Text(text));
                                                      })},
                                                      fortyLooks + thirtyThreeReads}},
         manyRead},
    };
}

// `beforeLook` keeps the scripted host from ending the run while the rule
// still looks.
std::vector<std::string> ReadThrough(vh::Host& host, const std::function<void(const Given&)>& give,
                                     const Rule& rule, const std::function<void()>& beforeLook = [] {}) {
    vh::Surface screen;
    vh::Input input(host, screen);
    std::vector<std::string> read;
    for (const auto& [given, looks] : rule.acts) {
        give(given);
        for (const char look : looks) {
            if (look != 'w') beforeLook();  // every look but 'w' polls
            read.push_back(Look(input, look));
        }
    }
    return read;
}

TEST(InputRules, TheScriptedHostHeldAsTheWindowHostReadsTheSame) {
    for (const Rule& rule : Rules()) {
        SCOPED_TRACE(rule.what);
        vh::ScriptedHost host;
        host.HoldButtonChanges({2, 100});
        const auto give = [&](const Given& g) { host.Then(g.script); };
        const auto idleAtTheEnd = [&] {
            if (host.StepsLeft() == 0) host.Then(vh::Idle());
        };
        EXPECT_EQ(ReadThrough(host, give, rule, idleAtTheEnd), rule.read);
    }
}

TEST(InputRules, ClosingTheWindowUnwindsFromTheNextPoll) {
    struct Quit {};
    vh::ScriptedHost host({vh::Key('x'), vh::CloseWindow(), vh::Key('y')});
    vh::Surface screen;
    vh::Input input(host, screen);
    input.SetQuitHandler([] { throw Quit{}; });
    EXPECT_EQ(input.ReadKeystroke(), vh::keys::Char('x'));
    EXPECT_THROW(input.AltPressed(), Quit);
}

#if VH_HAVE_SDL_HOST
// The window host on SDL's display of no screen, at scale 1 so that window
// pixels are screen pixels; the events are pushed as SDL would deliver them.
class WindowHost : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* was = std::getenv(name);
            env_.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
            setenv(name, "dummy", 1);
        }
        settings_ = std::filesystem::path(::testing::TempDir()) / "host_events_settings";
        std::filesystem::create_directories(settings_);
    }
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        for (const Env& e : env_) {
            if (e.was) {
                setenv(e.name.c_str(), e.was->c_str(), 1);
            } else {
                unsetenv(e.name.c_str());
            }
        }
        std::filesystem::remove_all(settings_);
    }
    std::unique_ptr<vh::Host> Open() {
        std::string error;
        vh::SdlHostOptions options;
        options.scale = 1;
        options.settingsDir = settings_;
        auto host = vh::CreateSdlHost(error, options);
        EXPECT_NE(host, nullptr) << error;
        return host;
    }

private:
    struct Env {
        std::string name;
        std::optional<std::string> was;
    };
    std::vector<Env> env_;
    std::filesystem::path settings_;
};

TEST_F(WindowHost, GivesTheSameEvents) {
    const auto host = Open();
    ASSERT_NE(host, nullptr);
    TakeAll(*host);  // what the display says of the new window
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.what);
        step.push();
        EXPECT_EQ(TakeAll(*host), step.expected);
    }
}

// However many moves come between two polls, the release after them is
// still given: a lost release would leave the button down.
TEST_F(WindowHost, KeepsEveryEventUntilItIsTaken) {
    const auto host = Open();
    ASSERT_NE(host, nullptr);
    TakeAll(*host);
    Push(Button(SDL_BUTTON_LEFT, true, 1, 1));
    for (int i = 0; i < 3000; ++i) Push(Motion(i % 640, i % 480));
    Push(Button(SDL_BUTTON_LEFT, false, 2, 3));
    const std::vector<HostEvent> events = TakeAll(*host);
    ASSERT_EQ(events.size(), 3002u);
    EXPECT_EQ(events.back(), HostEvent{vh::PointerEvent{At(2, 3)}});
}

TEST_F(WindowHost, ReadsTheSameThroughInput) {
    for (const Rule& rule : Rules()) {
        SCOPED_TRACE(rule.what);
        const auto host = Open();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(ReadThrough(*host, [](const Given& g) { g.push(); }, rule), rule.read);
    }
}
#endif

}  // namespace
