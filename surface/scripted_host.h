// A host for tests: it feeds a list of input steps to the program's polls and
// ends the run (HostInputEnded) when the program polls after the last step.
//
// Steps are applied one per poll: every read of the keyboard, the pointer or
// Alt through Input pumps the host, and each Pump applies the next step as
// the event it makes. A key step puts its keystroke in the program's
// keyboard buffer, where it stays until the program reads it; pointer steps
// change the position and buttons, which stay as they are until a later
// step changes them. A press and a release in successive steps can both land
// between two reads of the pointer (a click too quick to see); scripts put
// an Idle step between them where the program reads the keyboard in between.
//
// When the script is used up, the next Pump throws HostInputEnded once the
// program has taken everything (the keyboard buffer is empty and the pointer
// was read since the last pointer step); a program that never reads what is
// pending is ended after a bounded number of further polls, so no test can
// hang.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "surface/host.h"
#include "surface/surface.h"

namespace vh {

enum class Button { Left, Right, Middle };

struct ScriptStep {
    enum class Kind { Key, Move, Press, Release, Alt, Quit, Idle, Wheel, Shift };
    Kind kind = Kind::Idle;
    Keystroke key{};
    WheelStep wheel = WheelStep::Up;
    int x = 0, y = 0;
    Button button = Button::Left;
    bool shift = false;  // Kind::Shift: held from this step on, or let go
};

// Builders for scripts.
ScriptStep Key(Keystroke k);
ScriptStep Key(char c);
std::vector<ScriptStep> Type(std::string_view text);
// Text as a desktop layout sends it (UTF-8), in the keystrokes the window
// host makes of it.
std::vector<ScriptStep> TypeLayoutText(std::string_view utf8);
ScriptStep MoveTo(int x, int y);
ScriptStep Press(Button b = Button::Left);
ScriptStep Release(Button b = Button::Left);
// Move, press, release.
std::vector<ScriptStep> Click(int x, int y, Button b = Button::Left);
// A click in the middle of text cell (row, column).
std::vector<ScriptStep> ClickCell(int row, int column, Button b = Button::Left);
ScriptStep AltPress();
// The window's close button: QuitRequested turns true.
ScriptStep CloseWindow();
// A poll with nothing happening.
ScriptStep Idle();
// One step of the mouse wheel.
ScriptStep Wheel(WheelStep step);
// Shift pressed (held) or let go, as the mouse events that follow report it.
ScriptStep HoldShift(bool held);

struct ToneEvent {
    int frequencyHz;
    double durationTicks;
    bool operator==(const ToneEvent&) const = default;
};

class ScriptedHost : public Host {
public:
    ScriptedHost() = default;
    explicit ScriptedHost(std::vector<ScriptStep> steps);
    // Appends steps; nested vectors from Type and Click are flattened.
    ScriptedHost& Then(ScriptStep step);
    ScriptedHost& Then(const std::vector<ScriptStep>& steps);

    void Present(const Surface& screen) override;
    void Pump(const PollState& poll) override;
    std::optional<HostEvent> NextEvent() override;
    // One poll, one millisecond.
    std::uint64_t Milliseconds() override { return polls_; }
    ButtonHold HoldAfterButtonChange() const override { return hold_; }
    // Holds a change of the buttons as a host of real time does (none by
    // default: one step a poll is slower than any program's polls).
    void HoldButtonChanges(ButtonHold hold) { hold_ = hold; }
    void SetPointerVisible(bool visible) override;
    void Tone(int frequencyHz, double durationTicks) override;
    void Bell() override;
    void SetCaption(std::string_view detail) override { caption_ = detail; }
    std::optional<std::string> TakeSnapshotFailure() override { return std::exchange(snapshotFailure_, std::nullopt); }
    void ShowFailureMessage(std::string_view text) override { failureMessages_.emplace_back(text); }
    const std::vector<std::string>& FailureMessages() const { return failureMessages_; }
    // The next poll reports that the snapshot `file` could not be saved.
    void FailSnapshot(std::string file) { snapshotFailure_ = std::move(file); }

    // What the program asked for.
    const std::vector<ToneEvent>& Tones() const { return tones_; }
    int Bells() const { return bells_; }
    bool PointerVisible() const { return pointerVisible_; }
    std::size_t StepsLeft() const { return steps_.size() - next_; }
    std::size_t Polls() const { return polls_; }
    std::size_t Presents() const { return presents_; }
    const std::string& Caption() const { return caption_; }
    // The pixels of the last screen presented (empty before the first).
    const std::vector<std::uint8_t>& LastFrame() const { return lastFrame_; }
    int LastFrameWidth() const { return lastWidth_; }
    std::uint8_t LastFrameAt(int x, int y) const {
        return lastFrame_[static_cast<std::size_t>(y) * lastWidth_ + x];
    }

private:
    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    std::deque<HostEvent> events_;
    PointerState pointer_;
    std::size_t pollsAfterEnd_ = 0;
    ButtonHold hold_;
    bool pointerVisible_ = false;
    std::string caption_;
    std::optional<std::string> snapshotFailure_;
    std::vector<std::string> failureMessages_;
    std::vector<ToneEvent> tones_;
    int bells_ = 0;
    std::size_t polls_ = 0;
    std::size_t presents_ = 0;
    std::vector<std::uint8_t> lastFrame_;
    int lastWidth_ = 0;
};

}  // namespace vh
