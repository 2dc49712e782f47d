/*
 * Keeps a picture as one flat byte vector and decodes its size from the first four bytes on each
 * call, so no separate copy of the size can disagree with them. A block is either built zeroed at
 * full size or adopts given bytes unchecked, even when they are too few for their header. Pixel
 * access goes through Plane, which checks no bounds: callers keep rows below Rows() and x below
 * Width().
 */
#include "surface/image_block.h"

#include <algorithm>

namespace vh {

ImageBlock::ImageBlock(int width, int height) {
    width = std::clamp(width, 0, 0xFFFF);
    height = std::clamp(height, 0, 0xFFFF);
    const int strip = (width + 7) / 8;
    bytes_.assign(kHeaderBytes + static_cast<std::size_t>(height) * 4 * strip, 0);
    bytes_[0] = static_cast<std::uint8_t>(width & 0xFF);
    bytes_[1] = static_cast<std::uint8_t>(width >> 8);
    bytes_[2] = static_cast<std::uint8_t>(height & 0xFF);
    bytes_[3] = static_cast<std::uint8_t>(height >> 8);
}

ImageBlock ImageBlock::FromBytes(std::vector<std::uint8_t> bytes) { return ImageBlock(std::move(bytes)); }

ImageBlock ImageBlock::FromWords(std::span<const std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return ImageBlock(std::move(bytes));
}

ImageBlock ImageBlock::FromPixels(int width, int height, std::span<const std::uint8_t> colours) {
    ImageBlock block(width, height);
    for (int y = 0; y < block.Height(); ++y) {
        for (int x = 0; x < block.Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * block.Width() + x;
            if (i < colours.size()) block.Set(x, y, colours[i]);
        }
    }
    return block;
}

int ImageBlock::word(std::size_t at) const {
    if (bytes_.size() < at + 2) return 0;
    return bytes_[at] | (bytes_[at + 1] << 8);
}

// A strip of 0 returns early, as it would divide by zero; a partial last row is not counted. Width
// 10, height 5 and 24 bytes: 20 / (4 * 2) gives 2 rows.
int ImageBlock::Rows() const {
    const int strip = StripBytes();
    if (bytes_.size() < kHeaderBytes || strip == 0) return 0;
    return static_cast<int>(std::min<std::size_t>(Height(), (bytes_.size() - kHeaderBytes) / (4 * static_cast<std::size_t>(strip))));
}

// For x = 10 the mask is 0x20 in byte 1; bits found in planes 0 and 2 make colour 5.
int ImageBlock::At(int x, int y) const {
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        if ((Plane(y, plane)[static_cast<std::size_t>(x / 8)] & bit) != 0) colour |= 1 << plane;
    }
    return colour;
}

// Clears bits as well as setting them, so nothing of the old colour remains; colour bits above 3
// are ignored.
void ImageBlock::Set(int x, int y, int colour) {
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    for (int plane = 0; plane < 4; ++plane) {
        std::uint8_t& byte = Plane(y, plane)[static_cast<std::size_t>(x / 8)];
        byte = static_cast<std::uint8_t>((colour & (1 << plane)) != 0 ? byte | bit : byte & ~bit);
    }
}

// A view into bytes_, not a copy: width 10, row 1, plane 2 starts at 4 + 8 + 4 = 16.
std::span<const std::uint8_t> ImageBlock::Plane(int row, int plane) const {
    const std::size_t strip = static_cast<std::size_t>(StripBytes());
    return std::span<const std::uint8_t>(bytes_).subspan(rowStart(row) + static_cast<std::size_t>(plane) * strip, strip);
}

std::span<std::uint8_t> ImageBlock::Plane(int row, int plane) {
    const std::size_t strip = static_cast<std::size_t>(StripBytes());
    return std::span<std::uint8_t>(bytes_).subspan(rowStart(row) + static_cast<std::size_t>(plane) * strip, strip);
}

}  // namespace vh
