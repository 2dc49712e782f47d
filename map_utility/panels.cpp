#include "map_utility/panels.h"

#include <algorithm>
#include <string>

#include "map_view/panel_frame.h"
#include "surface/glyphs.h"
#include "surface/host.h"

namespace vh {

// Cells count from 1 and measure 8 by 16 pixels. Columns 14 to 24 with rows 2 to 4 give (104,
// 15)-(192, 64); row 1 would give y1 = -1, hence the floor of 0.
Rect CellBoxPixels(int leftCol, int rightCol, int topRow, int bottomRow) {
    return {8 * leftCol - 8, std::max(16 * topRow - 17, 0), 8 * rightCol, 16 * bottomRow};
}

void DrawPanel(RunContext& s, const Rect& box) { DrawPanelFrame(s.screen, box); }

void HighlightCells(RunContext& s, int row, int col, int count, bool on) {
    const std::uint8_t* drawnIn = on ? s.glyphs.InvertedGlyphTable : s.glyphs.RomGlyphTable;
    const std::uint8_t* redrawIn = on ? s.glyphs.RomGlyphTable : s.glyphs.InvertedGlyphTable;
    for (int c = col; c < col + count; ++c) {
        // A cell is recognised only against the set it was drawn with.
        const char code = static_cast<char>(s.screen.ReadTextCell(row, c, drawnIn));
        s.screen.WriteTextAt(row, c, std::string_view(&code, 1), redrawIn);
    }
}

void MenuTitle(RunContext& s, int leftCol, int rightCol, int topRow, std::string_view title) {
    s.screen.WriteTextAt(topRow - 1, leftCol + 2, title, s.glyphs.InvertedGlyphTable);
    // Along the pixel row between the title and the first item, joining the
    // inner black frame line on both sides.
    s.screen.DrawLine(8 * leftCol - 5, 16 * topRow - 17, 8 * rightCol - 3, 16 * topRow - 17, Colour::Black, kSolidLine);
}

void DrawPanelDivider(RunContext& s, const Rect& box) { DrawPanelDivider(s.screen, box); }

int PopupMenu(RunContext& s, int leftCol, int rightCol, int topRow, std::span<const std::string> items,
              std::string_view title) {
    if (items.empty()) return 0;
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    const int n = static_cast<int>(items.size()) - 1;
    const int bottomRow = topRow + n;
    const int panelTop = title.empty() ? topRow : topRow - 1;
    Panel panel(s, CellBoxPixels(leftCol, rightCol, panelTop, bottomRow));

    for (int r = topRow; r <= bottomRow; ++r) {
        s.screen.WriteTextAt(r, leftCol + 1, items[static_cast<std::size_t>(r - topRow)], s.glyphs.InvertedGlyphTable);
    }
    if (!title.empty()) MenuTitle(s, leftCol, rightCol, topRow, title);

    const int barCol = leftCol + 1;
    const int barCells = rightCol - leftCol - 1;
    int current = topRow;
    int choice = 0;
    int row = 0, col = 0;
    for (;;) {
        HighlightCells(s, current, barCol, barCells, true);
        s.input.MouseCursor(true);

        std::optional<Keystroke> key;
        PointerState pointer;
        do {
            key = s.input.ReadKeystroke();
            pointer = s.input.MouseStatus();
        } while (!key && !pointer.left && !pointer.right);

        // With a button held the highlight follows the pointer over the items.
        while (pointer.left || pointer.right) {
            pointer = s.input.MouseStatus();
            row = pointer.y / 16 + 1;
            col = pointer.x / 8 + 1;
            if (col >= leftCol && col <= rightCol && row >= topRow && row <= bottomRow && row != current) {
                s.input.MouseCursor(false);
                HighlightCells(s, current, barCol, barCells, false);
                current = row;
                HighlightCells(s, current, barCol, barCells, true);
                s.input.MouseCursor(true);
            }
        }

        s.input.MouseCursor(false);
        HighlightCells(s, current, barCol, barCells, false);
        s.input.WaitRelease();

        if (!key) {
            // The title row does not count as inside.
            const bool inside = col >= leftCol && col <= rightCol && row >= topRow && row <= bottomRow;
            key = inside ? keys::kEnter : keys::kEscape;
        }

        if (*key == keys::kUp) {
            current = current == topRow ? bottomRow : current - 1;
        } else if (*key == keys::kDown) {
            current = current == bottomRow ? topRow : current + 1;
        } else if (!key->IsExtended() && key->ascii == keys::kEnter.ascii) {
            HighlightCells(s, current, barCol, barCells, true);
            choice = current - topRow + 1;
            break;
        } else if (!key->IsExtended() && key->ascii == keys::kEscape.ascii) {
            HighlightCells(s, current, barCol, barCells, true);
            choice = 0;
            break;
        }
    }

    panel.Close();
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    return choice;
}

void ShowTwoLinePanel(RunContext& s, int column, const std::string& first, const std::string& second) {
    const int x1 = 8 * column - 16;
    Panel panel(s, {x1, 223, kScreenWidth - x1, 256});
    s.screen.WriteTextAt(15, column, first, s.glyphs.InvertedGlyphTable);
    s.screen.WriteTextAt(16, column, second, s.glyphs.InvertedGlyphTable);
    s.input.Beep();
    s.input.WaitKeyOrClick();
}

namespace {

// The saved rectangle, kept on the screen: a panel at the top text row
// reaches above pixel row 0 with its frame.
int clampY(int y) { return std::clamp(y, 0, kScreenHeight - 1); }

}  // namespace

bool UnderPanel(const RunContext& s, int x, int y) {
    return std::any_of(s.OpenPanels.begin(), s.OpenPanels.end(), [&](const Rect& a) { return a.Contains({x, y}); });
}

Panel::Panel(RunContext& s, const Rect& box)
    : s_(s), area_{box.x1, clampY(box.y1 - 3), box.x2, clampY(box.y2 + 3)} {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    saved_ = s.screen.CaptureImage(area_);
    s.OpenPanels.push_back(area_);
    DrawPanel(s, box);
}

Panel::~Panel() { Close(); }

// Nested panels must close newest first, because a later panel's saved pixels can include parts of
// an earlier one. A second call, such as the destructor's after an explicit Close, does nothing.
void Panel::Close() {
    if (!open_) return;
    open_ = false;
    // Searching from the back drops the newest entry when two panels share an area;
    // std::next(it).base() is the forward iterator to the element found.
    if (auto it = std::find(s_.OpenPanels.rbegin(), s_.OpenPanels.rend(), area_); it != s_.OpenPanels.rend()) {
        s_.OpenPanels.erase(std::next(it).base());
    }
    s_.screen.PutImage(area_.x1, area_.y1, saved_, PutMode::Copy);
    saved_ = ImageBlock();
}

}  // namespace vh
