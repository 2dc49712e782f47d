#include "surface/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "surface/palette.h"

namespace vh {

// libpng's simplified interface: errors come back as a zero result and a
// message in the image, never as a jump through C++ frames.

std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint8_t> indices) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return std::nullopt;
    if (std::any_of(indices.begin(), indices.end(), [](std::uint8_t i) { return i >= kVgaPalette.size(); })) {
        return std::nullopt;
    }
    std::uint8_t colourMap[kVgaPalette.size() * 3];
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
        colourMap[3 * i] = kVgaPalette[i].r;
        colourMap[3 * i + 1] = kVgaPalette[i].g;
        colourMap[3 * i + 2] = kVgaPalette[i].b;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = kVgaPalette.size();
    // Room for the largest file the image can give, so that one pass does.
    std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = bytes.size();
    const int ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), width, colourMap);
    png_image_free(&image);
    if (!ok) return std::nullopt;
    bytes.resize(size);
    return bytes;
}

bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> indices) {
    const auto bytes = EncodePng(width, height, indices);
    if (!bytes) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return ok;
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
        std::filesystem::path path = dir / name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) && !ec) return path;
        if (ec) return path;  // unreadable directory: let the write report it
    }
}

int PngImage::IndexAt(int x, int y) const {
    const Rgb c{R(x, y), G(x, y), B(x, y)};
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
        if (kVgaPalette[i] == c) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vh
