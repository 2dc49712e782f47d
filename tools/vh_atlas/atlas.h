// The whole map, or a rectangle of it, as one picture: every hex drawn by the
// map window's own routines (outline, terrain fill, rivers, roads, crossings,
// bridges, icons) at its place on a surface large enough for all of them,
// with column numbers above and below and row numbers on both sides.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map_view/map_window.h"
#include "records/hex_facts.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "records/world.h"
#include "surface/surface.h"

namespace vh {

// Columns and rows of the map to draw, both ends included.
struct AtlasRegion {
    int firstColumn = 1;
    int firstRow = 1;
    int lastColumn = kMapColumns;
    int lastRow = kMapRows;
    bool operator==(const AtlasRegion&) const = default;
};

// "CCRR-CCRR": two hex numbers of four digits, the corners of the rectangle
// in either order. Nothing, with the reason in `error`, when the text is not
// of that form or a corner is off the map.
std::optional<AtlasRegion> ParseRegion(std::string_view text, std::string& error);

// Where everything goes. The hexes keep the map area's layout (map_window.h),
// the region's first row where window row 1 is. The left margin is a multiple of 8 so that the terrain patterns,
// anchored to the surface, fall on the hexes as they do in the window.
class AtlasLayout {
public:
    explicit AtlasLayout(AtlasRegion region = {});

    const AtlasRegion& Region() const { return region_; }
    int Columns() const { return region_.lastColumn - region_.firstColumn + 1; }
    int Rows() const { return region_.lastRow - region_.firstRow + 1; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int column, int row) const;

    // The region's hexes where they go.
    HexArea Area() const;
    // The top corner of a hex of the region.
    int HexX(int column, int row) const;
    int HexY(int row) const;

    // The frame around the hexes, as the window's box around its 154.
    int FrameLeft() const { return kLeftMargin; }
    int FrameTop() const { return kTopRowY; }
    int FrameRight() const { return kLeftMargin + kHexPitchX * Columns() + kHexHalfPitchX; }
    int FrameBottom() const { return HexY(region_.lastRow) + 54; }

    static constexpr int kLeftMargin = 24;
    static constexpr int kTopRowY = kFirstRowTop;

private:
    AtlasRegion region_;
    int width_ = 0;
    int height_ = 0;
};

// Reads the game file and "Map.Dat" (any case) from the game file's
// directory, each only as far as its 1,716 records. Nothing, with a message
// naming the file in `error`, when either is missing, not a regular file,
// shorter than `minimum` or longer than any such file can sensibly be
// (2 GiB); the game file is looked at first.
// The shortest files ReadAtlasWorld takes, in bytes; the records a shorter
// file lacks read as zeros. By default every record must be there.
struct WorldFileMinimum {
    std::int64_t gameBytes = std::int64_t{kHexCount} * kHexRecordSize;
    std::int64_t mapBytes = std::int64_t{kHexCount} * kMapRecordSize;
};
std::optional<World> ReadAtlasWorld(const std::filesystem::path& gameFile, std::string& error,
                                    WorldFileMinimum minimum = {});

enum class AtlasIcons { Shown, Hidden };

// Makes `surface` the layout's size and draws the region on it: frame and
// outlines, then the window's passes over all its hexes (DrawHexPasses), then
// the icons and the numbers.
void DrawAtlas(Surface& surface, const AtlasLayout& layout, const World& world, AtlasIcons icons);

// Rings each listed hex (hex numbers; those outside the layout are skipped)
// with its outline and the three pixels inside it in `colour`.
void OutlineAtlasHexes(Surface& g, const AtlasLayout& layout, std::span<const int> hexNumbers, Colour colour);

// Which notes the picture shows the signs of (see map_view/note_signs.h).
enum class AtlasNotes { None, Shared, All };
// The signs of the notes of the layout's hexes that `which` asks for.
void DrawAtlasNoteSigns(Surface& g, const AtlasLayout& layout, std::span<const HexNote> notes, AtlasNotes which);

// The colour that marks hexes: light magenta, which no terrain uses.
inline constexpr Colour kMarkColour = Colour::LightMagenta;

// The surface's pixels with each one repeated `scale` times across and down.
std::vector<std::uint8_t> ScaledPixels(const Surface& surface, int scale);

// The surface, enlarged `scale` times, as the bytes of a PNG file; nothing
// when it cannot be encoded.
std::optional<std::vector<std::uint8_t>> EncodeAtlasPicture(const Surface& surface, int scale);

// The directory an output file goes into; nothing, with the reason in
// `error`, when the path names a directory or its directory is missing.
std::optional<std::filesystem::path> OutputDirectory(const std::filesystem::path& path, std::string& error);

// The surface, enlarged `scale` times, as a PNG at `path`, through the atomic
// writer: nothing but the finished file ever appears, an existing picture
// that may not be written is left alone, a link is followed. False, with the
// reason in `error`, otherwise.
bool WriteAtlasPicture(const std::filesystem::path& path, const Surface& surface, int scale, std::string& error);

// True when `name` ends in ".png" in any case: the programs write nothing
// else, so that a game file given in the wrong place is never overwritten.
bool HasPngSuffix(const std::filesystem::path& path);

// What a stopped earlier run of a picture-writing program left half-written
// beside `picture` goes (RemoveLeftoverTemporaryFiles on its directory).
void RemoveLeftoversBeside(const std::filesystem::path& picture);

// "--scale" values the programs accept: 1..8.
inline constexpr int kMaxScale = 8;
std::optional<int> ParseScale(std::string_view text, std::string& error);

}  // namespace vh
