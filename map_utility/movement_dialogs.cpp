#include "map_utility/movement_dialogs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "map_utility/entry_fields.h"
#include "map_utility/panels.h"

namespace vh {

namespace {

// A text position counted from 1, on cells 8 pixels wide and 16 high. Row 0 is no place on the
// screen, which lets ClickTarget use it as a marker.
struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell&) const = default;
};

struct TextAt {
    int row, column;
    std::string_view text;
};

// Where the focus goes from a cell; a move that stays names the cell itself.
struct FocusMove {
    Cell from, up, down, side;  // side: Left and Right alike
};

// None stands for no key as well as for a key without a meaning here; the dialogs answer it with
// the refusal tones.
enum class Command { None, Enter, Escape, Up, Down, Left, Right };

Command commandOf(const std::optional<Keystroke>& key) {
    if (!key) return Command::None;
    // Plain keys are told apart by their character and extended ones by their scan code, so the
    // arrows are looked up separately from Enter and Escape.
    if (!key->IsExtended()) {
        if (key->ascii == keys::kEnter.ascii) return Command::Enter;
        if (key->ascii == keys::kEscape.ascii) return Command::Escape;
        return Command::None;
    }
    switch (key->scan) {
        case keys::kUp.scan: return Command::Up;
        case keys::kDown.scan: return Command::Down;
        case keys::kLeft.scan: return Command::Left;
        case keys::kRight.scan: return Command::Right;
        default: return Command::None;
    }
}

template <std::size_t N>
Cell moveFocus(const std::array<FocusMove, N>& table, Cell focus, Command command) {
    // Up and Down have their own targets and any other command takes the side move, so callers
    // pass arrow commands alone. A cell missing from the table keeps the focus.
    for (const FocusMove& m : table) {
        if (m.from != focus) continue;
        if (command == Command::Up) return m.up;
        if (command == Command::Down) return m.down;
        return m.side;
    }
    return focus;
}

void selectInverted(RunContext& s) { SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable); }


// The focus mark: the field cursor on a mark cell, the 12-cell highlight on
// the button row.
void toggleFocusMark(RunContext& s, Cell focus, int buttonRow, bool on) {
    if (focus.row == buttonRow) {
        HighlightCells(s, focus.row, focus.column, 12, on);
        selectInverted(s);
    } else {
        s.screen.SetTextPosition(focus.row, focus.column);
        ToggleCursor(s);
    }
}

// The pointer position is filled in on each poll, but the dialogs use it only when clicked is set.
// Key and click can both be present; the click then wins.
struct DialogEvent {
    std::optional<Keystroke> key;
    bool clicked = false;
    int x = 0, y = 0;
};

// One turn of an option dialog: shows the focus, waits with the pointer shown
// for a keystroke or the left button, waits for the release, removes the mark.
DialogEvent awaitDialogEvent(RunContext& s, Cell focus, int buttonRow) {
    toggleFocusMark(s, focus, buttonRow, true);
    DialogEvent event;
    s.input.MouseCursor(true);
    for (;;) {
        event.key = s.input.ReadKeystroke();
        const PointerState pointer = s.input.MouseStatus();
        event.y = pointer.y;
        event.x = pointer.x;
        if (pointer.left) {
            event.clicked = true;
            break;
        }
        if (event.key) break;
    }
    s.input.WaitRelease();
    s.input.MouseCursor(false);
    toggleFocusMark(s, focus, buttonRow, false);
    return event;
}

// A click target of an option dialog: text rows and columns of the mark
// cells, or the pixel box of a button, and the focus it gives.
struct ClickTarget {
    int rowFrom, rowTo;
    int colFrom, colTo;  // text columns; 0 when the button's pixels decide
    int xFrom, xTo, yFrom, yTo;
    Cell focus;  // focus.row 0: the row clicked, at focus.column
};

template <std::size_t N>
std::optional<Cell> clickFocus(const std::array<ClickTarget, N>& targets, int x, int y) {
    // Pixel (208, 200) gives row 200 / 16 + 1 = 13 and column 208 / 8 + 1 = 27, which in the
    // options dialog lies on the Infantry mark and answers the cell (13, 26).
    const int m = y / 16 + 1;
    const int k = x / 8 + 1;
    for (const ClickTarget& t : targets) {
        // The row range is tested for buttons too, so it has to cover the whole pixel box: y 319
        // to 336 touches rows 20 to 22.
        if (m < t.rowFrom || m > t.rowTo) continue;
        if (t.colFrom != 0) {
            if (k >= t.colFrom && k <= t.colTo) return Cell{t.focus.row != 0 ? t.focus.row : m, t.focus.column};
        } else if (x >= t.xFrom && x <= t.xTo && y >= t.yFrom && y <= t.yTo) {
            return t.focus;
        }
    }
    return std::nullopt;
}

// ---- ModelOptionsDialog ----

constexpr std::array<TextAt, 15> kOptionTexts = {{
    {7, 29, "Army/Navy Movement Model"},
    {9, 33, "Start Hex: "},
    {11, 24, "Unit Type"},
    {12, 25, "( ) Cavalry"},
    {13, 25, "( ) Infantry"},
    {14, 25, "( ) Ships"},
    {16, 24, "Food Stores"},
    {17, 25, "( ) Supplied"},
    {18, 25, "( ) Depleted"},
    {11, 42, "Conditions"},
    {12, 43, "( ) Normal"},
    {13, 43, "( ) Force March"},
    {16, 42, "Strategy"},
    {17, 43, "( ) Normal"},
    {18, 43, "( ) Evasive"},
}};

constexpr int kOptionButtonRow = 21;
// The highlight of 12 cells from column 27 covers pixels 208 to 303, inside the button's box of
// 200 to 312.
constexpr Cell kContinueOptions{21, 27};
constexpr Cell kCancelOptions{21, 43};

// Columns 26 and 44 are the blanks between the brackets of the option texts. The ends name
// themselves, so the focus does not wrap around. The right column has no row 14, so Ships moves
// sideways to Force March, and the way back leads to Infantry.
constexpr std::array<FocusMove, 11> kOptionFocusMoves = {{
    {{12, 26}, {12, 26}, {13, 26}, {12, 44}},  // Cavalry
    {{13, 26}, {12, 26}, {14, 26}, {13, 44}},  // Infantry
    {{14, 26}, {13, 26}, {17, 26}, {13, 44}},  // Ships
    {{17, 26}, {14, 26}, {18, 26}, {17, 44}},  // Supplied
    {{18, 26}, {17, 26}, {21, 27}, {18, 44}},  // Depleted
    {{12, 44}, {12, 44}, {13, 44}, {12, 26}},  // Normal conditions
    {{13, 44}, {12, 44}, {17, 44}, {13, 26}},  // Force March
    {{17, 44}, {13, 44}, {18, 44}, {17, 26}},  // Normal strategy
    {{18, 44}, {17, 44}, {21, 43}, {18, 26}},  // Evasive
    {{21, 27}, {18, 26}, {21, 27}, {21, 43}},  // Continue
    {{21, 43}, {18, 44}, {21, 43}, {21, 27}},  // Cancel Model
}};

// The pixel boxes repeat those that ModelOptionsDialog draws for its buttons; moving a button
// means changing both.
constexpr std::array<ClickTarget, 7> kOptionClicks = {{
    {12, 13, 25, 27, 0, 0, 0, 0, {0, 26}},
    {17, 18, 25, 27, 0, 0, 0, 0, {0, 26}},
    {12, 13, 43, 45, 0, 0, 0, 0, {0, 44}},
    {17, 18, 43, 45, 0, 0, 0, 0, {0, 44}},
    {14, 14, 25, 27, 0, 0, 0, 0, {14, 26}},
    {20, 22, 0, 0, 200, 312, 319, 336, kContinueOptions},
    {20, 22, 0, 0, 328, 440, 319, 336, kCancelOptions},
}};

// ---- StopRulesDialog ----

constexpr std::array<TextAt, 7> kStopTexts = {{
    {9, 29, "Army/Navy Movement Model"},
    {11, 33, "Start Hex: "},
    {13, 32, "Stop Movement At:"},
    {14, 21, "Fortifications        Armies"},
    {15, 22, "( ) Free People       ( ) Free People"},
    {16, 22, "( ) Dark Servant      ( ) Dark Servant"},
    {17, 22, "( ) Neutral           ( ) Neutral"},
}};

constexpr int kStopButtonRow = 20;
// These two columns are the blanks between the brackets in rows 15 to 17 of the texts; the clicks
// accept the brackets as well.
constexpr int kFortColumn = 23;
constexpr int kArmyColumn = 45;
constexpr Cell kContinueStops{20, 23};
constexpr Cell kCancelStops{20, 46};

constexpr std::array<FocusMove, 8> kStopFocusMoves = {{
    {{15, 23}, {15, 23}, {16, 23}, {15, 45}},
    {{16, 23}, {15, 23}, {17, 23}, {16, 45}},
    {{17, 23}, {16, 23}, {20, 23}, {17, 45}},
    {{15, 45}, {15, 45}, {16, 45}, {15, 23}},
    {{16, 45}, {15, 45}, {17, 45}, {16, 23}},
    {{17, 45}, {16, 45}, {20, 46}, {17, 23}},
    {{20, 23}, {17, 23}, {20, 23}, {20, 46}},
    {{20, 46}, {17, 45}, {20, 46}, {20, 23}},
}};

constexpr std::array<ClickTarget, 4> kStopClicks = {{
    {15, 17, 22, 24, 0, 0, 0, 0, {0, kFortColumn}},
    {15, 17, 44, 46, 0, 0, 0, 0, {0, kArmyColumn}},
    {19, 21, 0, 0, 168, 280, 303, 320, kContinueStops},
    {19, 21, 0, 0, 352, 464, 303, 320, kCancelStops},
}};

}  // namespace

std::optional<MovementChoice> MovementMenu(RunContext& s, bool displayLast) {
    std::vector<std::string> items = {"Army/Navy Model", "Hex Distance"};
    if (displayLast) items.emplace_back("Display Last");
    const int choice = PopupMenu(s, 24, 40, 2, items, "");
    if (choice < 1 || choice > static_cast<int>(items.size())) return std::nullopt;
    return static_cast<MovementChoice>(choice);
}

bool ModelOptionsDialog(RunContext& s, std::string_view startText, int& unitType, int& forceMarch, int& evasive,
                        int& depleted) {
    selectInverted(s);
    constexpr Rect kBox{176, 95, 464, 368};
    Panel panel(s, kBox);
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;
    DrawPanelDivider(s, kBox);
    for (const TextAt& t : kOptionTexts) s.screen.WriteTextAt(t.row, t.column, t.text, glyphs);
    s.screen.WriteTextAt(9, 44, startText, glyphs);

    DrawPanel(s, {200, 319, 312, 336});
    DrawPanel(s, {328, 319, 440, 336});
    s.screen.WriteTextAt(21, 29, "Continue", glyphs);
    s.screen.WriteTextAt(21, 43, "Cancel Model", glyphs);

    s.screen.WriteTextAt(12, 26, "+", glyphs);
    s.screen.WriteTextAt(17, 26, "+", glyphs);
    s.screen.WriteTextAt(12, 44, "+", glyphs);
    s.screen.WriteTextAt(17, 44, "+", glyphs);
    unitType = 0;
    depleted = 0;
    forceMarch = 0;
    evasive = 0;

    bool continued = true;
    Cell focus{12, 26};
    for (;;) {
        const DialogEvent event = awaitDialogEvent(s, focus, kOptionButtonRow);
        Command command = commandOf(event.key);
        if (event.clicked) {
            command = Command::None;
            if (const auto target = clickFocus(kOptionClicks, event.x, event.y)) {
                focus = *target;
                command = Command::Enter;
            }
        }

        if (command == Command::Escape || (command == Command::Enter && focus == kCancelOptions)) {
            continued = false;
            break;
        }
        if (command == Command::Enter && focus == kContinueOptions) break;
        if (command == Command::Enter) {
            const int r = focus.row;
            if (focus.column == 26 && r >= 12 && r <= 14) {
                if (r == 14 && forceMarch == 1) {
                    s.screen.WriteTextAt(12, 44, "+", glyphs);
                    s.screen.WriteTextAt(13, 44, " ", glyphs);
                    forceMarch = 0;
                }
                s.screen.WriteTextAt(unitType + 12, 26, " ", glyphs);
                unitType = r - 12;
                s.screen.WriteTextAt(r, 26, "+", glyphs);
            } else if (focus.column == 26) {
                s.screen.WriteTextAt(depleted + 17, 26, " ", glyphs);
                depleted = r - 17;
                s.screen.WriteTextAt(r, 26, "+", glyphs);
            } else if (r == 12 || r == 13) {
                s.screen.WriteTextAt(forceMarch + 12, 44, " ", glyphs);
                // Ships cannot force march: the mark goes to Normal instead.
                if (r == 13 && unitType == 2) focus = Cell{12, 44};
                forceMarch = focus.row - 12;
                s.screen.WriteTextAt(focus.row, 44, "+", glyphs);
            } else {
                s.screen.WriteTextAt(evasive + 17, 44, " ", glyphs);
                evasive = r - 17;
                s.screen.WriteTextAt(r, 44, "+", glyphs);
            }
            continue;
        }
        if (command == Command::Up || command == Command::Down || command == Command::Left ||
            command == Command::Right) {
            focus = moveFocus(kOptionFocusMoves, focus, command);
            continue;
        }
        s.input.RefusalTones();
    }
    panel.Close();
    return continued;
}

bool StopRulesDialog(RunContext& s, std::string_view startText, int& stopAtForts, int& stopAtArmies) {
    selectInverted(s);
    constexpr Rect kBox{152, 127, 480, 352};
    Panel panel(s, kBox);
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;
    DrawPanelDivider(s, kBox);
    for (const TextAt& t : kStopTexts) s.screen.WriteTextAt(t.row, t.column, t.text, glyphs);
    s.screen.WriteTextAt(11, 44, startText, glyphs);

    DrawPanel(s, {168, 303, 280, 320});
    DrawPanel(s, {352, 303, 464, 320});
    s.screen.WriteTextAt(20, 25, "Continue", glyphs);
    s.screen.WriteTextAt(20, 46, "Cancel Model", glyphs);

    // Rows 15, 16 and 17: Free People, Dark Servants, Neutrals.
    std::array<int, 3> forts{};
    std::array<int, 3> armies{};

    bool continued = true;
    Cell focus{15, kFortColumn};
    for (;;) {
        const DialogEvent event = awaitDialogEvent(s, focus, kStopButtonRow);
        Command command = commandOf(event.key);
        if (event.clicked) {
            command = Command::None;
            if (const auto target = clickFocus(kStopClicks, event.x, event.y)) {
                focus = *target;
                command = Command::Enter;
            }
        }

        if (command == Command::Escape || (command == Command::Enter && focus == kCancelStops)) {
            continued = false;
            break;
        }
        if (command == Command::Enter && focus == kContinueStops) {
            stopAtForts = forts[0] + 2 * forts[1] + 4 * forts[2];
            stopAtArmies = armies[0] + 2 * armies[1] + 4 * armies[2];
            break;
        }
        if (command == Command::Enter) {
            auto& flags = focus.column == kFortColumn ? forts : armies;
            int& flag = flags[focus.row - 15];
            flag = 1 - flag;
            const bool blank = s.screen.ReadTextCell(focus.row, focus.column, glyphs) == ' ';
            s.screen.WriteTextAt(focus.row, focus.column, blank ? "+" : " ", glyphs);
            continue;
        }
        if (command == Command::Up || command == Command::Down || command == Command::Left ||
            command == Command::Right) {
            focus = moveFocus(kStopFocusMoves, focus, command);
            continue;
        }
        s.input.RefusalTones();
    }
    panel.Close();
    return continued;
}

}  // namespace vh
