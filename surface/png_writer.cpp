#include "surface/png_writer.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "surface/palette.h"

namespace vh {

// Pictures are written here: a PNG of a few fixed chunks around one deflate
// stream from libdeflate. They are read through libpng's simplified
// interface, whose errors come back as a zero result and a message in the
// image, never as a jump through C++ frames.

namespace {

// libdeflate's fastest level: on the whole map at scale 1 it compresses in
// two thirds of the time of its level 4, into a file a ninth larger (192,688
// bytes where level 4 makes 173,224 and zlib's default level 157,512).
constexpr int kCompressionLevel = 1;

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian32(out, libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Eight pixels, the first in the lowest byte.
std::uint64_t eightPixels(const std::uint8_t* p) {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    }
    return v;
}

// The four low bytes of `v` at `out`, the lowest first.
void putFourBytes(std::uint8_t* out, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto low = static_cast<std::uint32_t>(v);
        std::memcpy(out, &low, sizeof low);
    } else {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Packs one row of `width` indices at four bits a pixel, the left one in the
// high half of a byte. Returns the bits of all indices or'ed together, whose
// high half is 0 when every index is within the palette.
unsigned packRow(const std::uint8_t* in, std::size_t width, std::uint8_t* out) {
    std::uint64_t seen = 0;
    std::size_t x = 0;
    // Eight at a time: each byte's pixel joins its right neighbour, then the
    // four packed bytes close up.
    for (; x + 8 <= width; x += 8) {
        const std::uint64_t v = eightPixels(in + x);
        seen |= v;
        std::uint64_t t = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFu;
        t = (t | (t >> 8)) & 0x0000FFFF0000FFFFu;
        t |= t >> 16;
        putFourBytes(out + x / 2, t);
    }
    unsigned rest = 0;
    for (; x + 1 < width; x += 2) {
        rest |= in[x] | in[x + 1];
        out[x / 2] = static_cast<std::uint8_t>(in[x] << 4 | in[x + 1]);
    }
    if (x < width) {
        rest |= in[x];
        out[x / 2] = static_cast<std::uint8_t>(in[x] << 4);
    }
    for (int i = 0; i < 8; ++i) rest |= static_cast<unsigned>(seen >> (8 * i)) & 0xFF;
    return rest;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint8_t> indices) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    if (indices.size() != w * h) return std::nullopt;
    static_assert(kVgaPalette.size() == 16);
    // Each row behind its filter byte: "up" (all zeros) for a row equal to
    // the one above, as every row of an enlarged picture but the first of
    // each pixel row is, else "none".
    const std::size_t rowBytes = (w + 1) / 2;
    const std::size_t stride = rowBytes + 1;
    // Every byte is written below, so the buffer is left uncleared.
    const std::size_t rowsSize = stride * h;
    const std::unique_ptr<std::uint8_t[]> rows(new std::uint8_t[rowsSize]);
    unsigned seen = 0;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* in = indices.data() + y * w;
        std::uint8_t* out = rows.get() + y * stride;
        if (y > 0 && std::memcmp(in, in - w, w) == 0) {
            out[0] = 2;
            std::memset(out + 1, 0, rowBytes);
        } else {
            out[0] = 0;
            seen |= packRow(in, w, out + 1);
        }
    }
    if ((seen & 0xF0) != 0) return std::nullopt;  // an index beyond the palette

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor) return std::nullopt;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rowsSize);
    const std::unique_ptr<std::uint8_t[]> compressed(new std::uint8_t[bound]);
    const std::size_t compressedSize =
        libdeflate_zlib_compress(compressor.get(), rows.get(), rowsSize, compressed.get(), bound);
    if (compressedSize == 0) return std::nullopt;

    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    // Bit depth 4, colour type 3 (palette), deflate, adaptive filters, no interlace.
    header.insert(header.end(), {4, 3, 0, 0, 0});
    std::vector<std::uint8_t> palette;
    for (const Rgb& c : kVgaPalette) palette.insert(palette.end(), {c.r, c.g, c.b});

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(compressedSize + 128);
    putChunk(png, "IHDR", header);
    putChunk(png, "PLTE", palette);
    putChunk(png, "IDAT", {compressed.get(), compressedSize});
    putChunk(png, "IEND", {});
    return png;
}

WriteOutcome WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> indices,
                      Replace replace) {
    const auto bytes = EncodePng(width, height, indices);
    if (!bytes) return WriteOutcome::Failed;
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    return WriteFileAtomically(dir, path.filename().string(), *bytes, replace);
}

bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> indices) {
    return WritePng(path, width, height, indices, Replace::Existing) == WriteOutcome::Written;
}

std::optional<PngImage> ReadPng(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const std::string name = path.string();
    if (!png_image_begin_read_from_file(&image, name.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    PngImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    // No gamma conversion: the file's bytes are the colours.
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

std::filesystem::path NextSnapshotPath(const std::filesystem::path& dir) {
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "snap%04d.png", n);
        if (!FindEntry(dir, name)) return dir / name;
    }
}

std::optional<std::filesystem::path> WriteSnapshot(const std::filesystem::path& dir, int width, int height,
                                                   std::span<const std::uint8_t> indices) {
    const auto bytes = EncodePng(width, height, indices);
    if (!bytes) return std::nullopt;
    // Each name taken meanwhile moves the picture on by one; a hundred in a
    // row is something else at work.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path = NextSnapshotPath(dir);
        const WriteOutcome outcome = WriteFileAtomically(dir, path.filename().string(), *bytes, Replace::Never);
        if (outcome == WriteOutcome::Written) return path;
        if (outcome != WriteOutcome::NameTaken) return std::nullopt;
    }
    return std::nullopt;
}

int PngImage::IndexAt(int x, int y) const {
    const Rgb c{R(x, y), G(x, y), B(x, y)};
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
        if (kVgaPalette[i] == c) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vh
