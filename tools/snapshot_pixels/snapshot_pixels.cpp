// snapshot_pixels: answers questions about screen snapshots (PNG pictures in
// the sixteen screen colours) for the end-to-end scripts.
//
//   snapshot_pixels size PNG                     -> "640x480"
//   snapshot_pixels pixel PNG X Y                -> colour index 0..15
//   snapshot_pixels count PNG X1 Y1 X2 Y2 COLOUR -> pixels of COLOUR in the box
//   snapshot_pixels diff A B                     -> "none", or "N x1 y1 x2 y2":
//                                                   how many pixels differ and
//                                                   the box around them
//   snapshot_pixels inverted A B [X1 Y1 X2 Y2]   -> "yes" when some pixels of
//                                                   the box (the whole picture
//                                                   when none is given) differ
//                                                   and each of them is the
//                                                   inverse colour (15 - c) of
//                                                   A's; else "no ..."
//   snapshot_pixels outside A B X1 Y1 X2 Y2 ...  -> how many pixels differ
//                                                   outside all the boxes
//
// A picture that cannot be read, or holds a colour that is not one of the
// sixteen, is an error (status 2): snapshots hold the screen's exact colours.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/png_writer.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int> index;
    int at(int x, int y) const { return index[static_cast<std::size_t>(y) * width + x]; }
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "snapshot_pixels: " << message << "\n";
    std::exit(2);
}

Picture load(const char* path) {
    const std::optional<vh::PngImage> png = vh::ReadPng(path);
    if (!png) fail(std::string(path) + ": cannot be read as a PNG");
    Picture p{png->width, png->height, {}};
    p.index.reserve(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int i = png->IndexAt(x, y);
            if (i < 0) fail(std::string(path) + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is not a screen colour");
            p.index.push_back(i);
        }
    }
    return p;
}

int number(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') fail(std::string("not a number: ") + text);
    return static_cast<int>(v);
}

struct Box {
    int x1, y1, x2, y2;
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

std::vector<Box> boxes(int argc, char** argv, int from) {
    if ((argc - from) % 4 != 0) fail("a box takes four numbers");
    std::vector<Box> out;
    for (int i = from; i + 3 < argc; i += 4) {
        out.push_back({number(argv[i]), number(argv[i + 1]), number(argv[i + 2]), number(argv[i + 3])});
    }
    return out;
}

void usage() { fail("usage: size|pixel|count|diff|inverted|outside PNG ..."); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string_view command = argv[1];
    const Picture a = load(argv[2]);
    if (command == "size") {
        std::cout << a.width << "x" << a.height << "\n";
        return 0;
    }
    auto inside = [&a](int x, int y) { return x >= 0 && y >= 0 && x < a.width && y < a.height; };
    if (command == "pixel") {
        if (argc != 5) usage();
        const int x = number(argv[3]), y = number(argv[4]);
        if (!inside(x, y)) fail("the pixel lies outside the picture");
        std::cout << a.at(x, y) << "\n";
        return 0;
    }
    if (command == "count") {
        if (argc != 8) usage();
        const Box box = boxes(7, argv, 3).front();
        const int colour = number(argv[7]);
        long n = 0;
        for (int y = box.y1; y <= box.y2; ++y)
            for (int x = box.x1; x <= box.x2; ++x)
                if (inside(x, y) && a.at(x, y) == colour) ++n;
        std::cout << n << "\n";
        return 0;
    }
    if (command != "diff" && command != "inverted" && command != "outside") usage();
    if (argc < 4) usage();
    const Picture b = load(argv[3]);
    if (a.width != b.width || a.height != b.height) fail("the pictures differ in size");
    const std::vector<Box> given = boxes(argc, argv, 4);

    if (command == "outside") {
        long n = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                if (a.at(x, y) == b.at(x, y)) continue;
                bool covered = false;
                for (const Box& box : given) covered = covered || box.holds(x, y);
                if (!covered) ++n;
            }
        }
        std::cout << n << "\n";
        return 0;
    }

    const Box area = given.empty() ? Box{0, 0, a.width - 1, a.height - 1} : given.front();
    long count = 0, notInverted = 0;
    Box around{a.width, a.height, -1, -1};
    for (int y = std::max(0, area.y1); y <= std::min(a.height - 1, area.y2); ++y) {
        for (int x = std::max(0, area.x1); x <= std::min(a.width - 1, area.x2); ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            ++count;
            if (b.at(x, y) != 15 - a.at(x, y)) ++notInverted;
            around = {std::min(around.x1, x), std::min(around.y1, y), std::max(around.x2, x), std::max(around.y2, y)};
        }
    }
    if (command == "diff") {
        if (count == 0) {
            std::cout << "none\n";
        } else {
            std::cout << count << " " << around.x1 << " " << around.y1 << " " << around.x2 << " " << around.y2 << "\n";
        }
    } else if (count > 0 && notInverted == 0) {
        std::cout << "yes\n";
    } else {
        std::cout << "no " << count << " differ, " << notInverted << " not inverted\n";
    }
    return 0;
}
