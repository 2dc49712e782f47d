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
#include "map_utility/game_watch.h"
#include "map_utility/help_screens.h"
#include "map_utility/hex_distance.h"
#include "map_utility/hex_editor.h"
#include "map_utility/hex_menu.h"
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

struct MenuEntry {
    int id;
    std::string_view title;
    int firstX, lastX;  // the title's pixels on row 1
};
constexpr char kUpArrow[] = "\x18";
constexpr char kDownArrow[] = "\x19";
constexpr char kRightArrow[] = "\x1a";
constexpr char kLeftArrow[] = "\x1b";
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
constexpr int kF1 = 1, kF2 = 2, kF3 = 3, kF4 = 4, kF5 = 5, kF6 = 6, kF7 = 7, kF10 = 10, kF12 = 12;
constexpr int kKeyUp = keys::kUp.scan, kKeyLeft = keys::kLeft.scan, kKeyRight = keys::kRight.scan,
              kKeyDown = keys::kDown.scan;

// The map window at another origin, redrawn unless it is where it was.
void moveWindow(MapState& s, const MapWindow& moved) {
    if (moved == s.Window()) return;
    s.ViewLeftColumn = moved.LeftColumn();
    s.ViewTopRow = moved.TopRow();
    RedrawMap(s);
}

// A scroll arrow or the cursor key for it: the window one step on, redrawn
// unless it stood at the map's edge already.
void scrollMap(MapState& s, ScrollDirection direction) { moveWindow(s, s.Window().Scroll(direction)); }

// A step of the wheel moves the window by two rows or two columns (two rows
// keep the rows' stagger), so that a run of steps glides over the map where
// a window's width at a time would fly to its edge.
void wheelScroll(MapState& s, WheelStep step) {
    constexpr int kHexesPerStep = 2;
    const MapWindow window = s.Window();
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
    ShowTitleBox(s);
}

// The action of a menu-bar entry.
void runMenu(MapState& s, int menuId) {
    switch (menuId) {
        case kGameId: {
            if (GameMenu(s)) {
                // Undo reaches back only to the start of the current game.
                s.Undo.Clear();
                RedrawMap(s);
                showNewGame(s);
            }
            break;
        }
        case kHexId: {
            if (const auto window = HexMenu(s)) {
                s.ViewLeftColumn = window->LeftColumn();
                s.ViewTopRow = window->TopRow();
                RedrawMap(s);
            }
            break;
        }
        case kOptionsId: {
            const int iconsBefore = s.ShowIcons;
            OptionsMenu(s);
            if (s.ShowIcons != iconsBefore) {
                // Icons go on over the window as it is; off needs a redraw.
                if (s.ShowIcons != 0) {
                    DrawMapIcons(s.screen, ReadWorld(s), s.Window());
                } else {
                    RedrawMap(s);
                }
            }
            break;
        }
        case kMovementId:
            switch (MovementMenu(s, s.ModelHexCount)) {
                case 1:
                    if (const auto start = HexNumberEntry(s, 24, 2)) RunMovementModel(s, start->column, start->row);
                    break;
                case 2: HexDistanceCalculator(s); break;
                case 3: ShowModelResult(s); break;
                default: break;
            }
            break;
        case kHelpId: HelpMenu(s); break;
        case kUpId: scrollMap(s, ScrollDirection::Up); break;
        case kDownId: scrollMap(s, ScrollDirection::Down); break;
        case kRightId: scrollMap(s, ScrollDirection::Right); break;
        case kLeftId: scrollMap(s, ScrollDirection::Left); break;
        default: break;
    }
}

// A click released at (x, y) inside the map area.
void mapClick(MapState& s, int clickKind, int y, int x) {
    DrawMenuBar(s);
    const auto [column, row] = s.Window().HexAt({x, y});
    if (!OnMap(column, row)) return;
    if (clickKind == 1) {
        // Bring the hex near the middle of the window.
        const MapWindow centred = MapWindow::CentreOn({column, row});
        s.ViewTopRow = centred.TopRow();
        s.ViewLeftColumn = centred.LeftColumn();
        RedrawMap(s);
        return;
    }
    if (clickKind != 2) return;
    switch (s.RightButtonAction) {
        case 0: {
            HighlightMenuTitle(s, kHexId);
            ShowHexInfo(s, column, row, HexInfoMode::Show);
            DrawMenuBar(s);
            break;
        }
        case 1:
            HighlightMenuTitle(s, kMovementId);
            RunMovementModel(s, column, row);
            DrawMenuBar(s);
            break;
        case 2: {
            HighlightMenuTitle(s, kHexId);
            const HexEdit edit = EditHex(s, column, row);
            if (edit.written && s.Window().Contains({column, row})) {
                RedrawEditedHex(s.screen, EditedWorld(s, {column, row}, edit), s.Window(), {column, row},
                                edit.changedBridgeSides);
            }
            DrawMenuBar(s);
            break;
        }
        default: break;
    }
}

// Keyboard menu mode after Alt: the cursor keys move along the bar, Enter
// chooses, Escape or Alt again leaves. Returns the entry chosen or 0.
int keyboardMenu(MapState& s) {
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
        if (alt) key = keys::kEscape;

        if (*key == keys::kRight) {
            s.KeyMenuIndex = s.KeyMenuIndex == 9 ? 1 : s.KeyMenuIndex + 1;
        } else if (*key == keys::kLeft) {
            s.KeyMenuIndex = s.KeyMenuIndex == 1 ? 9 : s.KeyMenuIndex - 1;
        } else if (!key->IsExtended() && key->ascii == keys::kEnter.ascii) {
            return menuId;
        } else if (!key->IsExtended() && key->ascii == keys::kEscape.ascii) {
            DrawMenuBar(s);
            return 0;
        }
    }
}

}  // namespace

void DrawMenuBar(MapState& s) {
    static const std::string bar = menuBarText();
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    s.screen.SetTextPosition(1, 1);
    s.screen.WriteText(bar);
}

void HighlightMenuTitle(MapState& s, int menuId) {
    SelectGlyphs(s.screen, s.glyphs.RomGlyphTable);
    for (const auto& e : kMenuEntries) {
        if (e.id != menuId) continue;
        s.screen.SetTextPosition(1, e.id);
        s.screen.WriteText(e.title);
    }
}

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

void DrawMap(Surface& g, const World& world, const MapWindow& window, bool icons) {
    DrawMapWindow(g, world, window);
    DrawMapLabels(g, window);
    if (icons) DrawMapIcons(g, world, window);
}

void RedrawMap(MapState& s) { DrawMap(s.screen, ReadWorld(s), s.Window(), s.ShowIcons != 0); }

std::optional<Hex> HexUnderPointer(const MapState& s, int y, int x) {
    if (!InMapArea({x, y}) || UnderPanel(s, x, y)) return std::nullopt;
    const MapWindow window = s.Window();
    const Hex hex = window.HexAt({x, y});
    if (!hex.IsOnMap() || !window.Contains(hex)) return std::nullopt;
    return hex;
}

std::string PointerCaption(const MapState& s, int y, int x) {
    std::string caption;
    if (const auto game = GameId::FromCurrentGameId(s.CurrentGameId())) {
        caption = (game->IsBaseSetup() ? std::string("Set-up Data") : "Game " + std::to_string(game->Number())) +
                  ", circa " + std::string(game->GetScenario().digits);
    }
    if (const auto hex = HexUnderPointer(s, y, x)) {
        if (!caption.empty()) caption += " \u2014 ";
        caption += HexNumberText(hex->column, hex->row);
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
    s.ModelHexes.assign(451, 0);
    s.ModelHexCount = 0;

    int menuId = 0;
    for (;;) {
        s.input.MouseCursor(true);
        int clickKind = 0;

        PointerState pointer;
        bool alt = false;
        int key = 0;
        // The pointer is read last, so that the button state that ends the
        // wait is the one the pointer-following below starts from.
        do {
            alt = s.input.AltPressed();
            key = s.input.ReadKeyCode();
            pointer = s.input.MouseStatus();
            ShowPointerInCaption(s, pointer.y, pointer.x);
            if (!alt && key == 0 && !pointer.left && !pointer.right) {
                if (const auto step = s.input.TakeWheel()) {
                    wheelScroll(s, *step);
                } else {
                    FollowGameFile(s);
                }
            }
        } while (!pointer.left && !pointer.right && !alt && key == 0);
        if (pointer.left) clickKind = 1;
        if (pointer.right) clickKind = 2;  // both buttons count as right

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

        switch (key) {
            case kF1: ShowTitleBox(s); break;
            case kF2: ShowTerrainKey(s); break;
            case kF3: ShowPopCentreKey(s); break;
            case kF4: ShowIconKey(s); break;
            case kF5:
                if (s.ModelHexCount != 0) ShowModelResult(s);
                break;
            case kF6: UndoLastChange(s); break;
            case kF7: RunRouteDisplay(s); break;
            case kF10: ExitProgram(s);
            case kF12: ShowAddedKeys(s); break;
            case kKeyUp: menuId = kUpId; menuChosen = true; break;
            case kKeyLeft: menuId = kLeftId; menuChosen = true; break;
            case kKeyRight: menuId = kRightId; menuChosen = true; break;
            case kKeyDown: menuId = kDownId; menuChosen = true; break;
            default: break;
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
        } else if (InMapArea({pointer.x, pointer.y})) {
            mapClick(s, clickKind, pointer.y, pointer.x);
        }
    }
}

}  // namespace vh
