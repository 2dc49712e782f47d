// An image block, the form in which the program saves and puts back a
// rectangle of the screen and keeps its icons: a 16-bit little-endian width
// and height, then per pixel row four plane strips (blue, green, red,
// intensity) of ceil(width / 8) bytes, bit 7 of a strip's first byte the
// left-most pixel. Only this class knows that layout.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vh {

class ImageBlock {
public:
    // No pixels: width and height 0.
    ImageBlock() : ImageBlock(0, 0) {}
    // width x height (each 0..65535), every pixel colour 0.
    ImageBlock(int width, int height);

    // The bytes of a block as laid out above. A block may hold fewer rows
    // than its header says; bytes past its last whole row are kept.
    static ImageBlock FromBytes(std::vector<std::uint8_t> bytes);
    // From the 16-bit words of a table: word 0x3800 stands for the bytes 00h, 38h.
    static ImageBlock FromWords(std::span<const std::uint16_t> words);
    // width x height from colour indices 0..15, row by row; colours missing
    // at the end are 0.
    static ImageBlock FromPixels(int width, int height, std::span<const std::uint8_t> colours);

    int Width() const { return word(0); }
    int Height() const { return word(2); }
    // The rows the block holds: Height(), or fewer for a short block.
    int Rows() const;
    // The bytes of one plane strip of a row.
    int StripBytes() const { return (Width() + 7) / 8; }

    // The colour of pixel (x, y) of a row the block holds.
    int At(int x, int y) const;
    void Set(int x, int y, int colour);
    // Plane 0..3 of a row the block holds: StripBytes() bytes, bit 7 of the
    // first the left-most pixel, bit `plane` of each pixel's colour.
    std::span<const std::uint8_t> Plane(int row, int plane) const;
    std::span<std::uint8_t> Plane(int row, int plane);

    // The block as stored.
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    bool operator==(const ImageBlock&) const = default;

private:
    explicit ImageBlock(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int word(std::size_t at) const;
    std::size_t rowStart(int row) const { return kHeaderBytes + static_cast<std::size_t>(row) * 4 * StripBytes(); }

    static constexpr std::size_t kHeaderBytes = 4;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vh
