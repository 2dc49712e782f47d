// Screen pictures written as palette PNGs and read back through libpng.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "records/file_steps.h"
#include "support/game_dir.h"
#include "surface/palette.h"
#include "surface/png_writer.h"

namespace {

using vh::testing::GameDir;

// The colours as a player's screen shows them, written out here on their
// own so that a slip in the palette table shows up.
constexpr unsigned kExpectedRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Every row differs from the one above, unless `rowRepeat` repeats each row
// that many times, as an enlarged picture does.
std::vector<std::uint8_t> TestPicture(int width, int height, int rowRepeat = 1) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int v = y / rowRepeat;
        for (int x = 0; x < width; ++x) p[static_cast<std::size_t>(y) * width + x] = (x * 7 + v * 3 + x / 5) % 16;
    }
    return p;
}

TEST(Palette, IsTheVgaPalette) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const unsigned rgb = kExpectedRgb[i];
        EXPECT_EQ(vh::kVgaPalette[i], (vh::Rgb{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)}));
    }
}

TEST(WritePng, ReadsBackInExactlyThePaletteColours) {
    GameDir dir;
    struct Size {
        int width, height, rowRepeat;
    };
    // The screen, sizes whose rows do not end on a byte of packed pixels, and
    // pictures with runs of equal rows.
    for (const Size s : {Size{640, 480, 1}, Size{1, 1, 1}, Size{3, 5, 1}, Size{17, 2, 1}, Size{1280, 960, 2},
                         Size{9, 7, 3}}) {
        SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << " rows repeated " << s.rowRepeat);
        const auto picture = TestPicture(s.width, s.height, s.rowRepeat);
        const auto path = dir / "picture.png";
        ASSERT_TRUE(vh::WritePng(path, s.width, s.height, picture));
        const auto image = vh::ReadPng(path);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, s.width);
        ASSERT_EQ(image->height, s.height);
        int wrong = 0;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                const unsigned want = kExpectedRgb[picture[static_cast<std::size_t>(y) * s.width + x]];
                const unsigned got = unsigned(image->R(x, y)) << 16 | unsigned(image->G(x, y)) << 8 | image->B(x, y);
                if (got != want && wrong++ < 3) ADD_FAILURE() << "(" << x << "," << y << ") " << std::hex << got;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(WritePng, RowsAfterARepeatedRowReadBackAsTheirOwn) {
    // A repeated row goes into the file as the difference from the one above,
    // all zeros; the rows after it must still read back as themselves, a
    // black one (all zeros itself) and one equal to the row before the
    // repeat among them.
    GameDir dir;
    constexpr int kWidth = 19;
    const std::vector<int> rowColours = {5, 5, 0, 0, 5, 9, 9, 9, 0, 5};
    std::vector<std::uint8_t> picture;
    for (const int colour : rowColours) {
        for (int x = 0; x < kWidth; ++x) picture.push_back(static_cast<std::uint8_t>(x == 3 && colour != 0 ? 14 : colour));
    }
    const int height = static_cast<int>(rowColours.size());
    ASSERT_TRUE(vh::WritePng(dir / "rows.png", kWidth, height, picture));
    const auto image = vh::ReadPng(dir / "rows.png");
    ASSERT_TRUE(image.has_value());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(image->IndexAt(x, y), picture[static_cast<std::size_t>(y) * kWidth + x]) << x << "," << y;
        }
    }
}

TEST(WritePng, EveryColourReadsBackAsItsIndex) {
    GameDir dir;
    std::vector<std::uint8_t> row(16);
    for (int i = 0; i < 16; ++i) row[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(vh::WritePng(dir / "row.png", 16, 1, row));
    const auto image = vh::ReadPng(dir / "row.png");
    ASSERT_TRUE(image.has_value());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image->IndexAt(i, 0), i);
}

TEST(WritePng, RefusesWhatItCannotWriteAndLeavesNoFile) {
    GameDir dir;
    const std::vector<std::uint8_t> four(4, 1);
    struct Refusal {
        const char* name;
        std::filesystem::path path;
        int width, height;
        std::vector<std::uint8_t> pixels;
    };
    const Refusal cases[] = {
        {"too few pixels", dir / "a.png", 3, 2, four},
        {"too many pixels", dir / "b.png", 1, 1, four},
        {"no size", dir / "c.png", 0, 4, {}},
        {"an index beyond the palette", dir / "d.png", 2, 2, {0, 15, 16, 3}},
        {"a missing folder", dir / "no such folder" / "e.png", 2, 2, four},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(vh::WritePng(c.path, c.width, c.height, c.pixels));
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

TEST(ReadPng, NothingForAFileThatIsNoPng) {
    GameDir dir;
    dir.Write("fake.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_FALSE(vh::ReadPng(dir / "fake.png").has_value());
    EXPECT_FALSE(vh::ReadPng(dir / "missing.png").has_value());
}

TEST(NextSnapshotPath, TakesTheFirstFreeNumber) {
    struct Case {
        std::vector<const char*> present;
        const char* next;
    };
    const Case cases[] = {
        {{}, "snap0001.png"},
        {{"snap0001.png"}, "snap0002.png"},
        {{"snap0001.png", "snap0002.png", "snap0003.png"}, "snap0004.png"},
        {{"snap0002.png"}, "snap0001.png"},
        {{"snap0001.png", "snap0003.png"}, "snap0002.png"},
        {{"snap1.png", "snap0001.txt", "other.png"}, "snap0001.png"},
    };
    for (const auto& c : cases) {
        GameDir dir;
        for (const char* name : c.present) dir.Write(name, {1});
        SCOPED_TRACE(c.next);
        EXPECT_EQ(vh::NextSnapshotPath(dir.Path()), dir / c.next);
    }
}

// A snapshot never replaces or follows what is there: a link that leads
// nowhere, a name in capitals and a name taken while the picture is written
// each move it on to the next free number.
TEST(WriteSnapshot, GoesToAFreeNameAndFollowsNoLink) {
    GameDir dir;
    std::filesystem::create_symlink(dir / "victim.png", dir / "snap0001.png");
    dir.Write("SNAP0002.PNG", {7});
    vh::SetFileStepHook([&](vh::FileStep step, const std::filesystem::path& file) {
        if (step == vh::FileStep::Rename && file.filename() == "snap0003.png") dir.Write("snap0003.png", {8});
        return vh::StepVerdict::Proceed;
    });
    const std::vector<std::uint8_t> pixels(4 * 3, 9);
    const auto written = vh::WriteSnapshot(dir.Path(), 4, 3, pixels);
    vh::SetFileStepHook({});
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, dir / "snap0004.png");
    EXPECT_FALSE(std::filesystem::exists(dir / "victim.png")) << "the link's target is not made";
    EXPECT_EQ(dir.Bytes("SNAP0002.PNG"), std::vector<std::uint8_t>{7});
    EXPECT_EQ(dir.Bytes("snap0003.png"), std::vector<std::uint8_t>{8});
    const auto png = vh::ReadPng(dir / "snap0004.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->IndexAt(3, 2), 9);
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"SNAP0002.PNG", "snap0001.png", "snap0003.png", "snap0004.png"}));
}

TEST(NextSnapshotPath, GrowsADigitPast9999) {
    GameDir dir;
    for (int n = 1; n <= 9999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "snap%04d.png", n);
        std::ofstream(dir / name).put('x');
    }
    EXPECT_EQ(vh::NextSnapshotPath(dir.Path()), dir / "snap10000.png");
}

}  // namespace
