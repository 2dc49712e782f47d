// The main loop on the scripted host over a copy of the bundled world, set
// up as start-up leaves it, with a hook that can change the data files
// part-way through the script (to tell whether the window was redrawn).
#pragma once

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dialog_rig.h"
#include "map_utility/main_loop.h"
#include "map_view/map_drawing.h"
#include "map_utility/startup.h"
#include "window_drawing.h"
#include "records/record_file.h"
#include "records/record_layouts.h"
#include "surface/glyphs.h"

namespace vh::testing {

// Runs `hook` right after the step with index `afterStep` has been applied.
class HookedHost : public ScriptedHost {
public:
    explicit HookedHost(std::vector<ScriptStep> steps) : ScriptedHost(std::move(steps)), total_(StepsLeft()) {}
    void SetHook(std::size_t afterStep, std::function<void()> hook) {
        afterStep_ = afterStep;
        hook_ = std::move(hook);
    }
    void Pump(const PollState& poll) override {
        ScriptedHost::Pump(poll);
        if (hook_ && total_ - StepsLeft() == afterStep_ + 1) {
            auto hook = std::move(hook_);
            hook_ = nullptr;
            hook();
        }
    }

private:
    std::size_t total_;
    std::size_t afterStep_ = 0;
    std::function<void()> hook_;
};

// Gives every hex of "Map.Dat" another terrain, so that any later redraw of
// a hex shows.
inline void ChangeAllTerrain(const GameDir& dir) {
    auto map = RecordFile::Open(dir.Path(), "Map.Dat", kMapRecordSize, RecordFile::Access::ReadWrite);
    ASSERT_TRUE(map.has_value());
    for (int k = 1; k <= 1716; ++k) {
        MapRecordBytes bytes{};
        ASSERT_TRUE(map->Read(k, bytes));
        MapRecord r = DecodeMapRecord(bytes);
        r.Terrain = static_cast<std::int16_t>(r.Terrain == 1 ? 2 : 1);
        const MapRecordBytes out = EncodeMapRecord(r);
        ASSERT_TRUE(map->Write(k, out));
    }
}

// Dismisses the title box the loop shows on entry.
inline std::vector<ScriptStep> DismissTitle() { return {Key(keys::kEnter), Idle(), Idle()}; }

// A press and release on a menu-bar title: held long enough that the loop
// sees the button down while it follows the pointer.
inline std::vector<ScriptStep> BarClick(int x, int y = 8) { return HeldClick(x, y, Button::Left, 5); }

struct LoopSetup {
    int left = 1, top = 1;
    int rightButtonAction = 0;
    int showIcons = 0;
    int gameId = 2000;  // game files other than the base ones are copied from them
};

// The hex editor on the right button, icons on, game 1 of the 2950 scenario.
inline LoopSetup EditorOnTheRightButton() {
    LoopSetup setup;
    setup.rightButtonAction = 2;
    setup.showIcons = 1;
    setup.gameId = 2001;
    return setup;
}

struct LoopRig {
    LoopRig(std::vector<ScriptStep> steps, LoopSetup setup = {})
        : dir(GameDir::WithBundledWorld()), host(WithTail(std::move(steps))), s(host, dir.Path(), std::cout) {
        const int game = setup.gameId % 1000;
        const std::string scenario = setup.gameId / 1000 == 1 ? "1650" : "2950";
        std::string number = std::to_string(game);
        number.insert(0, 3 - number.size(), '0');
        const std::string name = scenario + "." + number;
        if (game != 0) dir.CopyBundled(scenario + ".000", name);
        PrepareScreen(s);
        s.input.MouseReset();
        s.Game = *GameId::FromCurrentGameId(setup.gameId);
        s.Game = *GameId::FromFileName(name);
        s.Window = MapWindow(setup.left, setup.top);
        s.ShowIcons = setup.showIcons != 0;
        s.RightButtonAction = static_cast<RightClick>(setup.rightButtonAction);
    }

    // Runs the loop until the script is used up (or the program exits).
    bool Run() {
        try {
            MainLoop(s);
        } catch (const HostInputEnded&) {
            return false;
        } catch (const ProgramExit&) {
            return true;
        }
    }

    Surface Frame() const {
        Surface frame;
        frame.EnterGraphicsScreen();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) frame.SetPixel(x, y, host.LastFrameAt(x, y));
        return frame;
    }
    std::string DialogText(const Surface& g, int row, int column, int length) const {
        return DialogRig::cellText(g, s.glyphs.InvertedGlyphTable, row, column, length);
    }
    std::string HighlightedText(const Surface& g, int row, int column, int length) const {
        return DialogRig::cellText(g, s.glyphs.RomGlyphTable, row, column, length);
    }

    // Whether `text` shows highlighted (ROM glyphs) at the row and column in
    // the upper 12 pixel rows of its cells: a menu opened under the bar
    // covers the lowest rows of the bar's cells with its frame.
    bool HighlightedTop(const Surface& g, int row, int column, std::string_view text) const {
        Surface reference;
        reference.EnterGraphicsScreen();
        reference.SetForegroundColour(11);
        reference.SetGlyphTable(s.glyphs.RomGlyphTable);
        reference.SetTextPosition(row, column);
        reference.WriteText(text);
        for (int y = 16 * (row - 1); y < 16 * (row - 1) + 12; ++y)
            for (int x = 8 * (column - 1); x < 8 * (column - 1 + static_cast<int>(text.size())); ++x)
                if (g.At(x, y) != reference.At(x, y)) return false;
        return true;
    }

    void ChangeAllTerrain() { vh::testing::ChangeAllTerrain(dir); }

    HexRecord Hex(int column, int row) const {
        auto file = RecordFile::Open(dir.Path(), s.GameFileName(), kHexRecordSize, RecordFile::Access::ReadOnly);
        HexRecordBytes bytes{};
        if (file) file->Read((row - 1) * 44 + column, bytes);
        return DecodeHexRecord(bytes);
    }

    GameDir dir;
    HookedHost host;
    MapState s;
};

// Pixels of the map window below the menu bar.
inline std::vector<std::uint8_t> MapArea(const Surface& g) {
    std::vector<std::uint8_t> px;
    for (int y = 16; y <= 476; ++y)
        for (int x = 0; x < kScreenWidth; ++x) px.push_back(g.At(x, y));
    return px;
}

// The centre of the hex in window column/row (1-based) of a window whose
// first row is absolute row `topRow`.
struct Point {
    int x, y;
};
inline Point HexCentre(int windowColumn, int windowRow, int topRow) {
    const bool odd = (topRow + windowRow - 1) % 2 != 0;
    return {42 * (windowColumn - 1) + (odd ? 21 : 42), 39 * windowRow - 7 + 27};
}

}  // namespace vh::testing
