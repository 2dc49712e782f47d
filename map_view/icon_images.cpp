/*
 * Builds the map icons from character art and a few rules, and hands them out by number. Art rows
 * become colour indexes in a Pixels buffer; the alliance images are recoloured copies of the
 * Unknown ones, and the fortifications are computed without art. The finished buffers are turned
 * into image blocks once, on the first request, and kept for the rest of the run. An icon's number
 * is its slot in that array, so the order in which the slots are filled is what callers depend on.
 */
#include "map_view/icon_images.h"

#include <array>
#include <string_view>
#include <vector>

namespace vh {

namespace {

// Pixel art: one string per row, one character per pixel: '.' black, else
// the colour index as a hex digit (E yellow, F white, 6 brown, ...).
using Art = std::vector<std::string_view>;

// Unknown population centres: yellow outlines on black.
const Art kCamp = {
    "...............",
    "......EEE......",
    ".....EE.EE.....",
    "....EE...EE....",
    "...EE.....EE...",
    "..EE.......EE..",
    ".EE.........EE.",
    ".E.EEEEEEEEE.E.",
    ".EE.........EE.",
    "..E.........E..",
    "..E.........E..",
    "..E.........E..",
    "..EEEEEEEEEEE..",
    "...............",
};

const Art kVillage = {
    "...................",
    "....EE.......EE....",
    "...E..E.....E..E...",
    "..E....E...E....E..",
    ".E......E.E......E.",
    ".EEEEEEEE.EEEEEEEE.",
    "..E....E...E....E..",
    "..E....E...E....E..",
    "..E....E...E....E..",
    "..E.EE.E...E.EE.E..",
    "..E.EE.E...E.EE.E..",
    "..E.EE.E...E.EE.E..",
    "..EEEEEE...EEEEEE..",
    "...................",
};

const Art kTown = {
    ".....................",
    "....E...........E....",
    "...E.E.........E.E...",
    "..E...E.......E...E..",
    ".E.....E.....E.....E.",
    ".EEEEEEE..E..EEEEEEE.",
    "..E...E..E.E..E...E..",
    "..E...E.E...E.E...E..",
    "..E...E.EEEEE.E...E..",
    "..E.E.E.E...E.E.E.E..",
    "..E.E.E.E.E.E.E.E.E..",
    "..E.E.E.E.E.E.E.E.E..",
    "..EEEEE.EEEEE.EEEEE..",
    ".....................",
};

const Art kMajorTown = {
    ".....................",
    "..........E..........",
    ".........E.E.........",
    "........E...E........",
    "........E...E........",
    "........E.E.E........",
    "........E...E........",
    ".EEEEEEEE...EEEEEEEE.",
    ".E......E.E.E......E.",
    ".E.E.E..E...E..E.E.E.",
    ".E......E...E......E.",
    ".E.E.E..E.E.E..E.E.E.",
    ".E......E.E.E......E.",
    ".E......E.E.E......E.",
    ".EEEEEEEEEEEEEEEEEEE.",
    ".....................",
};

// The last row matters here: allianceVariant leaves it black for this size, while the other four
// sizes have their black bottom row coloured too.
const Art kCity = {
    ".....................",
    ".E.E.E..E.E.E..E.E.E.",
    ".EEEEE..EEEEE..EEEEE.",
    ".E...E..E...E..E...E.",
    ".E.E.E..E.E.E..E.E.E.",
    ".E...E..E...E..E...E.",
    ".E...E..E...E..E...E.",
    ".E...EEEE...EEEE...E.",
    ".E.................E.",
    ".E.................E.",
    ".E.................E.",
    ".E..EEE..EEE..EEE..E.",
    ".E.E...EE...EE...E.E.",
    ".E.E...EE...EE...E.E.",
    ".E.E...EE...EE...E.E.",
    ".E.E...EE...EE...E.E.",
    ".EEE...EE...EE...EEE.",
    ".....................",
};

// From here to kCapital the art is used in the colours written, with no alliance swap. In this one
// white is the ground and the dots draw the figure.
const Art kHarbor = {
    "FFFFFFFFF",
    "FFFF.FFFF",
    "FF.....FF",
    "FFFF.FFFF",
    "FFFF.FFFF",
    "F.FF.FF.F",
    "F..F.F..F",
    "FF.....FF",
    "FFFFFFFFF",
};

const Art kPort = {
    ".........",
    "....F....",
    "....F....",
    "..FFFFF..",
    "....F....",
    "....F....",
    ".F..F..F.",
    "..FFFFF..",
    "....F....",
    ".........",
};

// The army images differ in size (10 x 11, 10 x 10 and 9 x 10); each takes its size from its own
// rows.
const Art kFreeArmy = {
    "..........",
    "...2222...",
    "..23FF72..",
    ".233FF772.",
    "2FFFFFFFF2",
    "2FFFFFFFF2",
    "2333FF7772",
    "2333FF7772",
    "2333FF7772",
    "2333FF7772",
    "2222222222",
};

const Art kDarkArmy = {
    "..........",
    "....44....",
    "..44CC44..",
    ".4CCCCCC4.",
    "4CCCCCCCC4",
    "4444444444",
    "4CCCCCCCC4",
    ".4CCCCCC4.",
    "..44CC44..",
    "....44....",
};

const Art kNeutralArmy = {
    ".........",
    "B.......B",
    ".B.....B.",
    "..B...B..",
    "...B.B...",
    "....B....",
    "...B.B...",
    ".BBB.BBB.",
    ".B.....B.",
    "B.......B",
};

const Art kHidden = {
    ".......",
    "...E...",
    "...E...",
    ".EEEEE.",
    "...E...",
    "...E...",
    ".......",
};

const Art kCapital = {
    "F.FFFFF",
    "F..FFFF",
    "F.....F",
    "F......",
    "F.....F",
    "F..FFFF",
    "F.FFFFF",
    "F.FFFFF",
    "F.FFFFF",
};

// Colour indexes row by row from the top left, one byte each: pixel (x, y) is at y * width + x,
// and the vector must hold width * height of them.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> colours;
};

// Only capital letters count as hex digits; '.' and anything else, a small 'e' included, gives 0,
// black.
int colourOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The first row sets the width, so the art needs at least one row. A shorter row is filled up with
// black on the right and a longer one is cut, which keeps the buffer at exactly width * height.
Pixels fromArt(const Art& art) {
    Pixels p;
    p.height = static_cast<int>(art.size());
    p.width = static_cast<int>(art.front().size());
    for (std::string_view row : art) {
        for (int x = 0; x < p.width; ++x) {
            p.colours.push_back(static_cast<std::uint8_t>(x < static_cast<int>(row.size()) ? colourOf(row[x]) : 0));
        }
    }
    return p;
}

// A brown wall between black margins with `merlons` merlons of 3 pixels and
// gaps of 1: 4 x merlons + 1 wide, 7 tall.
Pixels fortification(int merlons) {
    Pixels p;
    p.width = 4 * merlons + 1;
    p.height = 7;
    p.colours.assign(static_cast<std::size_t>(p.width * p.height), 0);
    for (int y = 1; y <= 5; ++y) {
        for (int x = 1; x < p.width - 1; ++x) {
            // With 2 merlons the image is 9 wide: x = 4 is the gap between the merlons at 1 to 3
            // and 5 to 7. Rows 1 to 3 leave it black, rows 4 and 5 run solid beneath.
            const bool gap = x % 4 == 0;
            if (!gap || y >= 4) p.colours[static_cast<std::size_t>(y * p.width + x)] = 6;
        }
    }
    return p;
}

// The alliance image of a population centre: yellow becomes black, black
// becomes the alliance colour; a City's bottom row stays black.
Pixels allianceVariant(const Pixels& unknown, int colour, bool keepBottomRow) {
    Pixels p = unknown;
    const int rows = keepBottomRow ? p.height - 1 : p.height;
    for (int i = 0; i < p.width * p.height; ++i) {
        std::uint8_t& c = p.colours[static_cast<std::size_t>(i)];
        // One chain, so each pixel changes at most once: as separate tests, a yellow pixel just
        // made black would go on to take the alliance colour. For the 21 x 18 City the kept row is
        // i = 357 to 377. Colours other than yellow and black pass through unchanged.
        if (i >= rows * p.width) c = 0;
        else if (c == 14) c = 0;
        else if (c == 0) c = static_cast<std::uint8_t>(colour);
    }
    return p;
}

std::array<ImageBlock, kIconCount> buildIcons() {
    std::array<Pixels, kIconCount> p;
    // The order fixes the icon numbers: centre k owns icons 4k to 4k + 3, so moving an entry
    // renumbers its images.
    const std::array<const Art*, 5> centres = {&kCamp, &kVillage, &kTown, &kMajorTown, &kCity};
    for (int size = 0; size < 5; ++size) {
        const int unknown = size * 4;
        p[unknown] = fromArt(*centres[size]);
        for (int alliance = 1; alliance <= 3; ++alliance) {
            // The Unknown image must already be in its slot, as the three variants are made from
            // it. For size 2 that is slot 8, with green, red and cyan in 9, 10 and 11.
            p[unknown + alliance] = allianceVariant(p[unknown], Index(kAllianceColours[alliance]), size == 4);
        }
    }
    // Defenses 1 to 5 fill slots 20 to 24 with 2 to 6 merlons, so the widths run from 9 to 25
    // pixels.
    for (int defenses = 1; defenses <= 5; ++defenses) p[19 + defenses] = fortification(defenses + 1);
    p[25] = fromArt(kHarbor);
    p[26] = fromArt(kPort);
    p[27] = fromArt(kFreeArmy);
    p[28] = fromArt(kDarkArmy);
    p[29] = fromArt(kNeutralArmy);
    p[30] = fromArt(kHidden);
    p[31] = fromArt(kCapital);

    std::array<ImageBlock, kIconCount> blocks;
    // By now slots 0 to 31 are all filled; a larger kIconCount would need art for the new slots,
    // or they would be passed on with zero width and height.
    for (int i = 0; i < kIconCount; ++i) blocks[i] = ImageBlock::FromPixels(p[i].width, p[i].height, p[i].colours);
    return blocks;
}

}  // namespace

// A number outside 0..31 gives icon 0, the Unknown camp, rather than an error. The reference stays
// valid for later calls, since the array is never rebuilt. The art tables are vectors filled at
// program start, so the first call belongs after static initialisation.
const ImageBlock& IconImage(int iconNumber) {
    static const std::array<ImageBlock, kIconCount> icons = buildIcons();
    return icons[static_cast<std::size_t>(iconNumber < 0 || iconNumber >= kIconCount ? 0 : iconNumber)];
}

}  // namespace vh
