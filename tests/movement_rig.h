// A program state on the scripted host for the Movement menu, the model's
// dialogs and the hex distance calculator, with the key scripts they take
// and a reader for the texts they leave in the last frame.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "support/game_dir.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"
#include "surface/surface.h"

namespace vh::testing {

// The graphics screen and both glyph sets as at start-up, over an empty game
// directory whose current game is "2950.000".
struct MovementSession {
    MovementSession() : s(host, dir.Path(), std::cout) {
        PrepareScreen(s);
        s.Game = *GameId::FromFileName("2950.000");
    }
    ScriptedHost host;
    GameDir dir;
    MapState s;
};

// Each key followed by two quiet polls: a menu or dialog reads the keyboard
// and the mouse once more after a key and then drops what was typed ahead, so
// the next key must not arrive before that.
inline std::vector<ScriptStep> Keys(std::initializer_list<Keystroke> list) {
    std::vector<ScriptStep> steps;
    for (const Keystroke& k : list) {
        steps.push_back(Key(k));
        steps.push_back(Idle());
        steps.push_back(Idle());
    }
    return steps;
}

// The text of `count` cells from (row, column) in the last frame, read against
// the panels' inverted glyphs (a closed dialog has put the screen back).
inline std::string TextInFrame(const MovementSession& t, int row, int column, int count) {
    Surface frame;
    frame.EnterGraphicsScreen();
    for (int y = 16 * (row - 1); y < 16 * row; ++y) {
        for (int x = 8 * (column - 1); x < 8 * (column - 1 + count); ++x) frame.SetPixel(x, y, t.host.LastFrameAt(x, y));
    }
    SelectGlyphs(frame, t.s.glyphs.InvertedGlyphTable);
    std::string text;
    for (int c = column; c < column + count; ++c) text.push_back(static_cast<char>(frame.ReadTextCell(row, c)));
    return text;
}

// The rule under a panel's title in the last frame: black, cyan, cyan, black
// from pixel row y down, running 3 (black) or 2 (cyan) pixels inside the
// panel's edges x1 and x2, with the panel's fill on the rows above and below.
inline void ExpectTitleRule(const MovementSession& t, int x1, int x2, int y) {
    struct Line { int dy, inset, colour; };
    const Line lines[] = {{-1, 4, 11}, {0, 3, 0}, {1, 2, 3}, {2, 2, 3}, {3, 3, 0}, {4, 4, 11}};
    for (const Line& l : lines) {
        for (int x = x1 + l.inset; x <= x2 - l.inset; ++x) {
            ASSERT_EQ(t.host.LastFrameAt(x, y + l.dy), l.colour) << "pixel (" << x << ", " << y + l.dy << ")";
        }
    }
}

}  // namespace vh::testing
