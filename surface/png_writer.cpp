#include "surface/png_writer.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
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

// A fast level of libdeflate's: on the map pictures it takes a quarter of
// the time of zlib's default level, for files at most an eighth larger.
constexpr int kCompressionLevel = 4;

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

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint8_t> indices) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    if (indices.size() != w * h) return std::nullopt;
    if (std::any_of(indices.begin(), indices.end(), [](std::uint8_t i) { return i >= kVgaPalette.size(); })) {
        return std::nullopt;
    }
    // Four bits a pixel, the left one in the high half of a byte. Each row
    // behind its filter byte: "up" (all zeros) for a row equal to the one
    // above, as every row of an enlarged picture but the first of each
    // pixel row is, else "none".
    const std::size_t rowBytes = (w + 1) / 2;
    const std::size_t stride = rowBytes + 1;
    std::vector<std::uint8_t> rows(stride * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* in = indices.data() + y * w;
        std::uint8_t* out = rows.data() + y * stride;
        if (y > 0 && std::equal(in, in + w, in - w)) {
            out[0] = 2;  // the rest stays 0
            continue;
        }
        for (std::size_t x = 0; x < w / 2; ++x) {
            out[1 + x] = static_cast<std::uint8_t>(in[2 * x] << 4 | in[2 * x + 1]);
        }
        if (w % 2 != 0) out[rowBytes] = static_cast<std::uint8_t>(in[w - 1] << 4);
    }

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor) return std::nullopt;
    std::vector<std::uint8_t> compressed(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
    const std::size_t compressedSize =
        libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), compressed.data(), compressed.size());
    if (compressedSize == 0) return std::nullopt;
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    // Bit depth 4, colour type 3 (palette), deflate, adaptive filters, no interlace.
    header.insert(header.end(), {4, 3, 0, 0, 0});
    std::vector<std::uint8_t> palette;
    for (const Rgb& c : kVgaPalette) palette.insert(palette.end(), {c.r, c.g, c.b});

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(compressed.size() + 128);
    putChunk(png, "IHDR", header);
    putChunk(png, "PLTE", palette);
    putChunk(png, "IDAT", compressed);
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
