// Screen pictures as PNG files: 16-colour palette images in the exact VGA
// colours, written and read through libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "records/record_file.h"

namespace vh {

// A width x height image of colour indices 0..15, row by row from the top,
// as the bytes of a palette PNG file. Nothing when the sizes do not match or
// an index is out of range.
std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint8_t> indices);

// EncodePng written as the file `path` through the atomic writer. False (and
// no file left behind) when it cannot be written or the sizes do not match.
bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> indices);
WriteOutcome WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> indices,
                      Replace replace);

struct PngImage {
    int width = 0;
    int height = 0;
    // Red, green, blue for each pixel, row by row from the top.
    std::vector<std::uint8_t> rgb;
    std::uint8_t R(int x, int y) const { return rgb[Offset(x, y)]; }
    std::uint8_t G(int x, int y) const { return rgb[Offset(x, y) + 1]; }
    std::uint8_t B(int x, int y) const { return rgb[Offset(x, y) + 2]; }
    // The palette index of the pixel's colour, or -1 for a colour outside it.
    int IndexAt(int x, int y) const;

private:
    std::size_t Offset(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 3; }
};

// Screen snapshots are snap0001.png, snap0002.png, ... : the first name in
// `dir` not taken yet by any entry in any case, a link (even one that leads
// nowhere) included (numbers past 9999 grow a digit).
std::filesystem::path NextSnapshotPath(const std::filesystem::path& dir);

// Saves the image under the next snapshot name. Nothing that exists is ever
// replaced or followed: a name taken while the picture was being written
// makes it go to the next one. The path written, or nothing on failure.
std::optional<std::filesystem::path> WriteSnapshot(const std::filesystem::path& dir, int width, int height,
                                                   std::span<const std::uint8_t> indices);

// Reads any PNG, converted to 8-bit RGB; nothing when it cannot be read.
std::optional<PngImage> ReadPng(const std::filesystem::path& path);

}  // namespace vh
