#include "map_utility/main_loop.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "map_utility/added_keys.h"
#include "map_utility/entry_fields.h"
#include "map_utility/game_changes.h"
#include "map_utility/game_menu.h"
#include "map_utility/game_turn.h"
#include "map_utility/game_watch.h"
#include "map_utility/help_screens.h"
#include "map_utility/hex_distance.h"
#include "map_utility/hex_editor.h"
#include "map_utility/hex_menu.h"
#include "map_utility/hex_notes.h"
#include "map_utility/key_screens.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "map_utility/movement_dialogs.h"
#include "map_utility/movement_model.h"
#include "map_utility/options_menu.h"
#include "map_utility/panels.h"
#include "map_utility/route_display.h"
#include "map_utility/startup.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "surface/glyphs.h"

namespace vh {

namespace {

// Menu ids: the text column where each entry's title starts.
constexpr int kGameId = 1;
constexpr int kHexId = 8;
constexpr int kOptionsId = 14;
constexpr int kMovementId = 24;
constexpr int kHelpId = 35;
constexpr int kUpId = 65;
constexpr int kDownId = 70;
constexpr int kRightId = 75;
constexpr int kLeftId = 80;

// The pixel range follows from the id and the title's length: firstX is 8 * (id - 1), and lastX is
// 8 pixels per character further, less one. Movement has id 24 and 8 characters, giving 184 to
// 247.
struct MenuEntry {
    int id;
    std::string_view title;
    int firstX, lastX;  // the title's pixels on row 1
};
constexpr char kUpArrow[] = "\x18";
constexpr char kDownArrow[] = "\x19";
constexpr char kRightArrow[] = "\x1a";
constexpr char kLeftArrow[] = "\x1b";
// The order is that of keyboard menu mode, whose index 1..9 picks an entry here. A change in the
// number of entries also needs the limits in keyboardMenu and MenuIdFromIndex changed.
constexpr MenuEntry kMenuEntries[] = {
    {kGameId, "Game", 0, 31},
    {kHexId, "Hex", 56, 79},
    {kOptionsId, "Options", 104, 159},
    {kMovementId, "Movement", 184, 247},
    {kHelpId, "Help", 272, 303},
    {kUpId, kUpArrow, 512, 519},
    {kDownId, kDownArrow, 552, 559},
    {kRightId, kRightArrow, 592, 599},
    {kLeftId, kLeftArrow, 632, 639},
};

// "Game   Hex   Options   Movement   Help", 26 blanks, the up arrow, then
// four blanks before each of the other three arrows: 80 characters.
std::string menuBarText() {
    // The spacing has to put each title in the column its id names, since highlighting writes over
    // the bar in place. The titles take 38 characters and the blanks 26, so the up arrow lands in
    // column 65, which is kUpId.
    std::string bar = "Game   Hex   Options   Movement   Help";
    bar += std::string(26, ' ');
    bar += kUpArrow;
    for (const char* arrow : {kDownArrow, kRightArrow, kLeftArrow}) {
        bar += "    ";
        bar += arrow;
    }
    return bar;
}

// Function-key codes of ReadKeyCode and the cursor keys.
constexpr int kF1 = 1, kF2 = 2, kF3 = 3, kF4 = 4, kF5 = 5, kF6 = 6, kF7 = 7, kF8 = 8, kF9 = 9, kF10 = 10, kF12 = 12;
constexpr int kKeyUp = keys::kUp.scan, kKeyLeft = keys::kLeft.scan, kKeyRight = keys::kRight.scan,
              kKeyDown = keys::kDown.scan;

void showLastModel(MapState& s) {
    if (HasModelResult(s)) ShowModelResult(s);
}
void exitProgram(MapState& s) { ExitProgram(s); }

// What a key does in the loop: a function key runs its action at once; a
// cursor key stands for the scroll arrow of its menu-bar entry.
struct KeyAction {
    int code;
    void (*run)(MapState&);  // none for a key standing for an entry
    int menuId;
};
constexpr KeyAction kKeyActions[] = {
    {kF1, [](MapState& s) { ShowTitleBox(s, s.Game); }, 0},
    {kF2, [](MapState& s) { ShowTerrainKey(s); }, 0},
    {kF3, [](MapState& s) { ShowPopCentreKey(s); }, 0},
    {kF4, [](MapState& s) { ShowIconKey(s); }, 0},
    {kF5, showLastModel, 0},
    {kF6, UndoLastChange, 0},
    {kF7, RunRouteDisplay, 0},
    {kF8, BeginNextTurn, 0},
    {kF9, EditHexNote, 0},
    {kF10, exitProgram, 0},
    {kF12, ShowAddedKeys, 0},
    {kKeyUp, nullptr, kUpId},
    {kKeyLeft, nullptr, kLeftId},
    {kKeyRight, nullptr, kRightId},
    {kKeyDown, nullptr, kDownId},
};

// The map window at another origin, redrawn unless it is where it was.
void moveWindow(MapState& s, const MapWindow& moved) {
    if (moved == s.Window) return;
    s.Window = moved;
    RedrawMap(s);
}

// A scroll arrow or the cursor key for it: the window one step on, redrawn
// unless it stood at the map's edge already.
void scrollMap(MapState& s, ScrollDirection direction) { moveWindow(s, s.Window.Scroll(direction)); }

// A step of the wheel moves the window by two rows or two columns (two rows
// keep the rows' stagger), so that a run of steps glides over the map where
// a window's width at a time would fly to its edge.
void wheelScroll(MapState& s, WheelStep step) {
    constexpr int kHexesPerStep = 2;
    const MapWindow window = s.Window;
    int left = window.LeftColumn();
    int top = window.TopRow();
    switch (step) {
        case WheelStep::Up: top -= kHexesPerStep; break;
        case WheelStep::Down: top += kHexesPerStep; break;
        case WheelStep::Left: left -= kHexesPerStep; break;
        case WheelStep::Right: left += kHexesPerStep; break;
    }
    s.input.MouseCursor(false);
    moveWindow(s, MapWindow(left, top));
    s.input.MouseCursor(true);
}

// The title box of the game made current, with the window's title naming
// the game from the same moment (the pointer's hex comes back in the next
// wait of the loop).
void showNewGame(MapState& s) {
    ShowPointerInCaption(s, 0, 0);
    ShowTitleBox(s, s.Game);
}

// The actions of the menu-bar entries.
void gameMenu(MapState& s) {
    if (GameMenu(s)) {
        // Undo reaches back only to the start of the current game.
        s.Undo.Clear();
        RedrawMap(s);
        showNewGame(s);
    }
}

void hexMenu(MapState& s) {
    if (const auto window = HexMenu(s)) {
        s.Window = *window;
        RedrawMap(s);
    }
}

void optionsMenu(MapState& s) {
    const bool iconsBefore = s.ShowIcons;
    OptionsMenu(s);
    if (s.ShowIcons != iconsBefore) {
        // Icons go on over the window as it is; off needs a redraw.
        if (s.ShowIcons) {
            DrawMapIcons(s.screen, ReadWorld(s), s.Window);
        } else {
            RedrawMap(s);
        }
    }
}

void movementMenu(MapState& s) {
    const auto choice = MovementMenu(s, HasModelResult(s));
    if (!choice) return;
    switch (*choice) {
        case MovementChoice::ArmyNavyModel:
            if (const auto start = HexNumberEntry(s, 24, 2)) RunMovementModel(s, start->column, start->row);
            break;
        case MovementChoice::HexDistance: HexDistanceCalculator(s); break;
        case MovementChoice::DisplayLast: ShowModelResult(s); break;
    }
}

void scrollUp(MapState& s) { scrollMap(s, ScrollDirection::Up); }
void scrollDown(MapState& s) { scrollMap(s, ScrollDirection::Down); }
void scrollRight(MapState& s) { scrollMap(s, ScrollDirection::Right); }
void scrollLeft(MapState& s) { scrollMap(s, ScrollDirection::Left); }

// What each entry of the menu bar does when chosen.
struct MenuAction {
    int menuId;
    void (*run)(MapState&);
};
constexpr MenuAction kMenuActions[] = {
    {kGameId, gameMenu},
    {kHexId, hexMenu},
    {kOptionsId, optionsMenu},
    {kMovementId, movementMenu},
    {kHelpId, HelpMenu},
    {kUpId, scrollUp},
    {kDownId, scrollDown},
    {kRightId, scrollRight},
    {kLeftId, scrollLeft},
};

void runMenu(MapState& s, int menuId) {
    for (const MenuAction& m : kMenuActions) {
        if (m.menuId == menuId) m.run(s);
    }
}

void showHexInfo(MapState& s, int column, int row) { ShowHexInfo(s, column, row, HexInfoMode::Show); }

void editHex(MapState& s, int column, int row) {
    const HexEdit edit = EditHex(s, column, row);
    if (edit.written && s.Window.Contains({column, row})) {
        RedrawEditedHex(s.screen, EditedWorld(s, {column, row}, edit), s.Window, {column, row},
                        edit.changedBridgeSides);
    }
}

// What a right click on a hex does, by RightButtonAction: the title of the
// menu bar highlighted while it runs, and the action.
struct RightClickAction {
    RightClick action;
    int menuId;
    void (*run)(MapState&, int column, int row);
};
constexpr RightClickAction kRightClickActions[] = {
    {RightClick::HexInfo, kHexId, showHexInfo},
    {RightClick::MovementModel, kMovementId, RunMovementModel},
    {RightClick::EditHex, kHexId, editHex},
};

// The button that ended the loop's wait; with both down it counts as right.
enum class ClickKind { None, Left, Right };

// A click released at (x, y) inside the map area.
void mapClick(MapState& s, ClickKind clickKind, int y, int x) {
    DrawMenuBar(s);
    const Hex hex = s.Window.HexAt({x, y});
    if (!hex.IsOnMap()) return;
    const auto [column, row] = hex;
    if (clickKind == ClickKind::Left) {
        // Bring the hex near the middle of the window.
        const MapWindow centred = MapWindow::CentreOn(hex);
        s.Window = centred;
        RedrawMap(s);
        return;
    }
    if (clickKind != ClickKind::Right) return;
    for (const RightClickAction& a : kRightClickActions) {
        if (a.action != s.RightButtonAction) continue;
        HighlightMenuTitle(s, a.menuId);
        a.run(s, column, row);
        DrawMenuBar(s);
    }
}

// Keyboard menu mode after Alt: the cursor keys move along the bar, Enter
// chooses, Escape or Alt again leaves. Returns the entry chosen or 0.
int keyboardMenu(MapState& s) {
    // Each pass redraws the bar before highlighting, which removes the previous highlight. The
    // index stays in MapState, so the next use starts on the entry last reached.
    for (;;) {
        DrawMenuBar(s);
        const int menuId = MenuIdFromIndex(s.KeyMenuIndex);
        HighlightMenuTitle(s, menuId);
        std::optional<Keystroke> key;
        bool alt = false;
        do {
            key = s.input.ReadKeystroke();
            alt = s.input.AltPressed();
        } while (!key && !alt);
        // Alt can end the wait with no keystroke read, so this also gives key a value before it is
        // dereferenced below. Alt wins over a key read in the same pass.
        if (alt) key = keys::kEscape;

        if (*key == keys::kRight) {
            // The ends wrap round: Right from entry 9 goes to 1, and Left from entry 1 goes to 9.
            s.KeyMenuIndex = s.KeyMenuIndex == 9 ? 1 : s.KeyMenuIndex + 1;
        } else if (*key == keys::kLeft) {
            s.KeyMenuIndex = s.KeyMenuIndex == 1 ? 9 : s.KeyMenuIndex - 1;
        } else if (!key->IsExtended() && key->ascii == keys::kEnter.ascii) {
            // The title stays highlighted here; the main loop restores the bar once the action is
            // done.
            return menuId;
        } else if (!key->IsExtended() && key->ascii == keys::kEscape.ascii) {
            DrawMenuBar(s);
            return 0;
        }
    }
}

}  // namespace

void DrawMenuBar(RunContext& s) {
    static const std::string bar = menuBarText();
    s.screen.WriteTextAt(1, 1, bar, s.glyphs.InvertedGlyphTable);
}

void HighlightMenuTitle(RunContext& s, int menuId) {
    for (const auto& e : kMenuEntries) {
        if (e.id == menuId) s.screen.WriteTextAt(1, e.id, e.title, s.glyphs.RomGlyphTable);
    }
}

// Takes y before x and answers 0 for anything outside a title, including the blanks between them:
// on row 1, x = 79 is still Hex (8), but x = 80 gives 0.
int MenuHit(int y, int x) {
    if (y < 0 || y >= 16) return 0;
    for (const auto& e : kMenuEntries) {
        if (x >= e.firstX && x <= e.lastX) return e.id;
    }
    return 0;
}

int MenuIdFromIndex(int index) {
    if (index < 1 || index > 9) return 0;
    return kMenuEntries[index - 1].id;
}

// Later layers cover earlier ones, so the icons come last to lie on top of the terrain.
void DrawMap(Surface& g, const World& world, const MapWindow& window, bool icons) {
    DrawMapWindow(g, world, window);
    DrawMapLabels(g, window);
    if (icons) DrawMapIcons(g, world, window);
}

void RedrawMap(MapState& s) {
    DrawMap(s.screen, ReadWorld(s), s.Window, s.ShowIcons);
    DrawNoteSigns(s);
}

std::optional<Hex> HexUnderPointer(const MapState& s, int y, int x) {
    if (!InMapArea({x, y}) || UnderPanel(s, x, y)) return std::nullopt;
    const MapWindow window = s.Window;
    const Hex hex = window.HexAt({x, y});
    if (!hex.IsOnMap() || !window.Contains(hex)) return std::nullopt;
    return hex;
}

std::string PointerCaption(const MapState& s, int y, int x) {
    std::string caption;
    if (const auto game = GameId::FromCurrentGameId(s.CurrentGameId())) {
        caption = (game->IsBaseSetup() ? std::string("Set-up Data") : "Game " + std::to_string(game->Number())) +
                  ", circa " + std::string(game->GetScenario().digits);
        // A game that never had a turn (set-up data, a new game) says none.
        if (s.Shown.factsGame == s.GameFileName() && s.Shown.turn > 0) caption += ", turn " + std::to_string(s.Shown.turn);
    }
    if (const auto hex = HexUnderPointer(s, y, x)) {
        if (!caption.empty()) caption += " \u2014 ";
        caption += HexNumberText(hex->column, hex->row);
        if (const auto asOf = HexAsOf(s, *hex)) caption += ", as of turn " + std::to_string(*asOf);
    }
    if (s.AddedKeysHint) {
        if (!caption.empty()) caption += " \u2014 ";
        caption += kAddedKeysHint;
    }
    return caption;
}

void ShowPointerInCaption(MapState& s, int y, int x) { s.host.SetCaption(PointerCaption(s, y, x)); }

void MainLoop(MapState& s) {
    DrawMenuBar(s);
    RedrawMap(s);
    showNewGame(s);
    ReportMissingGameFile(s);
    s.KeyMenuIndex = 1;
    s.ModelResult.reset();

    int menuId = 0;
    for (;;) {
        s.input.MouseCursor(true);
        ClickKind clickKind = ClickKind::None;

        PointerState pointer;
        bool alt = false;
        int key = 0;
        // The pointer is read last, so that the button state that ends the
        // wait is the one the pointer-following below starts from.
        do {
            alt = s.input.AltPressed();
            std::optional<Keystroke> other;
            key = s.input.ReadKeyCode(other);
            if (other && IsNoteSignsKey(*other)) {
                s.input.MouseCursor(false);
                ToggleNoteSigns(s);
                s.input.MouseCursor(true);
            }
            pointer = s.input.MouseStatus();
            ShowPointerInCaption(s, pointer.y, pointer.x);
            if (!alt && key == 0 && !pointer.left && !pointer.right) {
                if (const auto step = s.input.TakeWheel()) {
                    wheelScroll(s, *step);
                } else {
                    const std::uint64_t drawn = s.screen.Generation();
                    FollowGameFile(s);
                    RefreshNoteSigns(s, s.screen.Generation() != drawn);
                }
            }
        } while (!pointer.left && !pointer.right && !alt && key == 0);
        if (pointer.left) clickKind = ClickKind::Left;
        if (pointer.right) clickKind = ClickKind::Right;
        // Shift held with a left press on the map marks hexes seen, from the
        // hex pressed to the hex released.
        const PointerState pressed = pointer;
        const bool marking = pressed.left && !pressed.right && pressed.shift && HexUnderPointer(s, pressed.y, pressed.x);

        // Follow the pointer until both buttons are up; with the left button
        // the title under it is highlighted.
        bool menuChosen = false;
        bool first = true;
        while (pointer.left || pointer.right) {
            pointer = s.input.MouseStatus();
            const int previous = menuId;
            menuId = MenuHit(pointer.y, pointer.x);
            if (pointer.left) {
                if (menuId != 0) {
                    if (first || menuId != previous) {
                        s.input.MouseCursor(false);
                        DrawMenuBar(s);
                        HighlightMenuTitle(s, menuId);
                        s.input.MouseCursor(true);
                    }
                    menuChosen = true;
                } else {
                    if (previous != 0) {
                        s.input.MouseCursor(false);
                        DrawMenuBar(s);
                        s.input.MouseCursor(true);
                    }
                    menuChosen = false;
                }
                first = false;
            }
        }
        s.input.WaitRelease();
        s.input.MouseCursor(false);

        for (const KeyAction& k : kKeyActions) {
            if (k.code != key) continue;
            if (k.run != nullptr) {
                k.run(s);
            } else {
                menuId = k.menuId;
                menuChosen = true;
            }
        }

        if (alt) {
            pointer.y = 0;
            pointer.x = 0;
            menuId = keyboardMenu(s);
            menuChosen = menuId != 0;
        }

        if (menuChosen) {
            HighlightMenuTitle(s, menuId);
            runMenu(s, menuId);
            DrawMenuBar(s);
        } else if (marking) {
            // A drag let go off the map's hexes marks nothing.
            if (const auto released = HexUnderPointer(s, pointer.y, pointer.x)) {
                DrawMenuBar(s);
                MarkSeen(s, *HexUnderPointer(s, pressed.y, pressed.x), *released);
            }
        } else if (InMapArea({pointer.x, pointer.y})) {
            mapClick(s, clickKind, pointer.y, pointer.x);
        }
        // Whatever the pass drew over, the signs are on top again.
        RefreshNoteSigns(s, true);
    }
}

}  // namespace vh
