#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "map_test_fixture.h"
#include "map_view/icon_images.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "records/hex_grid.h"
#include "surface/png_writer.h"

namespace vh {
namespace {

using testing::BlockHeight;
using testing::BlockPixel;
using testing::BlockWidth;
using testing::InsideHex;
using testing::MapFixture;

struct Size {
    int width, height;
};
// Indexed by icon number. Numbers 0 to 19 are five sizes times four alliances, 20 to 24 the
// defenses, 25 and 26 the docks, 27 to 29 the armies, 30 the hidden flag and 31 the capital flag.
// Reordering the images means reordering this table and kOffsets together.
constexpr std::array<Size, 32> kIconSizes = {{
    {15, 14}, {15, 14}, {15, 14}, {15, 14}, {19, 14}, {19, 14}, {19, 14}, {19, 14},
    {21, 14}, {21, 14}, {21, 14}, {21, 14}, {21, 16}, {21, 16}, {21, 16}, {21, 16},
    {21, 18}, {21, 18}, {21, 18}, {21, 18}, {9, 7},   {13, 7},  {17, 7},  {21, 7},
    {25, 7},  {9, 9},   {9, 10},  {10, 11}, {10, 10}, {9, 10},  {7, 7},   {7, 9},
}};

struct Offset {
    int dx, dy;
};
// Top left corner of each image relative to the point that HexTopX and HexTopY give for a hex. An
// odd width is centred on that point: the 21 pixel images start at -10 and so cover -10 to 10. The
// last rows of defenses end at 16 + 7 - 1 = 22, just above the smaller towns at 23 but on the
// first row of the images at 22.
constexpr std::array<Offset, 32> kOffsets = {{
    {-7, 23},   {-7, 23},   {-7, 23},   {-7, 23},   {-9, 23},  {-9, 23},  {-9, 23},  {-9, 23},
    {-10, 23},  {-10, 23},  {-10, 23},  {-10, 23},  {-10, 22}, {-10, 22}, {-10, 22}, {-10, 22},
    {-10, 22},  {-10, 22},  {-10, 22},  {-10, 22},  {-4, 16},  {-6, 16},  {-8, 16},  {-10, 16},
    {-12, 16},  {-4, 5},    {-4, 5},    {-20, 28},  {11, 28},  {-4, 40},  {-20, 15}, {13, 16},
}};

// Images given pixel for pixel: one string per row, one hex digit per pixel.
struct GivenImage {
    // Icon number to compare; rows must all be equally long, because the test checks only the
    // length of the first one.
    int icon;
    std::vector<std::string_view> rows;
};
const GivenImage kGiven[] = {
    {20, {"000000000", "066606660", "066606660", "066606660", "066666660", "066666660", "000000000"}},
    {30, {"0000000", "000E000", "000E000", "0EEEEE0", "000E000", "000E000", "0000000"}},
    {26, {"000000000", "0000F0000", "0000F0000", "00FFFFF00", "0000F0000", "0000F0000", "0F00F00F0",
          "00FFFFF00", "0000F0000", "000000000"}},
    {31, {"F0FFFFF", "F00FFFF", "F00000F", "F000000", "F00000F", "F00FFFF", "F0FFFFF", "F0FFFFF", "F0FFFFF"}},
    {0, {"000000000000000", "000000EEE000000", "00000EE0EE00000", "0000EE000EE0000", "000EE00000EE000",
         "00EE0000000EE00", "0EE000000000EE0", "0E0EEEEEEEEE0E0", "0EE000000000EE0", "00E000000000E00",
         "00E000000000E00", "00E000000000E00", "00EEEEEEEEEEE00", "000000000000000"}},
};

// Takes 0 to 9 and upper case A to F only: 'E' gives 4 + 10 = 14. There is no check, so a lower
// case letter in a picture would give a number above 15.
int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

TEST(IconImages, SizesOfAllThirtyTwo) {
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const ImageBlock& b = IconImage(i);
        EXPECT_EQ(BlockWidth(b), kIconSizes[i].width);
        EXPECT_EQ(BlockHeight(b), kIconSizes[i].height);
        // Four bytes of header, then four colour planes per row, each padded to whole bytes. Icon
        // 20 is 9 by 7, so a plane row takes (9 + 7) / 8 = 2 bytes and the block 4 + 7 * 4 * 2 =
        // 60.
        EXPECT_EQ(b.Bytes().size(), 4u + static_cast<std::size_t>(kIconSizes[i].height) * 4 * ((kIconSizes[i].width + 7) / 8));
    }
}

TEST(IconImages, GivenImagesPixelForPixel) {
    for (const GivenImage& g : kGiven) {
        SCOPED_TRACE(g.icon);
        const ImageBlock& b = IconImage(g.icon);
        // The sizes are asserted before the pixel loops, since a larger image would index past the
        // end of the strings.
        ASSERT_EQ(BlockHeight(b), static_cast<int>(g.rows.size()));
        ASSERT_EQ(BlockWidth(b), static_cast<int>(g.rows[0].size()));
        for (int y = 0; y < BlockHeight(b); ++y) {
            for (int x = 0; x < BlockWidth(b); ++x) {
                EXPECT_EQ(BlockPixel(b, x, y), HexDigit(g.rows[y][x])) << x << "," << y;
            }
        }
    }
}

TEST(IconImages, FreeCampFirstRowIsStoredAsTheDesignsWords) {
    const ImageBlock& b = IconImage(1);
    // Words 0, &HFEFF, 0, 0: blue 00 00, green FF FE, red and intensity 0.
    const std::vector<std::uint8_t> row0(b.Bytes().begin() + 4, b.Bytes().begin() + 12);
    // Each plane row is two bytes for 15 pixels. FF FE is fifteen set bits and one padding bit, so
    // the whole row has colour 2.
    EXPECT_EQ(row0, (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00}));
    // The header holds width and height as 16 bit numbers, low byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(b.Bytes().begin(), b.Bytes().begin() + 4), (std::vector<std::uint8_t>{15, 0, 14, 0}));
}

// Yellow becomes black, black becomes the alliance colour; a City's bottom
// row stays black. The Unknown images are yellow on black only.
TEST(IconImages, AllianceVariantsSwapTheUnknownPixels) {
    // Indexed by alliance; entry 0 is a filler, as the loop over variants starts at 1.
    constexpr int kColours[4] = {0, 2, 4, 3};
    for (int size = 1; size <= 5; ++size) {
        // Each size owns four numbers in a row, starting with the Unknown image: size 5 has 16 for
        // Unknown and 17 to 19 for alliances 1 to 3.
        const ImageBlock& unknown = IconImage(4 * size - 4);
        const int w = BlockWidth(unknown), h = BlockHeight(unknown);
        int yellow = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int c = BlockPixel(unknown, x, y);
                ASSERT_TRUE(c == 0 || c == 14);
                yellow += c == 14;
            }
        }
        // Guards against an all black image, which would meet the two-colour check above and make
        // the variants plain blocks of colour.
        EXPECT_GT(yellow, 20);
        for (int alliance = 1; alliance <= 3; ++alliance) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " alliance " << alliance);
            const ImageBlock& v = IconImage(4 * size + alliance - 4);
            ASSERT_EQ(BlockWidth(v), w);
            ASSERT_EQ(BlockHeight(v), h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool bottomOfCity = size == 5 && y == h - 1;
                    // The || binds tighter than ?:, so either condition gives black, and only the
                    // remaining black pixels take the alliance colour.
                    const int expected = bottomOfCity || BlockPixel(unknown, x, y) == 14 ? 0 : kColours[alliance];
                    ASSERT_EQ(BlockPixel(v, x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

TEST(IconImages, StayInTheirColours) {
    struct Palette {
        int first, last;
        std::vector<int> colours;
    };
    const Palette kPalettes[] = {
        {20, 24, {0, 6}}, {25, 26, {0, 15}}, {27, 27, {0, 2, 3, 7, 15}}, {28, 28, {0, 4, 12}}, {29, 29, {0, 11}},
    };
    for (const Palette& p : kPalettes) {
        for (int i = p.first; i <= p.last; ++i) {
            SCOPED_TRACE(i);
            const ImageBlock& b = IconImage(i);
            std::vector<int> seen;
            for (int y = 0; y < BlockHeight(b); ++y) {
                for (int x = 0; x < BlockWidth(b); ++x) {
                    const int c = BlockPixel(b, x, y);
                    if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
                }
            }
            std::sort(seen.begin(), seen.end());
            // Equality works both ways: a colour outside the list fails, and so does a listed
            // colour that no pixel uses. The lists must be in ascending order to match the sorted
            // one.
            EXPECT_EQ(seen, p.colours);
        }
    }
    // Merlons: the wall's top rows have one gap between each pair of merlons.
    for (int defenses = 1; defenses <= 5; ++defenses) {
        const ImageBlock& b = IconImage(19 + defenses);
        int gaps = 0;
        // Two columns at each side are skipped so that the black border isn't counted. Row 2 of
        // icon 20 is 066606660; columns 2 to 6 read 66066, which is one gap for defenses 1.
        for (int x = 2; x < BlockWidth(b) - 2; ++x) gaps += BlockPixel(b, x, 2) == 0;
        EXPECT_EQ(gaps, defenses) << defenses;
    }
}

// The icon art is ours to draw: a golden picture keeps it from changing by
// accident. When the picture is missing it is written, and the test fails so
// that a person looks at it.
TEST(IconImages, MatchTheGoldenPicture) {
    // Eight cells across and four down. With the margins of 4 and 3 used below, the widest image
    // ends at 4 + 25 = 29 of 32 and the tallest at 3 + 18 = 21 of 24, so no image reaches its
    // neighbour.
    constexpr int kCellW = 32, kCellH = 24, kWidth = 8 * kCellW, kHeight = 4 * kCellH;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth) * kHeight, 8);
    for (int i = 0; i < 32; ++i) {
        const ImageBlock& b = IconImage(i);
        // Icon 27 is in column 3, row 3, so its corner is at 3 * 32 + 4 = 100 and 3 * 24 + 3 = 75.
        const int ox = (i % 8) * kCellW + 4, oy = (i / 8) * kCellH + 3;
        for (int y = 0; y < BlockHeight(b); ++y) {
            for (int x = 0; x < BlockWidth(b); ++x) {
                picture[static_cast<std::size_t>(oy + y) * kWidth + ox + x] = static_cast<std::uint8_t>(BlockPixel(b, x, y));
            }
        }
    }
    const std::filesystem::path golden = std::filesystem::path(VH_SOURCE_DIR) / "tests/fixtures/map_icons.png";
    if (!std::filesystem::exists(golden)) {
        ASSERT_TRUE(WritePng(golden, kWidth, kHeight, picture));
        FAIL() << "wrote " << golden << ": look at it and commit it";
    }
    const auto image = ReadPng(golden);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The message undoes the cell layout. A negative pixel number means that the
            // difference lies in the margin, not in the image.
            ASSERT_EQ(image->IndexAt(x, y), picture[static_cast<std::size_t>(y) * kWidth + x])
                << "icon " << (y / kCellH) * 8 + x / kCellW << " pixel " << x % kCellW - 4 << "," << y % kCellH - 3;
        }
    }
}

TEST(PlaceIcon, EveryIconLiesInsideTheHex) {
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const Offset o = kOffsets[i];
        for (int y = 0; y < kIconSizes[i].height; ++y) {
            for (int x = 0; x < kIconSizes[i].width; ++x) {
                // Tests the whole rectangle, black corners included, because copy mode overwrites
                // the map with those too.
                ASSERT_TRUE(InsideHex(o.dx + x, o.dy + y)) << x << "," << y;
            }
        }
    }
}

// The screen rectangle at (x, y) shows icon `icon`.
void ExpectIconAt(const MapState& s, int icon, int x, int y) {
    // A failed assertion leaves only this helper, and the calling test goes on; the trace tells
    // which icon it was.
    SCOPED_TRACE(::testing::Message() << "icon " << icon);
    const ImageBlock& b = IconImage(icon);
    for (int r = 0; r < BlockHeight(b); ++r) {
        for (int c = 0; c < BlockWidth(b); ++c) ASSERT_EQ(s.screen.At(x + c, y + r), BlockPixel(b, c, r)) << c << "," << r;
    }
}

TEST(PlaceIcon, EachIconAtItsOffsetInCopyMode) {
    MapFixture f;
    for (int i = 0; i < 32; ++i) {
        // Refilled for each icon to wipe the previous one. Colour 13 occurs in none of the images,
        // so the pixel left of the icon shows whether the drawing spilled over.
        f.s.screen.FillBox(0, 0, 639, 479, 13);
        PlaceIcon(f.s.screen, 300, 200, i);
        ExpectIconAt(f.s, i, 300 + kOffsets[i].dx, 200 + kOffsets[i].dy);
        EXPECT_EQ(f.s.screen.At(300 + kOffsets[i].dx - 1, 200 + kOffsets[i].dy), 13);
    }
}

struct ChoiceCase {
    const char* what;
    HexRecord h;
    std::array<int, 8> icons;
};
// Changes a default record; the plain function pointer accepts only lambdas without captures.
HexRecord With(void (*set)(HexRecord&)) {
    HexRecord h;
    set(h);
    return h;
}

TEST(IconsOfHex, ChoiceAndBadValues) {
    // Marks a slot without an icon. The slots are town, defenses, docks, hidden, capital, free
    // army, dark army and neutral army, which isn't the order of the icon numbers.
    constexpr int n = -1;
    // Each field needs its own range check, as a bad value can still compute to a valid number:
    // size 1 with alliance 4 gives 4 * 1 + 4 - 4 = 4, a village, and defenses 6 gives 19 + 6 = 25,
    // a dock.
    const ChoiceCase kCases[] = {
        {"nothing", HexRecord{}, {n, n, n, n, n, n, n, n}},
        {"camp unknown", With([](HexRecord& h) { h.Size = 1; }), {0, n, n, n, n, n, n, n}},
        {"city dark", With([](HexRecord& h) { h.Size = 5; h.Alliance = 2; }), {18, n, n, n, n, n, n, n}},
        {"village neutral", With([](HexRecord& h) { h.Size = 2; h.Alliance = 3; }), {7, n, n, n, n, n, n, n}},
        {"alliance without size", With([](HexRecord& h) { h.Alliance = 1; }), {n, n, n, n, n, n, n, n}},
        {"size 6", With([](HexRecord& h) { h.Size = 6; }), {n, n, n, n, n, n, n, n}},
        {"size 5 alliance 4", With([](HexRecord& h) { h.Size = 5; h.Alliance = 4; }), {n, n, n, n, n, n, n, n}},
        {"size 1 alliance 4", With([](HexRecord& h) { h.Size = 1; h.Alliance = 4; }), {n, n, n, n, n, n, n, n}},
        {"alliance -1", With([](HexRecord& h) { h.Size = 2; h.Alliance = -1; }), {n, n, n, n, n, n, n, n}},
        {"size -3", With([](HexRecord& h) { h.Size = -3; }), {n, n, n, n, n, n, n, n}},
        {"tower", With([](HexRecord& h) { h.Defenses = 1; }), {n, 20, n, n, n, n, n, n}},
        {"citadel", With([](HexRecord& h) { h.Defenses = 5; }), {n, 24, n, n, n, n, n, n}},
        {"defenses 6", With([](HexRecord& h) { h.Defenses = 6; }), {n, n, n, n, n, n, n, n}},
        {"defenses -1", With([](HexRecord& h) { h.Defenses = -1; }), {n, n, n, n, n, n, n, n}},
        {"port", With([](HexRecord& h) { h.Docks = 2; }), {n, n, 26, n, n, n, n, n}},
        {"docks 3", With([](HexRecord& h) { h.Docks = 3; }), {n, n, n, n, n, n, n, n}},
        {"docks 7", With([](HexRecord& h) { h.Docks = 7; }), {n, n, n, n, n, n, n, n}},
        {"flags and armies", With([](HexRecord& h) {
             // Flags and armies count as present when they aren't zero: -1 and 200 choose the same
             // icons as 1.
             h.Hidden = 1; h.Capital = -1; h.FreeArmy = 3; h.DarkArmy = 1; h.NeutralArmy = 200;
         }), {n, n, n, 30, 31, 27, 28, 29}},
        {"everything", With([](HexRecord& h) {
             // The town is 4 * 4 + 1 - 4 = 13, the defenses 19 + 3 = 22 and the docks 24 + 1 = 25.
             h.Size = 4; h.Alliance = 1; h.Defenses = 3; h.Docks = 1; h.Hidden = 1; h.Capital = 1;
             h.FreeArmy = 1; h.DarkArmy = 1; h.NeutralArmy = 1;
         }), {13, 22, 25, 30, 31, 27, 28, 29}},
    };
    for (const ChoiceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IconsOfHex(c.h), c.icons);
    }
}

TEST(DrawIcon, NumbersOutsideTheTableDrawNothing) {
    MapFixture f;
    const auto before = f.Screen();
    // Includes the nearest numbers on both sides of the valid range 0 to 31.
    for (int i : {-1, 32, 99, -32768}) {
        DrawIcon(f.s.screen, 100, 100, i);
        PlaceIcon(f.s.screen, 100, 100, i);
    }
    EXPECT_EQ(f.Screen(), before);
}

TEST(DrawMapIcons, AllZeroRecordsAndBadValuesLeaveTheMapAlone) {
    MapFixture f;
    for (auto& m : f.map) m.Terrain = kPlains;
    f.Hex(3, 3).Size = 7;
    f.Hex(4, 4).Defenses = 9;
    f.Hex(5, 5).Docks = 3;
    f.Hex(6, 6).Size = 2;
    f.Hex(6, 6).Alliance = 5;
    f.Hex(7, 7).Name = PaddedName("Nameless");
    f.Hex(7, 7).Nation = 4;
    f.Hex(7, 7).Bridges = 0;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    const auto before = f.Screen();
    DrawIconsAt(f.s, 1, 1);
    EXPECT_EQ(f.Screen(), before);
    PlaceHexRecordIcons(f.s.screen, World::ReadHex(f.s.dir, f.s.GameFileName(), {3, 3}).HexRecordOf({3, 3}),
                        MapWindow(1, 1).TopCorner({3, 3}).x, MapWindow(1, 1).TopCorner({3, 3}).y);
    EXPECT_EQ(f.Screen(), before);
}

TEST(DrawMapIcons, DarkCityAtItsPlace) {
    MapFixture f;
    f.Hex(9, 4).Size = 5;
    f.Hex(9, 4).Alliance = kDarkServants;
    f.WriteFiles();
    DrawWindowAt(f.s, 2, 3);
    DrawIconsAt(f.s, 2, 3);
    const auto [x, y] = MapWindow(2, 3).TopCorner({9, 4});
    ExpectIconAt(f.s, 18, x - 10, y + 22);
    EXPECT_EQ(f.s.screen.At(x - 11, y + 30), 9);
    EXPECT_EQ(f.s.screen.At(x + 11, y + 30), 9);
    EXPECT_EQ(f.s.screen.At(x, y + 21), 9);
    EXPECT_EQ(f.s.screen.At(x, y + 40), 9);
}

TEST(DrawMapIcons, CitadelAboveATown) {
    MapFixture f;
    f.Hex(5, 6).Size = 3;
    f.Hex(5, 6).Defenses = 5;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    DrawIconsAt(f.s, 1, 1);
    const auto [x, y] = MapWindow(1, 1).TopCorner({5, 6});
    ExpectIconAt(f.s, 8, x - 10, y + 23);
    ExpectIconAt(f.s, 24, x - 12, y + 16);
    // The wall spans (x-12, y+16) to (x+12, y+22): brown at both ends of its body.
    EXPECT_EQ(f.s.screen.At(x - 11, y + 20), 6);
    EXPECT_EQ(f.s.screen.At(x + 11, y + 20), 6);
    EXPECT_EQ(f.s.screen.At(x - 13, y + 20), 9);
    EXPECT_EQ(f.s.screen.At(x + 13, y + 20), 9);
}

TEST(DrawMapIcons, FortificationRowCoversTheTopOfAMajorTown) {
    MapFixture f;
    f.Hex(5, 6).Size = 4;
    f.Hex(5, 6).Alliance = kFreePeople;
    f.Hex(5, 6).Defenses = 1;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    DrawIconsAt(f.s, 1, 1);
    const auto [x, y] = MapWindow(1, 1).TopCorner({5, 6});
    ExpectIconAt(f.s, 20, x - 4, y + 16);
    // Row y+22 is the tower's black bottom row over the green town's top row.
    EXPECT_EQ(f.s.screen.At(x, y + 22), 0);
    EXPECT_EQ(f.s.screen.At(x - 8, y + 22), 2);
}

TEST(DrawMapIcons, ThreeArmiesApart) {
    MapFixture f;
    f.Hex(5, 6).FreeArmy = 1;
    f.Hex(5, 6).DarkArmy = 1;
    f.Hex(5, 6).NeutralArmy = 1;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    DrawIconsAt(f.s, 1, 1);
    const auto [x, y] = MapWindow(1, 1).TopCorner({5, 6});
    ExpectIconAt(f.s, 27, x - 20, y + 28);
    ExpectIconAt(f.s, 28, x + 11, y + 28);
    ExpectIconAt(f.s, 29, x - 4, y + 40);
    // The rectangles the three images cover at their places, from the images' own sizes.
    struct Rect {
        int x1, y1, x2, y2;
    };
    Rect r[3];
    const int kArmies[3] = {27, 28, 29};
    for (int a = 0; a < 3; ++a) {
        const ImageBlock& b = IconImage(kArmies[a]);
        const Offset o = kOffsets[static_cast<std::size_t>(kArmies[a])];
        r[a] = {o.dx, o.dy, o.dx + BlockWidth(b) - 1, o.dy + BlockHeight(b) - 1};
    }
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            const bool apart = r[a].x2 < r[b].x1 || r[b].x2 < r[a].x1 || r[a].y2 < r[b].y1 || r[b].y2 < r[a].y1;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
}

TEST(DrawMapIcons, WindowOriginPlacesEveryHexsIcons) {
    MapFixture f;
    for (int r = 1; r <= 39; ++r) {
        for (int c = 1; c <= 44; ++c) f.Hex(c, r).Hidden = (c + r) % 3 == 0;
    }
    f.WriteFiles();
    for (const auto& [left, top] : std::vector<std::pair<int, int>>{{1, 1}, {31, 29}, {10, 2}}) {
        SCOPED_TRACE(::testing::Message() << left << "," << top);
        DrawWindowAt(f.s, left, top);
        DrawIconsAt(f.s, left, top);
        for (int wr = 1; wr <= 11; ++wr) {
            for (int wc = 1; wc <= 14; ++wc) {
                const int c = left + wc - 1, r = top + wr - 1;
                const auto [x, y] = MapWindow(left, top).TopCorner({c, r});
                // The middle pixel of the plus sign.
                EXPECT_EQ(f.s.screen.At(x - 20 + 3, y + 15 + 3) == 14, (c + r) % 3 == 0) << c << "," << r;
            }
        }
    }
}

}  // namespace
}  // namespace vh
