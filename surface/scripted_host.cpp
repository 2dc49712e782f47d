#include "surface/scripted_host.h"

namespace vh {

namespace {
// Polls allowed after the script is used up while input is still pending.
constexpr std::size_t kPollsAfterEnd = 10000;
}  // namespace

ScriptStep Key(Keystroke k) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Key;
    s.key = k;
    return s;
}

ScriptStep Key(char c) { return Key(keys::Char(c)); }

std::vector<ScriptStep> Type(std::string_view text) {
    std::vector<ScriptStep> steps;
    for (char c : text) steps.push_back(Key(c));
    return steps;
}

std::vector<ScriptStep> TypeLayoutText(std::string_view utf8) {
    std::vector<ScriptStep> steps;
    for (const Keystroke k : TextKeystrokes(utf8)) steps.push_back(Key(k));
    return steps;
}

ScriptStep MoveTo(int x, int y) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Move;
    s.x = x;
    s.y = y;
    return s;
}

ScriptStep Press(Button b) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Press;
    s.button = b;
    return s;
}

ScriptStep Release(Button b) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Release;
    s.button = b;
    return s;
}

ScriptStep HoldShift(bool held) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Shift;
    s.shift = held;
    return s;
}

std::vector<ScriptStep> Click(int x, int y, Button b) { return {MoveTo(x, y), Press(b), Release(b)}; }

std::vector<ScriptStep> ClickCell(int row, int column, Button b) {
    // Rows and columns count from 1 and a cell is 8 by 16 pixels. Row 2, column 3 gives x = 8 * 2
    // + 4 = 20 and y = 16 * 1 + 8 = 24.
    return Click(8 * (column - 1) + 4, 16 * (row - 1) + 8, b);
}

ScriptStep AltPress() {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Alt;
    return s;
}

ScriptStep CloseWindow() {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Quit;
    return s;
}

ScriptStep Idle() { return ScriptStep{}; }

ScriptStep Wheel(WheelStep step) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Wheel;
    s.wheel = step;
    return s;
}

ScriptedHost::ScriptedHost(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

ScriptedHost& ScriptedHost::Then(ScriptStep step) {
    steps_.push_back(step);
    return *this;
}

ScriptedHost& ScriptedHost::Then(const std::vector<ScriptStep>& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
    return *this;
}

void ScriptedHost::Present(const Surface& screen) {
    ++presents_;
    lastFrame_.assign(screen.Pixels().begin(), screen.Pixels().end());
    lastWidth_ = screen.Width();
}

void ScriptedHost::Pump(const PollState& poll) {
    ++polls_;
    if (next_ >= steps_.size()) {
        if (poll.allTaken || ++pollsAfterEnd_ > kPollsAfterEnd) throw HostInputEnded{};
        return;
    }
    const ScriptStep& step = steps_[next_++];
    switch (step.kind) {
        case ScriptStep::Kind::Key: events_.push_back(KeyEvent{step.key}); break;
        case ScriptStep::Kind::Move:
            pointer_.x = step.x;
            pointer_.y = step.y;
            events_.push_back(PointerEvent{pointer_});
            break;
        case ScriptStep::Kind::Press:
        case ScriptStep::Kind::Release: {
            const bool down = step.kind == ScriptStep::Kind::Press;
            if (step.button == Button::Left) pointer_.left = down;
            if (step.button == Button::Right) pointer_.right = down;
            if (step.button == Button::Middle) pointer_.middle = down;
            events_.push_back(PointerEvent{pointer_});
            break;
        }
        case ScriptStep::Kind::Alt: events_.push_back(AltEvent{}); break;
        case ScriptStep::Kind::Quit: events_.push_back(QuitEvent{}); break;
        case ScriptStep::Kind::Idle: break;
        case ScriptStep::Kind::Wheel: events_.push_back(WheelEvent{step.wheel}); break;
        // As on the desktop, Shift alone makes no event: the next mouse
        // event carries it.
        case ScriptStep::Kind::Shift: pointer_.shift = step.shift; break;
    }
}

std::optional<HostEvent> ScriptedHost::NextEvent() {
    if (events_.empty()) return std::nullopt;
    HostEvent e = events_.front();
    events_.pop_front();
    return e;
}

void ScriptedHost::SetPointerVisible(bool visible) { pointerVisible_ = visible; }

void ScriptedHost::Tone(int frequencyHz, double durationTicks) { tones_.push_back({frequencyHz, durationTicks}); }

void ScriptedHost::Bell() { ++bells_; }

}  // namespace vh
