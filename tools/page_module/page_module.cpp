// The page's WebAssembly module: the movement model, the route, the map
// window's drawing and vh-atlas's picture of the whole map, the same code as
// the programs', behind a few plain functions. The caller puts the files'
// bytes (Map.Dat's 1,716 records of 14 bytes, the game file's of 42) into the
// two input buffers, calls vh_load, then asks; the movement's answers are
// left in the output buffer as 32-bit integers, the drawing in a 640 x 480
// screen of colour indices, the whole map in a picture of the atlas's size.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "map_view/map_drawing.h"
#include "map_view/map_icons.h"
#include "map_view/map_window.h"
#include "movement/movement_model.h"
#include "movement/route.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "records/world_records.h"
#include "surface/surface.h"
#include "vh_atlas/atlas_drawing.h"

#define VH_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The module runs on one thread and is never unloaded: the drawing's
// per-thread caches are never destroyed, so their destructors are only
// taken note of (wasi-libc has no threads to register them with).
extern "C" int __cxa_thread_atexit(void (*)(void*), void*, void*) { return 0; }

namespace {

std::array<std::uint8_t, vh::kHexCount * vh::kMapRecordSize> mapBytes;
std::array<std::uint8_t, vh::kHexCount * vh::kHexRecordSize> hexBytes;
std::vector<vh::MapRecord> mapRecords(vh::kHexCount);
std::vector<vh::HexRecord> hexRecords(vh::kHexCount);
std::vector<std::int32_t> output;
std::vector<std::uint8_t> pictureBytes;
vh::Surface picture(1, 1);
vh::WorldRecords records;
vh::Surface screen;
// Another game's records over the same map, for the whole map's picture.
std::array<std::uint8_t, vh::kHexCount * vh::kHexRecordSize> atlasHexBytes;
vh::WorldRecords atlasRecords;
vh::Surface atlas(1, 1);

vh::MovementOptions options(int unit, int forceMarch, int evasive, int depleted, int stopAtForts, int stopAtArmies) {
    vh::MovementOptions o;
    o.UnitType = unit;
    o.ForceMarch = forceMarch;
    o.Evasive = evasive;
    o.Depleted = depleted;
    o.StopAtForts = stopAtForts;
    o.StopAtArmies = stopAtArmies;
    return o;
}

// With the icons off no hex record counts, as the program reads none.
vh::MovementWorld world(int showIcons) {
    return {mapRecords,
            showIcons != 0 ? std::span<const vh::HexRecord>(hexRecords) : std::span<const vh::HexRecord>(),
            showIcons};
}

}  // namespace

VH_EXPORT(vh_map_buffer) std::uint8_t* vh_map_buffer() { return mapBytes.data(); }
VH_EXPORT(vh_hex_buffer) std::uint8_t* vh_hex_buffer() { return hexBytes.data(); }
VH_EXPORT(vh_output) const std::int32_t* vh_output() { return output.data(); }
VH_EXPORT(vh_output_length) int vh_output_length() { return static_cast<int>(output.size()); }

// Decodes the records in the input buffers; bytes not filled in read as
// zeros, as a record past the end of a short file does.
VH_EXPORT(vh_load) void vh_load() {
    for (int k = 0; k < vh::kHexCount; ++k) {
        mapRecords[static_cast<std::size_t>(k)] = vh::DecodeMapRecord(
            std::span<const std::uint8_t, vh::kMapRecordSize>(mapBytes.data() + k * vh::kMapRecordSize,
                                                              vh::kMapRecordSize));
        hexRecords[static_cast<std::size_t>(k)] = vh::DecodeHexRecord(
            std::span<const std::uint8_t, vh::kHexRecordSize>(hexBytes.data() + k * vh::kHexRecordSize,
                                                              vh::kHexRecordSize));
        const vh::Hex hex = vh::Hex::FromRecordNumber(k + 1);
        records.SetMapRecord(hex, mapRecords[static_cast<std::size_t>(k)]);
        atlasRecords.SetMapRecord(hex, mapRecords[static_cast<std::size_t>(k)]);
        records.SetHexRecord(hex, hexRecords[static_cast<std::size_t>(k)]);
    }
}

// The map window with its top left hex at (left, top), as the program draws
// it below the menu bar: the hexes, the column and row numbers and, when
// `icons` is not 0, the icons. Answers the screen's 640 x 480 colour indices,
// row by row; the menu bar's rows are left black.
VH_EXPORT(vh_draw_window) const std::uint8_t* vh_draw_window(int left, int top, int icons) {
    screen = vh::Surface();
    screen.EnterGraphicsScreen();
    // The colour the program's start-up leaves the screen drawing in.
    screen.SetForegroundColour(vh::Colour::LightCyan);
    const vh::MapWindow window(left, top);
    vh::DrawMapWindow(screen, records, window);
    vh::DrawMapLabels(screen, window);
    if (icons != 0) vh::DrawMapIcons(screen, records, window);
    return screen.Pixels().data();
}

// One turn from `startHex`: the points left on arriving in each hex, in
// record order (-1 where the unit does not get), in the output; answers the
// number of hexes reached, or -1 when the unit may not start there.
VH_EXPORT(vh_reach)
int vh_reach(int startHex, int unit, int forceMarch, int evasive, int depleted, int stopAtForts, int stopAtArmies,
             int showIcons) {
    output.assign(vh::kHexCount, -1);
    const auto result =
        vh::ComputeMovement(world(showIcons), options(unit, forceMarch, evasive, depleted, stopAtForts, stopAtArmies),
                            vh::HexNumberColumn(startHex), vh::HexNumberRow(startHex));
    if (!result) return -1;
    int reached = 0;
    for (std::size_t i = 0; i < result->Hexes.size(); ++i) {
        const int hex = result->Hexes[i];
        if (hex == 0) continue;
        output[static_cast<std::size_t>(vh::RecordNumber(vh::HexNumberColumn(hex), vh::HexNumberRow(hex)) - 1)] =
            result->RemainingPoints[i];
        ++reached;
    }
    return reached;
}

// The route from `fromHex` to `toHex`: each turn in the output as its number,
// the points left, the count of hexes and the hexes; answers the number of
// turns, -1 when the unit may not start there, -2 when the target is never
// reached.
VH_EXPORT(vh_route)
int vh_route(int fromHex, int toHex, int unit, int forceMarch, int evasive, int depleted, int stopAtForts,
             int stopAtArmies, int showIcons) {
    output.clear();
    const vh::Route route = vh::ComputeRoute(
        world(showIcons), options(unit, forceMarch, evasive, depleted, stopAtForts, stopAtArmies), fromHex, toHex);
    switch (route.Outcome) {
        case vh::RouteOutcome::StartRefused:
            return -1;
        case vh::RouteOutcome::NotReached:
            return -2;
        case vh::RouteOutcome::Found:
            break;
    }
    for (const vh::RouteLeg& leg : route.Legs) {
        output.push_back(leg.Turn);
        output.push_back(leg.PointsLeft);
        output.push_back(static_cast<std::int32_t>(leg.Hexes.size()));
        output.insert(output.end(), leg.Hexes.begin(), leg.Hexes.end());
    }
    return route.Turns();
}

// A picture of the whole map for the page to shade, as colour indices: the
// caller fills the buffer of the size asked for, vh_picture_load takes it
// in and answers the picture's own indices, which vh_invert_hex changes.
VH_EXPORT(vh_picture_buffer) std::uint8_t* vh_picture_buffer(int width, int height) {
    pictureBytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    picture = vh::Surface(width, height);
    return pictureBytes.data();
}

VH_EXPORT(vh_picture_load) const std::uint8_t* vh_picture_load() {
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            picture.SetPixel(x, y, pictureBytes[static_cast<std::size_t>(y) * picture.Width() + x]);
        }
    }
    return picture.Pixels().data();
}

// Inverts the inside of the hex whose mask's top left is at (left, top), as
// the map window shows a hex the movement model reaches; a second call on
// the same hex puts it back.
VH_EXPORT(vh_invert_hex) void vh_invert_hex(int left, int top) {
    picture.PutImage(left, top, vh::HexMask(), vh::PutMode::Xor);
}

// The whole map as vh-atlas draws it (at scale 1, the icons when `icons` is
// not 0) for the game file whose bytes the caller put into the atlas's own
// buffer, over the map records vh_load took; the records vh_load took for
// the movement are left as they are. Answers the picture's colour indices,
// row by row, vh_atlas_width by vh_atlas_height.
VH_EXPORT(vh_atlas_hex_buffer) std::uint8_t* vh_atlas_hex_buffer() { return atlasHexBytes.data(); }
VH_EXPORT(vh_atlas_width) int vh_atlas_width() { return vh::AtlasLayout().Width(); }
VH_EXPORT(vh_atlas_height) int vh_atlas_height() { return vh::AtlasLayout().Height(); }

VH_EXPORT(vh_draw_atlas) const std::uint8_t* vh_draw_atlas(int icons) {
    for (int k = 0; k < vh::kHexCount; ++k) {
        const vh::Hex hex = vh::Hex::FromRecordNumber(k + 1);
        atlasRecords.SetHexRecord(hex, vh::DecodeHexRecord(std::span<const std::uint8_t, vh::kHexRecordSize>(
                                           atlasHexBytes.data() + k * vh::kHexRecordSize, vh::kHexRecordSize)));
    }
    vh::DrawAtlas(atlas, vh::AtlasLayout(), atlasRecords, icons != 0 ? vh::AtlasIcons::Shown : vh::AtlasIcons::Hidden);
    return atlas.Pixels().data();
}
