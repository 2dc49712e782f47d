#include "map_view/key_screens.h"

#include <span>
#include <string_view>

#include "map_view/map_icons.h"
#include "map_view/panel_frame.h"
#include "surface/palette.h"

namespace vh {

namespace {

struct TextAt {
    int row, column;
    std::string_view text;
};
struct IconAt {
    int x, y, icon;
};

constexpr Rect kIconKeyPanel = {184, 127, 472, 336};
constexpr TextAt kIconKeyTexts[] = {
    {9, 39, "Icon Key"},
    {11, 27, "Tower            Free Army"},
    {13, 28, "Fort            Dark Army"},
    {15, 26, "Castle         Neutral Army"},
    {17, 28, "Keep               Harbor"},
    {19, 25, "Citadel                 Port"},
    {21, 26, "Hidden              Capital"},
};
constexpr IconAt kIconKeyPictures[] = {
    {267, 160, 20}, {265, 192, 21}, {263, 224, 22}, {261, 256, 23}, {259, 288, 24}, {432, 162, 27},
    {432, 194, 28}, {432, 226, 29}, {432, 258, 25}, {432, 290, 26}, {267, 322, 30}, {432, 322, 31},
};

constexpr Rect kPopCentrePanel = {104, 127, 536, 360};
constexpr TextAt kPopCentreTexts[] = {
    {9, 33, "Population Centers"},
    {11, 29, "Free       Dark"},
    {12, 28, "People    Servants   Neutrals   Unknown"},
    {14, 21, "Camp"},
    {16, 18, "Village"},
    {18, 21, "Town"},
    {20, 15, "Major Town"},
    {22, 21, "City"},
};
// Row by row: Free People, Dark Servants, Neutrals, Unknown.
constexpr IconAt kPopCentrePictures[] = {
    {232, 208, 1},  {320, 208, 2},  {408, 208, 3},  {488, 208, 0},
    {230, 240, 5},  {318, 240, 6},  {406, 240, 7},  {486, 240, 4},
    {229, 272, 9},  {317, 272, 10}, {405, 272, 11}, {485, 272, 8},
    {229, 304, 13}, {317, 304, 14}, {405, 304, 15}, {485, 304, 12},
    {229, 336, 17}, {317, 336, 18}, {405, 336, 19}, {485, 336, 16},
};

constexpr Rect kTerrainPanel = {192, 95, 448, 400};
constexpr TextAt kTerrainTitle = {7, 35, "Terrain Key"};
constexpr TextAt kTerrainCaptions[] = {
    {9, 27, "Seas       Coastal     Plains"},
    {15, 27, "Hills     Mountains     Swamp"},
    {21, 26, "Desert      Forest       Shore"},
};
struct Sample {
    int x, y, tile;  // tile 0: the sea colour
};
constexpr Sample kTerrainSamples[] = {
    {224, 145, 0}, {320, 145, 1}, {416, 145, 2},
    {224, 241, 3}, {320, 241, 4}, {416, 241, 5},
    {224, 337, 6}, {320, 337, 7}, {416, 337, 8},
};

void writeTexts(Surface& screen, std::span<const TextAt> texts, const std::uint8_t* glyphs) {
    for (const TextAt& t : texts) screen.WriteTextAt(t.row, t.column, t.text, glyphs);
}

void drawIcons(Surface& screen, std::span<const IconAt> icons) {
    for (const IconAt& i : icons) DrawIcon(screen, i.x, i.y, i.icon);
}

void drawTerrainSamples(Surface& screen, const TerrainTileSet& tiles) {
    for (const Sample& j : kTerrainSamples) {
        // The inside turns black on the panel, the outline takes the
        // panel's own colour, so the sample shows without a border.
        screen.PutImage(j.x - 21, j.y, HexMask(), PutMode::Or);
        screen.PutImage(j.x - 21, j.y, HexMask(), PutMode::Xor);
        DrawHexOutline(screen, j.x, j.y);
        const auto& tile = tiles[static_cast<std::size_t>(j.tile)];
        if (j.tile == 0) {
            screen.FloodFill(j.x, j.y + 14, Colour::LightBlue, Colour::LightCyan);  // sea inside the outline
        } else if (!tile.empty()) {
            screen.TileFill(j.x, j.y + 14, tile);
        }
    }
}

}  // namespace

Rect KeyScreenPanel(MapKeyScreen key) {
    switch (key) {
        case MapKeyScreen::Terrain: return kTerrainPanel;
        case MapKeyScreen::PopCentres: return kPopCentrePanel;
        case MapKeyScreen::Icons: break;
    }
    return kIconKeyPanel;
}

void DrawKeyScreenContents(Surface& screen, MapKeyScreen key, const std::uint8_t* panelGlyphs,
                           const TerrainTileSet& tiles) {
    DrawPanelDivider(screen, KeyScreenPanel(key));
    switch (key) {
        case MapKeyScreen::Terrain:
            writeTexts(screen, {&kTerrainTitle, 1}, panelGlyphs);
            drawTerrainSamples(screen, tiles);
            writeTexts(screen, kTerrainCaptions, panelGlyphs);
            return;
        case MapKeyScreen::PopCentres:
            writeTexts(screen, kPopCentreTexts, panelGlyphs);
            drawIcons(screen, kPopCentrePictures);
            return;
        case MapKeyScreen::Icons:
            writeTexts(screen, kIconKeyTexts, panelGlyphs);
            drawIcons(screen, kIconKeyPictures);
            return;
    }
}

void DrawKeyScreen(Surface& screen, MapKeyScreen key, const std::uint8_t* panelGlyphs, const TerrainTileSet& tiles) {
    DrawPanelFrame(screen, KeyScreenPanel(key));
    DrawKeyScreenContents(screen, key, panelGlyphs, tiles);
}

}  // namespace vh
