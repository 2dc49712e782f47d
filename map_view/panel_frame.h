// The look of a panel over the map: the light-cyan ground in its black and
// cyan frame, and the double rule under a panel's heading.
#pragma once

#include "surface/geometry.h"
#include "surface/surface.h"

namespace vh {

// Fills `box` in light cyan and frames it in four boxes (black, cyan, cyan,
// black) from three pixels above and below it.
void DrawPanelFrame(Surface& screen, const Rect& box);
// The double rule under a heading on a panel's first text row: four lines
// (black, cyan, cyan, black) from y1 + 18, inside the panel's frame.
void DrawPanelDivider(Surface& screen, const Rect& box);

}  // namespace vh
