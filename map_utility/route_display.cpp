#include "map_utility/route_display.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "map_utility/entry_fields.h"
#include "map_utility/main_loop.h"
#include "map_utility/movement_dialogs.h"
#include "map_utility/movement_model.h"
#include "map_utility/panels.h"
#include "map_view/map_drawing.h"
#include "records/hex_grid.h"
#include "records/world.h"

namespace vh {

namespace {

// The label over the hex-number box: columns 24 to 47 of text row 2, the box
// itself on row 4.
constexpr int kLabelRow = 2;
constexpr int kLabelColumn = 24;
constexpr int kEntryRow = 4;

std::optional<Hex> askHex(MapState& s, const std::string& label) {
    Panel panel(s, CellBoxPixels(kLabelColumn, kLabelColumn + 23, kLabelRow, kLabelRow));
    s.screen.WriteTextAt(kLabelRow, kLabelColumn + 1, label, s.glyphs.InvertedGlyphTable);
    const std::optional<Hex> hex = HexNumberEntry(s, kLabelColumn, kEntryRow);
    panel.Close();
    return hex;
}

// The window after an arrow of the menu bar, a cursor key or a wheel step;
// nothing for any other key or click, which ends the display.
std::optional<ScrollDirection> scrollOf(const Keystroke& key) {
    if (key == keys::kUp) return ScrollDirection::Up;
    if (key == keys::kDown) return ScrollDirection::Down;
    if (key == keys::kLeft) return ScrollDirection::Left;
    if (key == keys::kRight) return ScrollDirection::Right;
    return std::nullopt;
}

std::optional<ScrollDirection> scrollOf(WheelStep step) {
    switch (step) {
        case WheelStep::Up: return ScrollDirection::Up;
        case WheelStep::Down: return ScrollDirection::Down;
        case WheelStep::Left: return ScrollDirection::Left;
        case WheelStep::Right: return ScrollDirection::Right;
    }
    return std::nullopt;
}

// The bar's four arrows are its entries 6 to 9: up, down, right, left.
std::optional<ScrollDirection> scrollOfBar(int y, int x) {
    const int hit = MenuHit(y, x);
    if (hit == 0) return std::nullopt;
    constexpr ScrollDirection kArrows[] = {ScrollDirection::Up, ScrollDirection::Down, ScrollDirection::Right,
                                           ScrollDirection::Left};
    for (int i = 0; i < 4; ++i) {
        if (MenuIdFromIndex(6 + i) == hit) return kArrows[i];
    }
    return std::nullopt;
}

// Waits for the next key, wheel step or click (followed to its release);
// the scroll it asks for, or nothing when it is any other.
std::optional<ScrollDirection> nextScroll(RunContext& s) {
    for (;;) {
        if (s.input.AltPressed()) return std::nullopt;
        if (const auto key = s.input.ReadKeystroke()) return scrollOf(*key);
        if (const auto step = s.input.TakeWheel()) return scrollOf(*step);
        PointerState pointer = s.input.MouseStatus();
        if (!pointer.left && !pointer.right) continue;
        const bool left = pointer.left && !pointer.right;
        while (pointer.left || pointer.right) {
            const PointerState now = s.input.MouseStatus();
            if (!now.left && !now.right) break;
            pointer = now;
        }
        s.input.WaitRelease();
        if (!left) return std::nullopt;
        return scrollOfBar(pointer.y, pointer.x);
    }
}

void showRoute(MapState& s, const Route& route) {
    ToggleRouteMarks(s.screen, s.Window, route);
    s.input.WaitRelease();
    while (const auto direction = nextScroll(s)) {
        const MapWindow scrolled = s.Window.Scroll(*direction);
        if (scrolled == s.Window) continue;
        s.Window = scrolled;
        RedrawMap(s);
        ToggleRouteMarks(s.screen, s.Window, route);
    }
    ToggleRouteMarks(s.screen, s.Window, route);
}

}  // namespace

void ToggleRouteMarks(Surface& g, const MapWindow& window, const Route& route) {
    std::vector<int> hexes;
    for (const RouteLeg& leg : route.Legs) {
        for (const int hex : leg.Hexes) {
            if (std::find(hexes.begin(), hexes.end(), hex) == hexes.end()) hexes.push_back(hex);
        }
    }
    if (hexes.empty()) return;
    ToggleHexHighlights(g, window, hexes, static_cast<int>(hexes.size()) - 1);
    // The number in the middle of the hex, 8 x 16 a digit.
    for (const RouteLeg& leg : route.Legs) {
        const Hex end = Hex::FromHexNumber(leg.To());
        if (!window.Contains(end)) continue;
        const std::string digits = std::to_string(leg.Turn);
        const auto [x, y] = window.TopCorner(end);
        int left = x - 4 * static_cast<int>(digits.size());
        for (const char d : digits) {
            g.PutImage(left, y + 19, DigitGlyph(d - '0'), PutMode::Xor);
            left += 8;
        }
    }
}

void RunRouteDisplay(MapState& s) {
    const std::optional<Hex> from = askHex(s, "Route: the start hex");
    if (!from) return;
    const std::string startText = HexNumberText(from->column, from->row);
    const std::optional<Hex> to = askHex(s, "Route from " + startText + ": target");
    if (!to) return;

    const std::optional<MovementOptions> options = AskMovementOptions(s, s.ShowIcons, startText);
    if (!options) return;
    const Route route = ComputeRoute(ReadModelRecords(s).World(), *options, HexNumber(from->column, from->row),
                                     HexNumber(to->column, to->row));
    if (route.Outcome != RouteOutcome::Found || route.Legs.empty()) {
        // The start refused, the target never reached, or nowhere to go.
        s.input.Beep();
        return;
    }
    showRoute(s, route);
}

}  // namespace vh
