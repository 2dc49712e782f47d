// Dialog panels and pop-up menus: every window over the map saves the pixels
// under it, draws a light-cyan framed panel, and puts the pixels back when it
// closes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "map_utility/map_state.h"
#include "surface/geometry.h"
#include "surface/surface.h"

namespace vh {

// x1 = 8 leftCol - 8, x2 = 8 rightCol, y1 = 16 topRow - 17 (not below 0), y2 = 16 bottomRow.
Rect CellBoxPixels(int leftCol, int rightCol, int topRow, int bottomRow);
void DrawPanel(RunContext& s, const Rect& box);
// Redraws `count` cells from (row, col) in the other glyph set: on turns
// inverted cells into highlighted (ROM) ones, off turns them back.
void HighlightCells(RunContext& s, int row, int col, int count, bool on);
void MenuTitle(RunContext& s, int leftCol, int rightCol, int topRow, std::string_view title);
// The double rule under a heading (DrawPanelDivider of map_view/panel_frame.h).
void DrawPanelDivider(RunContext& s, const Rect& box);
// Returns 1..n for the item chosen, 0 when cancelled.
int PopupMenu(RunContext& s, int leftCol, int rightCol, int topRow, std::span<const std::string> items,
              std::string_view title);

// A message of two lines from text column `column` of rows 15 and 16, on a
// panel from column `column` - 2 to as far from the right edge (x1 = 8 column
// - 16, x2 = 640 - x1, y1 = 223, y2 = 256); the bell, a wait for a key or
// click, the screen put back.
void ShowTwoLinePanel(RunContext& s, int column, const std::string& first, const std::string& second);

// True when an open panel covers the screen pixel (x, y).
bool UnderPanel(const RunContext& s, int x, int y);

// The dialog pattern: selects the inverted glyphs, saves (x1, y1-3)-(x2, y2+3),
// draws the panel; the destructor (or Close) puts the pixels back.
class Panel {
public:
    Panel(RunContext& s, const Rect& box);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;
    void Close();

private:
    RunContext& s_;
    Rect area_;
    ImageBlock saved_;
    bool open_ = true;
};

}  // namespace vh
