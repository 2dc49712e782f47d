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

#include "records/hex_facts.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "records/world.h"
#include "surface/surface.h"
#include "vh_atlas/atlas_drawing.h"

namespace vh {

// "CCRR-CCRR": two hex numbers of four digits, the corners of the rectangle
// in either order. Nothing, with the reason in `error`, when the text is not
// of that form or a corner is off the map.
std::optional<AtlasRegion> ParseRegion(std::string_view text, std::string& error);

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

// The age view: over the inside of every hex, the pattern of its band
// (bands in record order, 1,716 of them), so that the bands read by their
// texture as well as by their colour. "This turn" is left clear; 1-2 turns
// are sparse yellow lines, 3-5 dense light red ones, 6 and more a red
// cross-hatch, never stamped a grid of white dots.
void ShadeAges(Surface& g, const AtlasLayout& layout, std::span<const AgeBand> bands);
// The colour of the band's pattern at picture pixel (x, y), or nothing where
// the pattern leaves the picture as it is.
std::optional<Colour> AgePatternAt(AgeBand band, int x, int y);
// Every hex's band from the game's stamps and turn (HexAge, AgeBandOf).
std::vector<AgeBand> HexAgeBands(std::span<const FactStamp> stamps, int turn);

// Which notes the picture shows the signs of (see map_view/note_signs.h).
enum class AtlasNotes { None, Shared, All };
// The signs of the notes of the layout's hexes that `which` asks for.
void DrawAtlasNoteSigns(Surface& g, const AtlasLayout& layout, std::span<const HexNote> notes, AtlasNotes which);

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
