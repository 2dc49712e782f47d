// A game directory with a small Map.Dat and game file, and a program state on
// the graphics screen, for the map drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <span>
#include <vector>

#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "window_drawing.h"
#include "map_view/map_drawing.h"
#include "map_view/map_icons.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"

namespace vh::testing {


struct MapFixture {
    GameDir dir;
    ScriptedHost host;
    MapState s{host, dir.Path(), std::cout};
    std::vector<MapRecord> map = std::vector<MapRecord>(kHexCount);
    std::vector<HexRecord> hexes = std::vector<HexRecord>(kHexCount);

    MapFixture() {
        s.Game = *GameId::FromFileName("2950.000");
        PrepareScreen(s);
    }

    MapRecord& Map(int column, int row) { return map[static_cast<std::size_t>(RecordNumber(column, row) - 1)]; }
    HexRecord& Hex(int column, int row) { return hexes[static_cast<std::size_t>(RecordNumber(column, row) - 1)]; }

    // Writes both files from the records above.
    void WriteFiles() const {
        std::vector<std::uint8_t> m, h;
        for (const MapRecord& r : map) {
            const auto b = EncodeMapRecord(r);
            m.insert(m.end(), b.begin(), b.end());
        }
        for (const HexRecord& r : hexes) {
            const auto b = EncodeHexRecord(r);
            h.insert(h.end(), b.begin(), b.end());
        }
        dir.Write("Map.Dat", m);
        dir.Write(s.GameFileName(), h);
    }

    std::vector<std::uint8_t> Screen() const {
        const auto p = s.screen.Pixels();
        return {p.begin(), p.end()};
    }
};

// Colour of pixel (x, y) of an image block, read from its stored bytes
// rather than through the block's own accessors.
inline int BlockPixel(const ImageBlock& image, int x, int y) {
    const std::vector<std::uint8_t>& block = image.Bytes();
    const int width = block[0] | (block[1] << 8);
    const int strip = (width + 7) / 8;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte = block[4 + (static_cast<std::size_t>(y) * 4 + plane) * strip + x / 8];
        if ((byte & (0x80 >> (x % 8))) != 0) colour |= 1 << plane;
    }
    return colour;
}
inline int BlockWidth(const ImageBlock& image) { return image.Bytes()[0] | (image.Bytes()[1] << 8); }
inline int BlockHeight(const ImageBlock& image) { return image.Bytes()[2] | (image.Bytes()[3] << 8); }

// Colour of the screen pixel (x, y) under a tile pattern anchored to the screen.
inline int TileColour(std::span<const std::uint8_t> pattern, int x, int y) {
    const int rows = static_cast<int>((pattern.size() + 3) / 4);
    const int row = y % rows;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::size_t i = static_cast<std::size_t>(row) * 4 + plane;
        const int byte = i < pattern.size() ? pattern[i] : 0;
        if ((byte & (0x80 >> (x % 8))) != 0) colour |= 1 << plane;
    }
    return colour;
}

// The covered x offsets of row r (0..53) of the hex mask, as the window's
// geometry fixes them; from > to for an empty row.
inline std::pair<int, int> MaskSpan(int r) {
    static constexpr std::pair<int, int> kRows[15] = {
        {0, -1}, {-1, 0}, {-2, 1}, {-4, 3}, {-5, 4}, {-7, 6}, {-8, 7}, {-10, 9},
        {-11, 10}, {-13, 12}, {-14, 13}, {-16, 15}, {-17, 16}, {-19, 18}, {-20, 19},
    };
    const int k = r < 53 - r ? r : 53 - r;
    return k < 15 ? kRows[k] : std::pair<int, int>{-20, 20};
}
inline bool InsideHex(int dx, int dy) {
    if (dy < 0 || dy > 53) return false;
    const auto [from, to] = MaskSpan(dy);
    return dx >= from && dx <= to;
}

}  // namespace vh::testing
