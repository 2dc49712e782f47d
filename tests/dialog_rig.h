// A program state on the scripted host with the graphics screen and both
// glyph sets set up as at start-up, for driving one dialog at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"
#include "support/game_dir.h"

namespace vh::testing {

// Flattens single steps and step lists (Type, Click) into one script.
using StepOrSteps = std::variant<ScriptStep, std::vector<ScriptStep>>;
inline std::vector<ScriptStep> Script(std::initializer_list<StepOrSteps> parts) {
    std::vector<ScriptStep> steps;
    for (const auto& p : parts) {
        if (const auto* one = std::get_if<ScriptStep>(&p)) {
            steps.push_back(*one);
        } else {
            const auto& many = std::get<std::vector<ScriptStep>>(p);
            steps.insert(steps.end(), many.begin(), many.end());
        }
    }
    return steps;
}

// A click that survives the program's polling pattern: the scripted host
// applies one step per poll and a loop may poll the keyboard between two
// reads of the pointer, so the button is held for `holdPolls` extra polls.
inline std::vector<ScriptStep> HeldClick(int x, int y, Button b = Button::Left, int holdPolls = 1) {
    std::vector<ScriptStep> steps{MoveTo(x, y), Idle(), Press(b)};
    for (int i = 0; i < holdPolls; ++i) steps.push_back(Idle());
    steps.push_back(Release(b));
    return steps;
}
inline std::vector<ScriptStep> HeldClickCell(int row, int column, Button b = Button::Left, int holdPolls = 1) {
    return HeldClick(8 * (column - 1) + 4, 16 * (row - 1) + 8, b, holdPolls);
}

// Keys for a menu or the main loop, each followed by three quiet polls:
// after a key the program reads the pointer and drops whatever was typed
// ahead while it waits for the buttons to be up, and a person's next key
// comes later than that.
inline std::vector<ScriptStep> MenuKeys(std::initializer_list<Keystroke> keys) {
    std::vector<ScriptStep> steps;
    for (const Keystroke& k : keys) {
        steps.push_back(Key(k));
        for (int i = 0; i < 3; ++i) steps.push_back(Idle());
    }
    return steps;
}

// A few polls with nothing happening after the last step: a dialog reads the
// pointer once more after the key that ends it, and the scripted host ends
// the run at the first poll after the script is used up.
inline std::vector<ScriptStep> WithTail(std::vector<ScriptStep> steps) {
    for (int i = 0; i < 4; ++i) steps.push_back(Idle());
    return steps;
}

struct DialogRig {
    explicit DialogRig(std::vector<ScriptStep> steps = {})
        : host(WithTail(std::move(steps))), s(host, dir.Path(), std::cout) {
        PrepareScreen(s);
    }

    // Covers the screen with a pattern of all 16 colours, so that a panel
    // that puts back the wrong pixels shows.
    void PaintBackground() {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) s.screen.SetPixel(x, y, (x / 3 + y * 5) % 16);
    }

    std::vector<std::uint8_t> Pixels() const { return {s.screen.Pixels().begin(), s.screen.Pixels().end()}; }

    // The screen as last presented: while a dialog waits this is the open
    // dialog (a dialog ended by the end of the script unwinds and puts its
    // background back, so the live screen no longer shows it).
    Surface Frame() const {
        Surface frame;
        frame.EnterGraphicsScreen();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) frame.SetPixel(x, y, host.LastFrameAt(x, y));
        return frame;
    }

    // Text of cells as drawn with the inverted glyphs (dialog text) or the
    // ROM glyphs (highlighted text).
    std::string DialogText(const Surface& g, int row, int column, int length) const {
        return cellText(g, s.glyphs.InvertedGlyphTable, row, column, length);
    }
    std::string HighlightedText(const Surface& g, int row, int column, int length) const {
        return cellText(g, s.glyphs.RomGlyphTable, row, column, length);
    }
    std::string DialogText(int row, int column, int length) const { return DialogText(s.screen, row, column, length); }

    // Takes the field cursor (an xor block over pixel rows 1..13) off a cell.
    static void RemoveCursor(Surface& g, int row, int column) {
        for (int y = 1; y <= 13; ++y)
            for (int x = 0; x < 8; ++x) {
                const int px = 8 * (column - 1) + x, py = 16 * (row - 1) + y;
                g.SetPixel(px, py, g.At(px, py) ^ 11);
            }
    }

    static std::string cellText(const Surface& g, const std::uint8_t* table, int row, int column, int length) {
        Surface copy = g;
        copy.SetGlyphTable(table);
        std::string text;
        for (int c = column; c < column + length; ++c) text.push_back(static_cast<char>(copy.ReadTextCell(row, c)));
        return text;
    }

    ScriptedHost host;
    GameDir dir;
    MapState s;
};

// Runs `dialog`; false when it was still waiting for input at the end of the script.
template <typename F>
bool Finishes(F&& dialog) {
    try {
        dialog();
        return true;
    } catch (const HostInputEnded&) {
        return false;
    }
}

}  // namespace vh::testing
