// The Movement menu, the model's two option dialogs, and a whole run of the
// model from the dialogs through the files to the result list.
#include "map_utility/movement_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "map_utility/map_state.h"
#include "map_utility/movement_model.h"
#include "movement_rig.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "surface/scripted_host.h"
#include "surface/surface.h"

namespace vh {
namespace {

using keys::kDown;
using keys::kEnter;
using keys::kEscape;
using keys::kLeft;
using keys::kRight;
using keys::kUp;

using testing::ExpectTitleRule;
using testing::Keys;
using testing::MovementSession;
using testing::TextInFrame;

// Quiet polls at the end of a script, so that the last frame shows what the
// dialog did with the last key before the script ran out.
std::vector<ScriptStep> Settle() { return {Idle(), Idle(), Idle()}; }

// A key that ends the wait of ShowModelResult, which first drops what was
// typed ahead.
std::vector<ScriptStep> Dismiss() {
    // The two quiet polls let ShowModelResult drop typed-ahead input and start waiting before
    // Enter arrives. An Enter at the front of the script would be dropped with that input, and the
    // wait would then run to the end of the script.
    std::vector<ScriptStep> steps = {Idle(), Idle()};
    for (const auto& s : Keys({kEnter})) steps.push_back(s);
    for (const auto& s : Settle()) steps.push_back(s);
    return steps;
}

// A left click at a pixel that a poll of keyboard then mouse always sees.
std::vector<ScriptStep> Tap(int x, int y) { return {MoveTo(x, y), Press(), Idle(), Release(), Idle()}; }
// Cells count from 1 and are 8 pixels wide and 16 high, and the click lands in the middle of one.
// Row 12, column 26 gives x = 8 * 25 + 4 = 204 and y = 16 * 11 + 8 = 184.
std::vector<ScriptStep> TapCell(int row, int column) { return Tap(8 * (column - 1) + 4, 16 * (row - 1) + 8); }

// Pixels of the cell's rows 1 to 13 that are black in the frame.
int BlackPixels(const ScriptedHost& host, int row, int column) {
    // Thirteen rows of eight pixels make 104 the highest possible count. For row 12 the loop
    // covers y = 177 to 189.
    int black = 0;
    for (int y = 16 * (row - 1) + 1; y <= 16 * (row - 1) + 13; ++y) {
        for (int x = 8 * (column - 1); x < 8 * column; ++x) black += host.LastFrameAt(x, y) == 0 ? 1 : 0;
    }
    return black;
}

// The character shown in a text cell of the last frame.
char CellInFrame(const MovementSession& t, int row, int column) { return TextInFrame(t, row, column, 1)[0]; }

// Positions count from 1, so {0, 0} and {-1, -1} are free to stand for "no focus" and "two
// focuses" in ShownFocus. The equality and the stream operator below let EXPECT_EQ compare cells
// and print them when they differ.
struct Cell {
    int row, column;
    bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& c) { return out << "(" << c.row << ", " << c.column << ")"; }

// The one focus cell shown in the last frame: a mark cell under the field
// cursor or the first cell of a highlighted button shows black where the
// panel is light cyan.
Cell ShownFocus(const ScriptedHost& host, const std::vector<Cell>& candidates) {
    // Stays {0, 0} when no candidate is dark enough. That value is in neither candidate list, so a
    // missing focus fails the caller's comparison instead of passing as some cell.
    Cell found{0, 0};
    for (const Cell& c : candidates) {
        // A focus cell need not be wholly black: with 104 pixels counted, up to 33 may belong to
        // the glyph drawn in it. The scan goes on after the first hit so that a second lit cell is
        // noticed.
        if (BlackPixels(host, c.row, c.column) > 70) {
            if (found.row != 0) return Cell{-1, -1};  // two marks at once
            found = c;
        }
    }
    return found;
}

// Column 26 holds the marks of Unit Type and Food Stores, column 44 those of Conditions and
// Strategy, each one cell right of its opening parenthesis. The last two entries are the first
// highlighted cells of the buttons; for "Continue" that is column 27, two cells before its text.
const std::vector<Cell> kOptionFocusCells = {{12, 26}, {13, 26}, {14, 26}, {17, 26}, {18, 26}, {12, 44},
                                             {13, 44}, {17, 44}, {18, 44}, {21, 27}, {21, 43}};
// The fort marks are in column 23 and the army marks in column 45. The "Cancel Model" button
// starts at column 46, so its focus cell is not directly below the army marks.
const std::vector<Cell> kStopFocusCells = {{15, 23}, {16, 23}, {17, 23}, {15, 45},
                                           {16, 45}, {17, 45}, {20, 23}, {20, 46}};

// One starting focus and where each arrow key takes it. With two columns of options, Left and
// Right both lead to the other column, so a single `side` serves for the two keys.
struct FocusCase {
    Cell from;
    std::vector<Keystroke> path;  // from the first option to `from`
    Cell up, down, side;
};

// Up on the first option of a column and Down on a button leave the focus where it is. The left
// column has one unit type more than the right has conditions, so sideways moves do not always
// undo each other: Ships (14, 26) goes to (13, 44), but (13, 44) goes back to Infantry (13, 26).
const FocusCase kOptionMoves[] = {
    {{12, 26}, {}, {12, 26}, {13, 26}, {12, 44}},
    {{13, 26}, {kDown}, {12, 26}, {14, 26}, {13, 44}},
    {{14, 26}, {kDown, kDown}, {13, 26}, {17, 26}, {13, 44}},
    {{17, 26}, {kDown, kDown, kDown}, {14, 26}, {18, 26}, {17, 44}},
    {{18, 26}, {kDown, kDown, kDown, kDown}, {17, 26}, {21, 27}, {18, 44}},
    {{21, 27}, {kDown, kDown, kDown, kDown, kDown}, {18, 26}, {21, 27}, {21, 43}},
    {{12, 44}, {kRight}, {12, 44}, {13, 44}, {12, 26}},
    {{13, 44}, {kRight, kDown}, {12, 44}, {17, 44}, {13, 26}},
    {{17, 44}, {kRight, kDown, kDown}, {13, 44}, {18, 44}, {17, 26}},
    {{18, 44}, {kRight, kDown, kDown, kDown}, {17, 44}, {21, 43}, {18, 26}},
    {{21, 43}, {kRight, kDown, kDown, kDown, kDown}, {18, 44}, {21, 43}, {21, 27}},
};

// Both columns have three boxes here, so each sideways move stays in its row and a second one
// returns to the start. From (17, 23) Down skips to the button at (20, 23).
const FocusCase kStopMoves[] = {
    {{15, 23}, {}, {15, 23}, {16, 23}, {15, 45}},
    {{16, 23}, {kDown}, {15, 23}, {17, 23}, {16, 45}},
    {{17, 23}, {kDown, kDown}, {16, 23}, {20, 23}, {17, 45}},
    {{20, 23}, {kDown, kDown, kDown}, {17, 23}, {20, 23}, {20, 46}},
    {{15, 45}, {kRight}, {15, 45}, {16, 45}, {15, 23}},
    {{16, 45}, {kRight, kDown}, {15, 45}, {17, 45}, {16, 23}},
    {{17, 45}, {kRight, kDown, kDown}, {16, 45}, {20, 46}, {17, 23}},
    {{20, 46}, {kRight, kDown, kDown, kDown}, {17, 45}, {20, 46}, {20, 23}},
};

// Runs a dialog with the keys until the script ends and returns the focus it shows.
template <typename Dialog>
Cell FocusAfter(Dialog dialog, std::vector<Keystroke> keysPressed, const std::vector<Cell>& candidates) {
    // Each call gets a session of its own, so neither the focus nor the marks of one case can
    // carry over to the next.
    MovementSession t;
    // Two quiet polls follow each key, which keeps the keys apart instead of handing them over as
    // one typed-ahead run.
    for (const Keystroke& k : keysPressed) t.host.Then(Key(k)).Then(Idle()).Then(Idle());
    t.host.Then(Settle());
    // None of the keys used here closes a dialog, so the dialog leaves by the exception the host
    // raises when the script is used up. The last frame outlives the exception and can still be
    // read.
    EXPECT_THROW(dialog(t.s), HostInputEnded);
    // An arrow key that cannot move the focus is accepted silently, unlike a refused key, which
    // sounds two tones.
    EXPECT_TRUE(t.host.Tones().empty());
    return ShownFocus(t.host, candidates);
}

void RunOptions(MapState& s) {
    // No starting values are needed, because the dialog sets its four results to 0 itself;
    // OptionsStartAtZeroAndContinueKeepsTheText checks this with variables that start at -1.
    int u, f, e, d;
    ModelOptionsDialog(s, "0101", u, f, e, d);
}

void RunStops(MapState& s) {
    int forts = 0, armies = 0;
    StopRulesDialog(s, "0101", forts, armies);
}

TEST(MovementDialogs, FocusMovesOfBothDialogs) {
    // RunOptions and RunStops give the two dialogs the same signature, so one loop can drive both
    // tables.
    struct Dialog {
        const char* name;
        void (*run)(MapState&);
        const FocusCase* cases;
        std::size_t count;
        const std::vector<Cell>* cells;
    };
    const Dialog dialogs[] = {
        {"options", RunOptions, kOptionMoves, std::size(kOptionMoves), &kOptionFocusCells},
        {"stop rules", RunStops, kStopMoves, std::size(kStopMoves), &kStopFocusCells},
    };
    for (const Dialog& dialog : dialogs) {
        for (std::size_t i = 0; i < dialog.count; ++i) {
            const FocusCase& c = dialog.cases[i];
            SCOPED_TRACE(::testing::Message() << dialog.name << " from " << c.from);
            const std::vector<Keystroke>& path = c.path;
            // The path is checked before the move is added. If the path itself went astray, the
            // four results below would be measured from the wrong cell. With 19 table rows and
            // five runs for each, the test opens 95 sessions.
            EXPECT_EQ(FocusAfter(dialog.run, path, *dialog.cells), c.from);
            const std::pair<Keystroke, Cell> moves[] = {{kUp, c.up}, {kDown, c.down}, {kLeft, c.side}, {kRight, c.side}};
            for (const auto& [key, expected] : moves) {
                std::vector<Keystroke> keysPressed = path;
                keysPressed.push_back(key);
                EXPECT_EQ(FocusAfter(dialog.run, keysPressed, *dialog.cells), expected) << "key scan " << int(key.scan);
            }
        }
    }
}

// The results start at -1 because 0 is a real answer (Cavalry, Normal, Supplied); a result the
// dialog failed to write would still show -1.
struct OptionsRun {
    std::string text = "1520";
    bool continued = false;
    int unitType = -1, forceMarch = -1, evasive = -1, depleted = -1;
};

// The steps are expected to close the dialog. If they do not, the quiet polls run out and
// HostInputEnded escapes, which fails the test instead of hanging it.
OptionsRun RunOptionsWith(MovementSession& t, const std::vector<ScriptStep>& steps) {
    t.host.Then(steps).Then(Settle());
    OptionsRun r;
    r.continued = ModelOptionsDialog(t.s, r.text, r.unitType, r.forceMarch, r.evasive, r.depleted);
    return r;
}

// The pixel inside the "Continue" and "Cancel Model" buttons.
constexpr int kContinueX = 250, kCancelX = 400, kOptionButtonY = 327;

// A text of a dialog as the frame shows it; `padded` texts stand on the
// panel's fill, so the cells either side of them read as blanks.
struct ShownText {
    // "Cancel Model" is the text that cannot be padded. It starts at column 43, and the cell
    // before it covers x = 328 to 335, where the button's left frame line at x = 328 is drawn, so
    // that cell does not read as a blank.
    int row, column;
    std::string text;
    bool padded = true;
};

void ExpectTexts(const MovementSession& t, const std::vector<ShownText>& texts) {
    for (const ShownText& x : texts) {
        const int n = static_cast<int>(x.text.size());
        if (x.padded) {
            // Reading one cell more on each side also catches a text that is too long or shifted,
            // which a read of exactly n cells could miss.
            EXPECT_EQ(TextInFrame(t, x.row, x.column - 1, n + 2), " " + x.text + " ") << x.row << ", " << x.column;
        } else {
            EXPECT_EQ(TextInFrame(t, x.row, x.column, n), x.text) << x.row << ", " << x.column;
        }
    }
}

// The dialogs as they open, read from the frame while they wait: the focus
// is moved once to the button whose text is not read, so that no mark or
// highlight lies over a text being read.
TEST(MovementDialogs, LayoutOfBothDialogs) {
    // The marks are part of the texts, so this table also fixes the opening choices: Cavalry,
    // Supplied, Normal and Normal.
    const std::vector<ShownText> optionTexts = {
        {7, 29, "Army/Navy Movement Model"},
        {9, 33, "Start Hex: 0101"},
        {11, 24, "Unit Type"},
        {12, 25, "(+) Cavalry"},
        {13, 25, "( ) Infantry"},
        {14, 25, "( ) Ships"},
        {16, 24, "Food Stores"},
        {17, 25, "(+) Supplied"},
        {18, 25, "( ) Depleted"},
        {11, 42, "Conditions"},
        {12, 43, "(+) Normal"},
        {13, 43, "( ) Force March"},
        {16, 42, "Strategy"},
        {17, 43, "(+) Normal"},
        {18, 43, "( ) Evasive"},
        {21, 29, "Continue"},
    };
    // The two columns of boxes are read as one string per row, which also checks the gap between
    // them. The opening parenthesis of the army box stands 22 cells after that of the fort box, at
    // column 44.
    const std::vector<ShownText> stopTexts = {
        {9, 29, "Army/Navy Movement Model"},
        {11, 33, "Start Hex: 0101"},
        {13, 32, "Stop Movement At:"},
        {14, 21, "Fortifications        Armies"},
        {15, 22, "( ) Free People       ( ) Free People"},
        {16, 22, "( ) Dark Servant      ( ) Dark Servant"},
        {17, 22, "( ) Neutral           ( ) Neutral"},
        {20, 25, "Continue"},
    };
    // `toCancel` are the keys that take the focus from the first option to "Cancel Model". `texts`
    // are read with the focus there, and `cancel` is read in a second session that leaves the
    // focus on the first option.
    struct Dialog {
        const char* name;
        void (*run)(MapState&);
        std::vector<ScriptStep> toCancel;
        const std::vector<Cell>* focusCells;
        std::vector<ShownText> texts;
        int x1, x2, ruleY;
        std::vector<std::array<int, 4>> buttons;  // DrawPanel x1, x2, y1, y2
        ShownText cancel;
    };
    const Dialog dialogs[] = {
        {"options", RunOptions, Keys({kRight, kDown, kDown, kDown, kDown}), &kOptionFocusCells, optionTexts, 176, 464, 113,
         {{200, 312, 319, 336}, {328, 440, 319, 336}}, {21, 43, "Cancel Model", false}},
        {"stop rules", RunStops, Keys({kRight, kDown, kDown, kDown}), &kStopFocusCells, stopTexts, 152, 480, 145,
         {{168, 280, 303, 320}, {352, 464, 303, 320}}, {20, 46, "Cancel Model", false}},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        {
            MovementSession t;
            t.host.Then(d.toCancel).Then(Settle());
            EXPECT_THROW(d.run(t.s), HostInputEnded);
            // This has to hold before the texts are read: with the focus elsewhere, a black mark
            // or highlight would cover one of them and the text checks would fail for a misleading
            // reason.
            ASSERT_EQ(ShownFocus(t.host, *d.focusCells),
                      (Cell{d.cancel.row, d.cancel.column}));
            ExpectTexts(t, d.texts);
            ExpectTitleRule(t, d.x1, d.x2, d.ruleY);
            for (const auto& [x1, x2, y1, y2] : d.buttons) {
                // The button's outer frame, with the dialog's fill just outside it.
                EXPECT_EQ(t.host.LastFrameAt(x1, (y1 + y2) / 2), 0) << x1;
                // The frame reaches three pixels above y1. For the button with y1 = 319, the right
                // edge is still black at y = 316.
                EXPECT_EQ(t.host.LastFrameAt(x2, y1 - 3), 0) << x2;
                EXPECT_EQ(t.host.LastFrameAt(x1 - 1, (y1 + y2) / 2), 11) << x1;
                EXPECT_EQ(t.host.LastFrameAt(x2 + 1, (y1 + y2) / 2), 11) << x2;
                // One pixel above the frame the fill is back: for y1 = 319 this probes y = 315,
                // eight pixels in from the left edge.
                EXPECT_EQ(t.host.LastFrameAt(x1 + 8, y1 - 4), 11) << x1;
            }
        }
        MovementSession t;
        t.host.Then(Settle());
        EXPECT_THROW(d.run(t.s), HostInputEnded);
        ExpectTexts(t, {d.cancel});
    }
}

TEST(MovementDialogs, ButtonHighlightCoversTwelveCells) {
    struct Case { const char* what; void (*run)(MapState&); std::vector<ScriptStep> keys; Cell focus; };
    const Case cases[] = {
        {"Continue", RunOptions, Keys({kDown, kDown, kDown, kDown, kDown}), {21, 27}},
        {"Cancel Model", RunOptions, Keys({kRight, kDown, kDown, kDown, kDown}), {21, 43}},
        {"stop rules Continue", RunStops, Keys({kDown, kDown, kDown}), {20, 23}},
        {"stop rules Cancel Model", RunStops, Keys({kRight, kDown, kDown, kDown}), {20, 46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        t.host.Then(c.keys).Then(Settle());
        EXPECT_THROW(c.run(t.s), HostInputEnded);
        // The top and bottom pixel rows of a highlighted cell are black (the
        // glyphs leave them empty); beside the highlight they hold no more
        // than the button's frame lines.
        const auto edgeBlack = [&](int column) {
            // Counts two rows of eight pixels, so 16 means both edge rows are black across the
            // full cell. For row 21 the rows are y = 320 and y = 335.
            int black = 0;
            for (int y : {16 * (c.focus.row - 1), 16 * c.focus.row - 1}) {
                for (int x = 8 * (column - 1); x < 8 * column; ++x) black += t.host.LastFrameAt(x, y) == 0 ? 1 : 0;
            }
            return black;
        };
        // The cells just before and just after the twelve are tested as well, so a highlight that
        // is too wide or shifted fails. For "Continue" the highlight is columns 27 to 38, and
        // columns 26 and 39 must stay light.
        EXPECT_LT(edgeBlack(c.focus.column - 1), 8);
        for (int k = 0; k < 12; ++k) EXPECT_EQ(edgeBlack(c.focus.column + k), 16) << k;
        EXPECT_LT(edgeBlack(c.focus.column + 12), 8);
    }
}

TEST(MovementDialogs, OptionsStartAtZeroAndContinueKeepsTheText) {
    MovementSession t;
    // A copy, not a view: the dialog draws on this same screen, and the comparison at the end
    // needs the pixels as they were before it opened.
    const std::vector<std::uint8_t> before(t.s.screen.Pixels().begin(), t.s.screen.Pixels().end());
    const OptionsRun r = RunOptionsWith(t, Tap(kContinueX, kOptionButtonY));
    EXPECT_TRUE(r.continued);
    EXPECT_EQ(r.unitType, 0);
    EXPECT_EQ(r.forceMarch, 0);
    EXPECT_EQ(r.evasive, 0);
    EXPECT_EQ(r.depleted, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.s.screen.Pixels().begin())) << "screen restored";
}

TEST(MovementDialogs, OptionsSelectedByKeysAndClicks) {
    MovementSession t;
    // From Cavalry, Down reaches Infantry; three more pass Ships and Supplied to Depleted; Right
    // then crosses to Evasive in the same row.
    std::vector<ScriptStep> steps = Keys({kDown, kEnter, kDown, kDown, kDown, kEnter, kRight, kEnter});  // Infantry, Depleted, Evasive
    for (const auto& s : TapCell(13, 44)) steps.push_back(s);  // Force March by its mark column
    // From the clicked Force March, Left goes to Infantry and four Downs pass Ships, Supplied and
    // Depleted to Continue. From Evasive, the last option reached by key, the same keys also end
    // on Continue, since Down stays put on a button.
    for (const auto& s : Keys({kLeft, kDown, kDown, kDown, kDown, kEnter})) steps.push_back(s);  // Continue by key
    const OptionsRun r = RunOptionsWith(t, steps);
    EXPECT_TRUE(r.continued);
    EXPECT_EQ(r.unitType, 1);
    EXPECT_EQ(r.depleted, 1);
    EXPECT_EQ(r.evasive, 1);
    EXPECT_EQ(r.forceMarch, 1);
    EXPECT_TRUE(t.host.Tones().empty());
}

TEST(MovementDialogs, OptionClickTargets) {
    // A click counts on the mark and on both parentheses, which are columns 25 to 27 on the left
    // and 43 to 45 on the right. Each case starts afresh, so the results not clicked must stay 0,
    // and a click on an option already marked changes nothing.
    struct Case { const char* what; int row, column; int unitType, depleted, forceMarch, evasive; };
    const Case cases[] = {
        {"ships by the left parenthesis", 14, 25, 2, 0, 0, 0},
        {"ships by the right parenthesis", 14, 27, 2, 0, 0, 0},
        {"infantry", 13, 26, 1, 0, 0, 0},
        {"depleted", 18, 25, 0, 1, 0, 0},
        {"force march", 13, 45, 0, 0, 1, 0},
        {"evasive", 18, 43, 0, 0, 0, 1},
        {"normal strategy", 17, 44, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        std::vector<ScriptStep> steps = TapCell(c.row, c.column);
        for (const auto& s : Tap(kContinueX, kOptionButtonY)) steps.push_back(s);
        const OptionsRun r = RunOptionsWith(t, steps);
        EXPECT_TRUE(r.continued);
        EXPECT_EQ(r.unitType, c.unitType);
        EXPECT_EQ(r.depleted, c.depleted);
        EXPECT_EQ(r.forceMarch, c.forceMarch);
        EXPECT_EQ(r.evasive, c.evasive);
        EXPECT_TRUE(t.host.Tones().empty());
    }
}

TEST(MovementDialogs, OptionsCancelled) {
    // What the four results hold after a cancel is not checked here; the return value alone tells
    // the caller to stop.
    struct Case { const char* what; std::vector<ScriptStep> steps; };
    const Case cases[] = {
        {"Escape on an option", Keys({kDown, kDown, kEscape})},
        {"Escape on Continue", Keys({kDown, kDown, kDown, kDown, kDown, kEscape})},
        {"Cancel Model by key", Keys({kRight, kDown, kDown, kDown, kDown, kEnter})},
        {"Cancel Model by click", Tap(kCancelX, kOptionButtonY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        const OptionsRun r = RunOptionsWith(t, c.steps);
        EXPECT_FALSE(r.continued);
    }
}

TEST(MovementDialogs, OptionsRefuseOtherKeysAndStrayClicks) {
    const std::vector<ToneEvent> twoTones = {{1000, 0.5}, {800, 0.5}};
    struct Case { const char* what; std::vector<ScriptStep> steps; };
    // Each case must sound exactly one pair of tones. The right button click is followed by an
    // 'x', which is refused on its own, so one pair in total means the click itself was ignored
    // silently. The click at y = 317 lies within the drawn frame, which starts at 316, yet does
    // not count as a hit on the button.
    const Case cases[] = {
        {"a letter", Keys({keys::Char('x')})},
        {"a function key", Keys({keys::F(1)})},
        {"the label of an option", TapCell(12, 30)},
        {"the title", TapCell(7, 35)},
        {"above the button's pixels", Tap(kContinueX, 317)},
        {"between the buttons", Tap(320, kOptionButtonY)},
        {"the right button", {MoveTo(kContinueX, kOptionButtonY), Press(Button::Right), Idle(), Release(Button::Right), Idle(), Key('x'), Idle()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        t.host.Then(c.steps).Then(Settle());
        EXPECT_THROW(RunOptions(t.s), HostInputEnded);
        EXPECT_EQ(t.host.Tones(), twoTones);
        EXPECT_EQ(ShownFocus(t.host, kOptionFocusCells), (Cell{12, 26})) << "the focus stays";
    }
}

TEST(MovementDialogs, ShipsRefuseForceMarchBothWays) {
    // Force March first, then Ships: the mark goes back to Normal.
    {
        MovementSession t;
        t.host.Then(Keys({kRight, kDown, kEnter, kLeft, kDown, kEnter})).Then(Settle());
        OptionsRun r;
        // The dialog writes its results while it is still open, so they can be read after the
        // exception. This differs from the stop rules dialog, which leaves its results alone until
        // Continue.
        EXPECT_THROW(ModelOptionsDialog(t.s, r.text, r.unitType, r.forceMarch, r.evasive, r.depleted),
                     HostInputEnded);
        EXPECT_EQ(r.unitType, 2);
        EXPECT_EQ(r.forceMarch, 0);
        EXPECT_EQ(CellInFrame(t, 12, 44), '+');
        EXPECT_EQ(CellInFrame(t, 13, 44), ' ');
        EXPECT_EQ(CellInFrame(t, 12, 26), ' ');
    }
    // Ships first, then Force March: Normal is marked and takes the focus.
    {
        MovementSession t;
        t.host.Then(Keys({kDown, kDown, kEnter, kRight, kEnter})).Then(Settle());
        OptionsRun r;
        EXPECT_THROW(ModelOptionsDialog(t.s, r.text, r.unitType, r.forceMarch, r.evasive, r.depleted),
                     HostInputEnded);
        EXPECT_EQ(r.unitType, 2);
        EXPECT_EQ(r.forceMarch, 0);
        // Right from Ships leads to Force March at (13, 44), where Enter is pressed. A focus at
        // (12, 44) therefore shows that the dialog moved it up to Normal along with the mark.
        EXPECT_EQ(ShownFocus(t.host, kOptionFocusCells), (Cell{12, 44}));
        EXPECT_EQ(CellInFrame(t, 13, 44), ' ');
        EXPECT_EQ(CellInFrame(t, 14, 26), '+');
        EXPECT_TRUE(t.host.Tones().empty());
    }
}

// A set of alliances lies between 0 and 7, so 77 and 88 cannot come from the boxes. Finding them
// afterwards proves the dialog wrote nothing, and two different values would show a mix-up of
// forts and armies.
struct StopsRun {
    std::string text = "0707";
    bool continued = false;
    int forts = 77, armies = 88;
};

StopsRun RunStopsWith(MovementSession& t, const std::vector<ScriptStep>& steps) {
    t.host.Then(steps).Then(Settle());
    StopsRun r;
    r.continued = StopRulesDialog(t.s, r.text, r.forts, r.armies);
    return r;
}

constexpr int kStopContinueX = 220, kStopCancelX = 400, kStopButtonY = 311;

TEST(MovementDialogs, StopBoxesGiveTheAllianceBits) {
    MovementSession t;
    const std::vector<std::uint8_t> before(t.s.screen.Pixels().begin(), t.s.screen.Pixels().end());
    // Free People and Neutral forts, Dark Servant armies.
    std::vector<ScriptStep> steps = Keys({kEnter, kDown, kDown, kEnter, kRight, kUp, kEnter});
    for (const auto& s : Tap(kStopContinueX, kStopButtonY)) steps.push_back(s);
    const StopsRun r = RunStopsWith(t, steps);
    EXPECT_TRUE(r.continued);
    // Free People is 1, Dark Servant 2 and Neutral 4, so the two fort boxes add up to 1 + 4 = 5.
    // Right and Up from the neutral fort lead to the Dark Servant army, which gives 2.
    EXPECT_EQ(r.forts, 5);
    EXPECT_EQ(r.armies, 2);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.s.screen.Pixels().begin())) << "screen restored";
}

TEST(MovementDialogs, StopBoxesByClickAndFlippedBack) {
    // The taps run in order within one dialog. Each click on a box flips it, so two clicks on
    // different cells of the same box, columns 24 and 23, leave it clear.
    struct Case { const char* what; std::vector<std::vector<ScriptStep>> taps; int forts, armies; };
    const Case cases[] = {
        {"nothing set", {}, 0, 0},
        {"neutral army", {TapCell(17, 46)}, 0, 4},
        {"dark fort by its label-side column", {TapCell(16, 22)}, 2, 0},
        {"free fort set and cleared", {TapCell(15, 24), TapCell(15, 23)}, 0, 0},
        {"all armies", {TapCell(15, 44), TapCell(16, 45), TapCell(17, 46)}, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        std::vector<ScriptStep> steps;
        for (const auto& tap : c.taps) steps.insert(steps.end(), tap.begin(), tap.end());
        for (const auto& s : Tap(kStopContinueX, kStopButtonY)) steps.push_back(s);
        const StopsRun r = RunStopsWith(t, steps);
        EXPECT_TRUE(r.continued);
        EXPECT_EQ(r.forts, c.forts);
        EXPECT_EQ(r.armies, c.armies);
        EXPECT_TRUE(t.host.Tones().empty());
    }
}

TEST(MovementDialogs, StopMarksFollowTheFlags) {
    MovementSession t;
    // Sets the Free People fort, then sets and clears the Free People army. The last Down moves
    // the focus to (16, 45), away from the three cells read below, so their characters are read on
    // the plain panel.
    t.host.Then(Keys({kEnter, kRight, kEnter, kEnter, kDown})).Then(Settle());
    EXPECT_THROW(RunStops(t.s), HostInputEnded);
    EXPECT_EQ(CellInFrame(t, 15, 23), '+');
    EXPECT_EQ(CellInFrame(t, 15, 45), ' ');
    EXPECT_EQ(CellInFrame(t, 17, 23), ' ');
}

TEST(MovementDialogs, StopRulesCancelledLeaveTheSets) {
    // The first two cases set a box before cancelling, so they would fail if the dialog passed its
    // flags on while still open.
    struct Case { const char* what; std::vector<ScriptStep> steps; };
    const Case cases[] = {
        {"Escape after setting a box", Keys({kEnter, kEscape})},
        {"Cancel Model by key", Keys({kEnter, kRight, kDown, kDown, kDown, kEnter})},
        {"Cancel Model by click", Tap(kStopCancelX, kStopButtonY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        const StopsRun r = RunStopsWith(t, c.steps);
        EXPECT_FALSE(r.continued);
        EXPECT_EQ(r.forts, 77);
        EXPECT_EQ(r.armies, 88);
    }
}

TEST(MovementDialogs, StopRulesRefuseStrayClicks) {
    const std::vector<ToneEvent> twoTones = {{1000, 0.5}, {800, 0.5}};
    // In turn: the label of a box, the heading above the forts, a point on the Continue button's
    // frame line just above its clickable part, and a '+' typed as a letter.
    for (const auto& steps : {TapCell(15, 30), TapCell(14, 23), Tap(kStopContinueX, 300), Keys({keys::Char('+')})}) {
        MovementSession t;
        t.host.Then(steps).Then(Settle());
        EXPECT_THROW(RunStops(t.s), HostInputEnded);
        EXPECT_EQ(t.host.Tones(), twoTones);
    }
}

TEST(MovementDialogs, MovementMenuOffersDisplayLastOnlyWithAResult) {
    // Up from the first item wraps to the last one.
    for (const auto& [displayLast, last] : {std::pair{false, MovementChoice::HexDistance},
                                             std::pair{true, MovementChoice::DisplayLast}}) {
        MovementSession t;
        t.host.Then(Keys({kUp, kEnter})).Then(Settle());
        EXPECT_EQ(MovementMenu(t.s, displayLast), last) << displayLast;
    }
    MovementSession t;
    t.host.Then(Keys({kEscape})).Then(Settle());
    EXPECT_EQ(MovementMenu(t.s, true), std::nullopt);
}

// ---- A whole run of the model ----

// A corridor of plains along row 20, columns 20 to 27, in an open sea; a Dark
// Servants army in column 22 and a bridge into column 24 over a major river.
void WriteCorridor(const testing::GameDir& dir) {
    std::vector<std::uint8_t> map, game;
    for (int k = 1; k <= kHexCount; ++k) {
        const int c = RecordColumn(k), r = RecordRow(k);
        MapRecord m;
        HexRecord h;
        if (r == 20 && c >= 20 && c <= 27) m.Terrain = kPlains;
        if (r == 20 && c == 23) m.MajorRivers = SideBit(Direction::E);
        if (r == 20 && c == 24) h.Bridges = SideBit(Direction::W);
        if (r == 20 && c == 22) h.DarkArmy = 1;
        const auto mb = EncodeMapRecord(m);
        const auto hb = EncodeHexRecord(h);
        map.insert(map.end(), mb.begin(), mb.end());
        game.insert(game.end(), hb.begin(), hb.end());
    }
    dir.Write("Map.Dat", map);
    dir.Write("2950.000", game);
}

std::vector<int> Columns(const MapState& s) {
    std::vector<int> columns;
    if (!s.ModelResult) return columns;
    for (int hex : s.ModelResult->Hexes) {
        if (hex != 0) columns.push_back(HexNumberColumn(hex));
    }
    return columns;
}

// Leaves the focus on Infantry at (13, 26), so Right and Enter straight after it mark Force March
// at (13, 44).
const std::vector<ScriptStep> kChooseInfantry = Keys({kDown, kEnter});

TEST(MovementModelRun, IconsOnAsksTheStopRulesAndReadsTheGameFile) {
    struct Case { const char* what; std::vector<ScriptStep> stopSteps; std::vector<int> columns; };
    const Case cases[] = {
        // 12 points: 3 + 3 + 3, then 3 + 1 across the bridge would need 13.
        {"no stop rules", Tap(kStopContinueX, kStopButtonY), {20, 21, 22, 23}},
        {"stop at Dark Servant armies", [] {
             auto steps = Keys({kRight, kDown, kEnter});
             for (const auto& s : Tap(kStopContinueX, kStopButtonY)) steps.push_back(s);
             return steps;
         }(), {20, 21, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        WriteCorridor(t.dir);
        t.s.ShowIcons = true;
        t.host.Then(kChooseInfantry).Then(Tap(kContinueX, kOptionButtonY)).Then(c.stopSteps).Then(Dismiss());
        EXPECT_NO_THROW(RunMovementModel(t.s, 20, 20));
        EXPECT_LE(t.host.StepsLeft(), Settle().size()) << "every step but the quiet ones was used";
        EXPECT_EQ(Columns(t.s), c.columns);
        ASSERT_TRUE(t.s.ModelResult);
        EXPECT_EQ(t.s.ModelResult->Hexes[0], 2020);
    }
}

TEST(MovementModelRun, ForceMarchReachesAcrossTheBridgeAndMatchesTheComputation) {
    MovementSession t;
    WriteCorridor(t.dir);
    t.s.ShowIcons = true;
    // Infantry, force march (14 points): 3 + 3 + 3 + 4 across the bridge.
    t.host.Then(kChooseInfantry).Then(Keys({kRight, kEnter})).Then(Tap(kContinueX, kOptionButtonY));
    t.host.Then(Tap(kStopContinueX, kStopButtonY)).Then(Dismiss());
    EXPECT_NO_THROW(RunMovementModel(t.s, 20, 20));
    EXPECT_EQ(Columns(t.s), (std::vector<int>{20, 21, 22, 23, 24}));

    // The same records in memory give the same list, entry for entry.
    std::vector<MapRecord> map;
    std::vector<HexRecord> hexes;
    const auto mapBytes = t.dir.Bytes("Map.Dat");
    const auto gameBytes = t.dir.Bytes("2950.000");
    for (int k = 0; k < kHexCount; ++k) {
        map.push_back(DecodeMapRecord(std::span<const std::uint8_t, kMapRecordSize>(mapBytes.data() + k * kMapRecordSize, kMapRecordSize)));
        hexes.push_back(DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(gameBytes.data() + k * kHexRecordSize, kHexRecordSize)));
    }
    MovementOptions o;
    o.UnitType = kInfantry;
    o.ForceMarch = 1;
    const auto expected = ComputeMovement(MovementWorld{map, hexes, 1}, o, 20, 20);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(t.s.ModelResult);
    EXPECT_EQ(t.s.ModelResult->Hexes, expected->Hexes);
    EXPECT_EQ(t.s.ModelResult->RemainingPoints, expected->RemainingPoints);
}

TEST(MovementModelRun, IconsOffNeverAsksTheStopRulesAndIgnoresTheGameFile) {
    MovementSession t;
    WriteCorridor(t.dir);
    t.s.ShowIcons = false;
    // Force march infantry: without the bridge the river ends the corridor.
    t.host.Then(kChooseInfantry).Then(Keys({kRight, kEnter})).Then(Tap(kContinueX, kOptionButtonY)).Then(Dismiss());
    EXPECT_NO_THROW(RunMovementModel(t.s, 20, 20));
    EXPECT_LE(t.host.StepsLeft(), Settle().size()) << "every step but the quiet ones was used";
    EXPECT_EQ(Columns(t.s), (std::vector<int>{20, 21, 22, 23}));
}

TEST(MovementModelRun, RunsThatEndEarlyKeepThePreviousResult) {
    struct Case { const char* what; int icons, column, row; std::vector<ScriptStep> steps; };
    const Case cases[] = {
        {"no hex", 1, 0, 0, {}},
        {"options cancelled", 1, 20, 20, Keys({kEscape})},
        {"stop rules cancelled", 1, 20, 20, [] {
             auto steps = Tap(kContinueX, kOptionButtonY);
             for (const auto& s : Keys({kEscape})) steps.push_back(s);
             return steps;
         }()},
        {"infantry on open sea", 0, 5, 5, [] {
             auto steps = Keys({kDown, kEnter});
             for (const auto& s : Tap(kContinueX, kOptionButtonY)) steps.push_back(s);
             return steps;
         }()},
        {"ships on inland plains", 0, 21, 20, [] {
             auto steps = Keys({kDown, kDown, kEnter});
             for (const auto& s : Tap(kContinueX, kOptionButtonY)) steps.push_back(s);
             return steps;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        WriteCorridor(t.dir);
        t.s.ShowIcons = c.icons != 0;
        t.s.ModelResult = MovementResult{.Hexes = {1010, 0, 1110}, .RemainingPoints = {}};
        t.host.Then(c.steps).Then(Settle());
        EXPECT_NO_THROW(RunMovementModel(t.s, c.column, c.row)) << "no result is shown";
        ASSERT_TRUE(t.s.ModelResult);
        EXPECT_EQ(t.s.ModelResult->Hexes, (std::vector<int>{1010, 0, 1110}));
    }
}

// A pixel inside the hex at window column and row, the window's top row being `topRow`.
std::pair<int, int> InsideHex(int windowColumn, int windowRow, int topRow) {
    const Point corner = MapWindow(1, topRow).TopCorner({windowColumn, topRow + windowRow - 1});
    return {corner.x, corner.y + 20};
}

TEST(MovementModelRun, ShowModelResultMarksTheListedHexesUntilAKey) {
    MovementSession t;
    t.s.Window = MapWindow(1, 1);
    t.s.ModelResult = MovementResult{.Hexes = {202, 0, 303}, .RemainingPoints = {}};
    const std::vector<std::uint8_t> before(t.s.screen.Pixels().begin(), t.s.screen.Pixels().end());
    t.host.Then(Dismiss());
    EXPECT_NO_THROW(ShowModelResult(t.s));
    const auto frameDiffers = [&](std::pair<int, int> p) {
        return t.host.LastFrameAt(p.first, p.second) != before[static_cast<std::size_t>(p.second) * kScreenWidth + p.first];
    };
    EXPECT_TRUE(frameDiffers(InsideHex(2, 2, 1))) << "0202 marked while waiting";
    EXPECT_TRUE(frameDiffers(InsideHex(3, 3, 1))) << "0303 marked while waiting";
    EXPECT_FALSE(frameDiffers(InsideHex(4, 4, 1))) << "a hex not listed is not marked";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.s.screen.Pixels().begin())) << "marks removed";

    // After a scroll the same list marks the hexes where they now are.
    t.s.Window = MapWindow(2, 1);
    t.host.Then(Dismiss());
    EXPECT_NO_THROW(ShowModelResult(t.s));
    EXPECT_TRUE(frameDiffers(InsideHex(1, 2, 1)));
    EXPECT_FALSE(frameDiffers(InsideHex(2, 2, 1)));
}

TEST(MovementModelRun, ARunShowsItsResultOnTheWindow) {
    MovementSession t;
    WriteCorridor(t.dir);
    t.s.Window = MapWindow(15, 15);
    const std::vector<std::uint8_t> before(t.s.screen.Pixels().begin(), t.s.screen.Pixels().end());
    t.host.Then(kChooseInfantry).Then(Tap(kContinueX, kOptionButtonY)).Then(Dismiss());
    EXPECT_NO_THROW(RunMovementModel(t.s, 20, 20));
    // Column 21 row 20 is window column 7, row 6; column 25 was not reached.
    const auto at = [&](std::pair<int, int> p) { return t.host.LastFrameAt(p.first, p.second); };
    const auto was = [&](std::pair<int, int> p) { return before[static_cast<std::size_t>(p.second) * kScreenWidth + p.first]; };
    EXPECT_NE(at(InsideHex(7, 6, 15)), was(InsideHex(7, 6, 15)));
    EXPECT_EQ(at(InsideHex(11, 6, 15)), was(InsideHex(11, 6, 15)));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.s.screen.Pixels().begin()));
}

TEST(MovementModelRun, ARunReachingNothingLeavesCountZeroAndHidesDisplayLast) {
    MovementSession t;
    WriteCorridor(t.dir);
    t.s.ShowIcons = false;
    t.s.ModelResult = MovementResult{.Hexes = {1010, 0, 1110}, .RemainingPoints = {}};
    // A hills hex alone in the sea: cavalry cannot leave it.
    std::vector<std::uint8_t> map = t.dir.Bytes("Map.Dat");
    MapRecord lone;
    lone.Terrain = kHills;
    const auto bytes = EncodeMapRecord(lone);
    std::copy(bytes.begin(), bytes.end(), map.begin() + (RecordNumber(5, 5) - 1) * kMapRecordSize);
    t.dir.Write("Map.Dat", map);
    t.host.Then(Tap(kContinueX, kOptionButtonY)).Then(Dismiss());
    EXPECT_NO_THROW(RunMovementModel(t.s, 5, 5));
    ASSERT_TRUE(t.s.ModelResult);
    EXPECT_EQ(t.s.ModelResult->Hexes, std::vector<int>{505});
    EXPECT_FALSE(HasModelResult(t.s));

    t.host.Then(Keys({kUp, kEnter})).Then(Settle());
    EXPECT_EQ(MovementMenu(t.s, HasModelResult(t.s)), MovementChoice::HexDistance) << "two items only";
}

}  // namespace
}  // namespace vh
