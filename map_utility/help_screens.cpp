#include "map_utility/help_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "map_utility/key_screens.h"
#include "map_utility/panels.h"

namespace vh {

namespace {

struct TextAt {
    int row, column;
    std::string_view text;
};

void writeTexts(RunContext& s, std::span<const TextAt> texts) {
    for (const auto& t : texts) s.screen.WriteTextAt(t.row, t.column, t.text, s.glyphs.InvertedGlyphTable);
}

// Credits and disclaimer, rows 11..20 and 22 from column 18 (45 cells).
constexpr TextAt kBannerTexts[] = {
    {9, 23, "Varnholt Map Utility, ver. 2.2"},
    {11, 18, "A players' aid for the hex-map game of"},
    {12, 18, "Varnholt, played by post. It keeps your own"},
    {13, 18, "record of each game: towns, forts, docks,"},
    {14, 18, "bridges and the armies of all three"},
    {15, 18, "alliances, and shows how far a force can"},
    {16, 18, "march or sail in a single turn."},
    {17, 18, "The map, its places and its nations are"},
    {18, 18, "invented for this game. The utility shows"},
    {19, 18, "only what you entered: check it against"},
    {20, 18, "your turn results before you send orders."},
    {22, 18, "Drawn up by the Varnholt players' workshop."},
};

constexpr char kArrows[] = "\x18   \x19   \x1a   \x1b";
constexpr TextAt kShortcutTexts[] = {
    {11, 34, "Shortcut Keys"},
    {13, 33, "F1  Current Game"},
    {14, 33, "F2  Terrain Key"},
    {15, 33, "F3  Pop Centers"},
    {16, 33, "F4  Icon Key"},
    {17, 33, "F5  Last Model"},
    {18, 32, "F10  Exit Program"},
    {20, 34, "Screen Shifts"},
    {21, 34, kArrows},
};

}  // namespace

void HelpMenu(MapState& s) {
    static const std::array<std::string, 6> items = {"Banner",   "Terrain Key", "Pop Centers",
                                                     "Icon Key", "Shortcuts",   "Program"};
    switch (PopupMenu(s, 35, 47, 2, items, "")) {
        case 1: ShowTitleBox(s, s.Game); break;
        case 2: ShowTerrainKey(s); break;
        case 3: ShowPopCentreKey(s); break;
        case 4: ShowIconKey(s); break;
        case 5: ShowShortcutKeys(s); break;
        case 6: ShowProgramBanner(s); break;
        default: break;
    }
}

void ShowTitleBox(RunContext& s, const GameId& game) {
    Panel panel(s, CellBoxPixels(28, 53, 14, 18));

    const int gameNumber = game.Number();
    const std::string caption = gameNumber == 0 ? "Set-up Data" : "Game " + std::to_string(gameNumber);
    const std::string age = "Third Age, circa " + std::string(game.GetScenario().digits);
    const TextAt texts[] = {
        {14, 29, "Varnholt Map Utility"},
        {15, 37, "ver. 2.2"},
        {17, 30, age},
        {18, 40 - static_cast<int>(caption.size()) / 2, caption},
    };
    writeTexts(s, texts);

    s.input.WaitKeyOrClick();
    panel.Close();
}

namespace {
// A panel with a ruled heading and its texts, shown until a fresh key or click.
void showTextPanel(RunContext& s, const Rect& box, std::span<const TextAt> texts) {
    Panel panel(s, box);
    DrawPanelDivider(s, box);
    writeTexts(s, texts);
    s.input.WaitRelease();
    s.input.WaitKeyOrClick();
    panel.Close();
}
}  // namespace

void ShowProgramBanner(RunContext& s) { showTextPanel(s, {128, 127, 504, 352}, kBannerTexts); }

void ShowShortcutKeys(RunContext& s) { showTextPanel(s, {240, 159, 392, 336}, kShortcutTexts); }

}  // namespace vh
