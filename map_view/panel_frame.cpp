#include "map_view/panel_frame.h"

#include "surface/palette.h"

namespace vh {

void DrawPanelFrame(Surface& screen, const Rect& box) {
    const auto [x1, y1, x2, y2] = box;
    screen.FillBox(x1, y1, x2, y2, Colour::LightCyan);
    screen.DrawBox(x1, y1 - 3, x2, y2 + 3, Colour::Black);
    screen.DrawBox(x1 + 1, y1 - 2, x2 - 1, y2 + 2, Colour::Cyan);
    screen.DrawBox(x1 + 2, y1 - 1, x2 - 2, y2 + 1, Colour::Cyan);
    screen.DrawBox(x1 + 3, y1, x2 - 3, y2, Colour::Black);
}

void DrawPanelDivider(Surface& screen, const Rect& box) {
    const int x1 = box.x1, x2 = box.x2, y = box.y1;
    screen.DrawLine(x1 + 3, y + 18, x2 - 3, y + 18, Colour::Black, kSolidLine);
    screen.DrawLine(x1 + 2, y + 19, x2 - 2, y + 19, Colour::Cyan, kSolidLine);
    screen.DrawLine(x1 + 2, y + 20, x2 - 2, y + 20, Colour::Cyan, kSolidLine);
    screen.DrawLine(x1 + 3, y + 21, x2 - 3, y + 21, Colour::Black, kSolidLine);
}

}  // namespace vh
