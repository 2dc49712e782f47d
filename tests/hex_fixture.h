// Small worlds and scripted sessions for the tests of the Hex menu, the hex
// editor and the Options menu: a Map.Dat and game files built record by
// record, a program state set up as start-up leaves it, and reading the
// text of the last presented frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"
#include "surface/surface.h"

namespace vh::testing {

// The records of a whole map and one set of hex records. Every hex is plains
// and empty unless a test says otherwise.
struct HexWorld {
    std::vector<MapRecord> map = std::vector<MapRecord>(kHexCount, MapRecord{kPlains, 0, 0, 0, 0, 0, 0});
    std::vector<HexRecord> hexes = std::vector<HexRecord>(kHexCount);

    MapRecord& Map(int column, int row) { return map[static_cast<std::size_t>(RecordNumber(column, row) - 1)]; }
    HexRecord& Hex(int column, int row) { return hexes[static_cast<std::size_t>(RecordNumber(column, row) - 1)]; }

    std::vector<std::uint8_t> MapBytes() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& r : map) {
            const auto b = EncodeMapRecord(r);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        return bytes;
    }
    std::vector<std::uint8_t> HexBytes() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& r : hexes) {
            const auto b = EncodeHexRecord(r);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        return bytes;
    }
    // Map.Dat, both base set-up files (empty hexes) and the game file.
    void WriteTo(const GameDir& dir, std::string_view gameFile) const {
        dir.Write("Map.Dat", MapBytes());
        const std::vector<std::uint8_t> emptyBase = HexWorld{}.HexBytes();
        dir.Write("1650.000", emptyBase);
        dir.Write("2950.000", emptyBase);
        dir.Write(gameFile, HexBytes());
    }
};

inline HexRecord RecordIn(const std::vector<std::uint8_t>& file, int column, int row) {
    const std::size_t at = static_cast<std::size_t>(RecordNumber(column, row) - 1) * kHexRecordSize;
    HexRecordBytes b{};
    for (std::size_t i = 0; i < kHexRecordSize; ++i) b[i] = file.at(at + i);
    return DecodeHexRecord(b);
}

inline HexRecord Place(std::string_view name, int size, int defenses) {
    HexRecord h;
    h.Name = PaddedName(name);
    h.Size = static_cast<std::int16_t>(size);
    h.Defenses = static_cast<std::int16_t>(defenses);
    return h;
}

// A key followed by three empty polls: a menu or a wait drops keystrokes that
// arrive while it closes, so every key is given room to be read alone.
inline std::vector<ScriptStep> Tap(Keystroke k) { return {Key(k), Idle(), Idle(), Idle()}; }
inline std::vector<ScriptStep> Tap(char c) { return Tap(keys::Char(c)); }
inline std::vector<ScriptStep> Enter() { return Tap(keys::kEnter); }
inline std::vector<ScriptStep> Escape() { return Tap(keys::kEscape); }
// Item n (1-based) of a menu that opens on its first item.
inline std::vector<ScriptStep> Choose(int n) {
    std::vector<ScriptStep> steps;
    for (int i = 1; i < n; ++i) {
        const auto d = Tap(keys::kDown);
        steps.insert(steps.end(), d.begin(), d.end());
    }
    const auto e = Enter();
    steps.insert(steps.end(), e.begin(), e.end());
    return steps;
}
inline std::vector<ScriptStep> Typed(std::string_view text) {
    std::vector<ScriptStep> steps;
    for (char c : text) {
        const auto t = Tap(c);
        steps.insert(steps.end(), t.begin(), t.end());
    }
    return steps;
}
// Joins script pieces.
inline std::vector<ScriptStep> Script(std::initializer_list<std::vector<ScriptStep>> parts) {
    std::vector<ScriptStep> steps;
    for (const auto& p : parts) steps.insert(steps.end(), p.begin(), p.end());
    return steps;
}

// A press and release held over a few polls, so that the main loop sees the
// button down while it follows the pointer.
inline std::vector<ScriptStep> HeldClick(int x, int y, Button b = Button::Left) {
    std::vector<ScriptStep> steps{MoveTo(x, y), Idle(), Idle(), Idle(), Press(b)};
    for (int i = 0; i < 8; ++i) steps.push_back(Idle());
    steps.push_back(Release(b));
    for (int i = 0; i < 4; ++i) steps.push_back(Idle());
    return steps;
}
// The menu-bar title that starts in text column `column`.
inline std::vector<ScriptStep> MenuBar(int column) { return HeldClick(8 * (column - 1) + 4, 8); }
// A right click in the middle of the hex in window column/row of a window
// whose first row is absolute row `topRow`.
inline std::vector<ScriptStep> RightClickHex(int windowColumn, int windowRow, int topRow) {
    const bool odd = (topRow + windowRow - 1) % 2 != 0;
    return HeldClick(42 * (windowColumn - 1) + (odd ? 21 : 42), 39 * windowRow - 7 + 27, Button::Right);
}

// The last frame shows a dialog panel drawn over (x1, y1)-(x2, y2): its two
// cyan frame lines lie just inside the black outer line, which is checked to
// be where the (black) screen around it starts.
inline void ExpectPanelAt(const ScriptedHost& host, const Rect& box) {
    const auto [x1, y1, x2, y2] = box;
    const int midX = (x1 + x2) / 2;
    const int midY = (y1 + y2) / 2;
    EXPECT_EQ(host.LastFrameAt(x1, midY), 0) << "left edge " << x1;
    EXPECT_EQ(host.LastFrameAt(x1 + 1, midY), 3) << "left edge " << x1;
    EXPECT_EQ(host.LastFrameAt(x2 - 1, midY), 3) << "right edge " << x2;
    EXPECT_EQ(host.LastFrameAt(x2, midY), 0) << "right edge " << x2;
    EXPECT_EQ(host.LastFrameAt(midX, y1 - 3), 0) << "top " << y1;
    EXPECT_EQ(host.LastFrameAt(midX, y1 - 2), 3) << "top " << y1;
    EXPECT_EQ(host.LastFrameAt(midX, y2 + 2), 3) << "bottom " << y2;
    EXPECT_EQ(host.LastFrameAt(midX, y2 + 3), 0) << "bottom " << y2;
}

// "MParams.Dat" for a whole run.
inline void WriteParams(const GameDir& dir, int gameId, int left, int top, int icons, int rightButton) {
    ParamsRecord p;
    p.CurrentGameId = static_cast<std::int16_t>(gameId);
    p.ViewLeftColumn = static_cast<std::int16_t>(left);
    p.ViewTopRow = static_cast<std::int16_t>(top);
    p.ShowIcons = static_cast<std::int16_t>(icons);
    p.RightButtonAction = static_cast<std::int16_t>(rightButton);
    const auto bytes = EncodeParamsRecord(p);
    dir.Write("MParams.Dat", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

inline ParamsRecord ReadParams(const GameDir& dir) {
    const auto bytes = dir.Bytes("MParams.Dat");
    ParamsRecordBytes b{};
    for (std::size_t i = 0; i < b.size() && i < bytes.size(); ++i) b[i] = bytes[i];
    return DecodeParamsRecord(b);
}

// Every glyph code, 32 first, so that a blank cell reads as a blank.
inline std::vector<int> codesBlankFirst() {
    std::vector<int> codes{32};
    for (int c = 0; c < 256; ++c) {
        if (c != 32) codes.push_back(c);
    }
    return codes;
}

// The program state as start-up leaves it, on a scripted host, with the
// window at the top left of the map.
class Session {
public:
    Session(const GameDir& dir, std::string_view gameFile, std::vector<ScriptStep> steps)
        : host(std::move(steps)), s(host, dir.Path(), std::cout) {
        PrepareScreen(s);
        s.Game = *GameId::FromFileName(std::string(gameFile));
        s.Window = MapWindow(1, 1);
    }

    // The text of `count` cells from (row, column) in the last presented
    // frame, read against the dialogs' inverted glyphs (or the display's own
    // glyphs with rom set, for highlighted cells). The bottom pixel row of a
    // cell is not compared: a menu's title row carries the separator line there.
    std::string FrameText(int row, int column, int count, bool rom = false) const {
        if (host.LastFrameWidth() == 0) return {};
        const std::uint8_t* table = rom ? s.glyphs.RomGlyphTable : s.glyphs.InvertedGlyphTable;
        std::string text;
        for (int c = column; c < column + count; ++c) {
            std::array<std::uint8_t, kGlyphBytes> cell{};
            for (int y = 0; y < kGlyphBytes; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool set = host.LastFrameAt(8 * (c - 1) + x, 16 * (row - 1) + y) != 0;
                    cell[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(set ? 0x80 >> x : 0);
                }
            }
            int found = '?';
            for (int code : codesBlankFirst()) {
                if (std::equal(cell.begin(), cell.end() - 1, table + code * kGlyphBytes)) {
                    found = code;
                    break;
                }
            }
            text.push_back(static_cast<char>(found));
        }
        return text;
    }

    ScriptedHost host;
    MapState s;
};

}  // namespace vh::testing
