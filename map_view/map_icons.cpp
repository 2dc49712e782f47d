#include "map_view/map_icons.h"

#include "map_view/icon_images.h"

namespace vh {

namespace {

// A run of icon numbers that share one offset from the hex's top corner to the image's top left.
struct IconOffset {
    int first, last;  // icon numbers
    int dx, dy;
};
// The runs do not overlap and together cover 0 to 31, so a number matches at most one row.
constexpr IconOffset kIconOffsets[] = {
    {0, 3, -7, 23},    // Camp
    {4, 7, -9, 23},    // Village
    {8, 11, -10, 23},  // Town
    {12, 15, -10, 22}, // Major Town
    {16, 19, -10, 22}, // City
    {20, 20, -4, 16},  // Tower
    {21, 21, -6, 16},  // Fort
    {22, 22, -8, 16},  // Castle
    {23, 23, -10, 16}, // Keep
    {24, 24, -12, 16}, // Citadel
    {25, 26, -4, 5},   // Harbor, Port
    {27, 27, -20, 28}, // Free Army
    {28, 28, 11, 28},  // Dark Army
    {29, 29, -4, 40},  // Neutral Army
    {30, 30, -20, 15}, // Hidden
    {31, 31, 13, 16},  // Capital
};

bool validIcon(int n) { return n >= 0 && n < kIconCount; }

}  // namespace

// The slots are drawn in order, so where images overlap, a later slot such as an army covers an
// earlier one.
std::array<int, 8> IconsOfHex(const HexRecord& h) {
    std::array<int, 8> icons;
    icons.fill(-1);
    // Four alliance variants per size: Size 3 with Alliance 2 gives 4 * 3 + 2 - 4 = 10. Checking
    // both ranges keeps a stray value out of another size's icons.
    if (h.Size >= 1 && h.Size <= 5 && h.Alliance >= 0 && h.Alliance <= 3) icons[0] = 4 * h.Size + h.Alliance - 4;
    if (h.Defenses >= 1 && h.Defenses <= 5) icons[1] = h.Defenses + 19;
    if (h.Docks >= 1 && h.Docks <= 2) icons[2] = h.Docks + 24;
    if (h.Hidden != 0) icons[3] = 30;
    if (h.Capital != 0) icons[4] = 31;
    if (h.FreeArmy != 0) icons[5] = 27;
    if (h.DarkArmy != 0) icons[6] = 28;
    if (h.NeutralArmy != 0) icons[7] = 29;
    return icons;
}

void DrawIcon(Surface& g, int x, int y, int iconNumber) {
    if (!validIcon(iconNumber)) return;
    const ImageBlock& image = IconImage(iconNumber);
    // A block is only ever put wholly on the surface.
    if (x < 0 || y < 0 || x + image.Width() > g.Width() || y + image.Height() > g.Height()) {
        return;
    }
    g.PutImage(x, y, image, PutMode::Copy);
}

void PlaceIcon(Surface& g, int x, int y, int iconNumber) {
    for (const IconOffset& o : kIconOffsets) {
        if (iconNumber >= o.first && iconNumber <= o.last) {
            DrawIcon(g, x + o.dx, y + o.dy, iconNumber);
            return;
        }
    }
}

void PlaceHexRecordIcons(Surface& g, const HexRecord& h, int x, int y) {
    for (int icon : IconsOfHex(h)) {
        if (icon >= 0) PlaceIcon(g, x, y, icon);
    }
}

void DrawMapIcons(Surface& g, const WorldRecords& world, const MapWindow& window) {
    DrawAreaIcons(g, world, window.Area());
}

void DrawAreaIcons(Surface& g, const WorldRecords& world, const HexArea& area) {
    for (int row = area.FirstRow(); row <= area.LastRow(); ++row) {
        for (int column = area.FirstColumn(); column <= area.LastColumn(); ++column) {
            const Hex hex{column, row};
            const Point at = area.TopCorner(hex);
            PlaceHexRecordIcons(g, world.HexRecordOf(hex), at.x, at.y);
        }
    }
}

}  // namespace vh
