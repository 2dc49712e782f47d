// vh-app-icon DIR SIZE...: writes DIR/SIZExSIZE/apps/varnholt-map.png for
// each size, the program's icon with its transparency, for the desktop.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "map_view/app_icon.h"

namespace {

// Writes the program's icon as a PNG file for each size on the command line. main checks a size,
// makes its folder and passes the pixels to writeRgbaPng, which encodes them row by row through
// libpng. The first bad size or failed write ends the run, and icons already written stay.
bool writeRgbaPng(const std::filesystem::path& path, int size, const std::vector<std::uint32_t>& argb) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
    // libpng reports an error by jumping back here with a nonzero value, which leads to the else
    // branch. The row buffer is built before this point, so the jump skips no destructor.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint32_t p = argb[static_cast<std::size_t>(y) * size + x];
                png_byte* out = &row[static_cast<std::size_t>(x) * 4];
                // Alpha moves from the top byte to the end: 0x80FF4020 becomes FF 40 20 80.
                out[0] = static_cast<png_byte>(p >> 16);
                out[1] = static_cast<png_byte>(p >> 8);
                out[2] = static_cast<png_byte>(p);
                out[3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // Closes the file even after an error, and counts a failed final flush as a failure.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vh-app-icon DIR SIZE...\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text that is no number, so that is refused here too.
        if (size < 1 || size > 1024) {
            std::cerr << "vh-app-icon: not a size: " << argv[i] << "\n";
            return 2;
        }
        const auto folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!writeRgbaPng(folder / "varnholt-map.png", size, vh::AppIconPixels(size))) {
            std::cerr << "vh-app-icon: cannot write " << (folder / "varnholt-map.png").string() << "\n";
            return 1;
        }
    }
    return 0;
}
