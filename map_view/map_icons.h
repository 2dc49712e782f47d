// Map icons: population centres, fortifications, docks, marks and armies.
#pragma once

#include <array>

#include "map_view/map_window.h"
#include "records/record_layouts.h"
#include "records/world_records.h"
#include "surface/surface.h"

namespace vh {

// Icon (x, y) top-left, copy mode. Icon numbers 0..31; any other draws nothing.
void DrawIcon(Surface& g, int x, int y, int iconNumber);
// (x, y) is a hex's top corner.
void PlaceIcon(Surface& g, int x, int y, int iconNumber);
// The icons of every hex of the window, whatever they are drawn over.
void DrawMapIcons(Surface& g, const WorldRecords& world, const MapWindow& window);
// The same for every hex of an area.
void DrawAreaIcons(Surface& g, const WorldRecords& world, const HexArea& area);

// The icons of one hex record in drawing order, each -1 when its field draws
// nothing. A field whose value would give an icon of another group, or a
// number outside 0..31, draws nothing.
std::array<int, 8> IconsOfHex(const HexRecord& h);
// Places the icons of a record already read at the hex with top corner (x, y).
void PlaceHexRecordIcons(Surface& g, const HexRecord& h, int x, int y);

}  // namespace vh
