#include "map_view/hexside_features.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

namespace {

struct Offset {
    int dx, dy;
};

// The corners V0..V5 of a hex relative to its top corner.
constexpr std::array<Offset, 6> kCorners = {{{0, 0}, {21, 14}, {21, 39}, {0, 53}, {-21, 39}, {-21, 14}}};

struct RiverTail {
    std::string_view minor;
    std::string_view majorExtension;
};
constexpr std::array<RiverTail, 6> kRiverTails = {{
    {"R1 M-21,-14 L2 M+21,+14", "R3 M-21,-14 L4 M+21,+14 R5 M-21,-14 L6 M+21,+14"},  // 0 NE
    {"R1 U25 L2 D25", "R3 U25 L4 D25"},                                              // 1 E
    {"R1 M+21,-14 L2 M-21,+14", "R3 M+21,-14 L4 M-21,+14 R5 M+21,-14 L6 M-21,+14"},  // 2 SE
    {"L1 M+21,+14 R2 M-21,-14", "L3 M+21,+14 R4 M-21,-14 L5 M+21,+14 R6 M-21,-14"},  // 3 SW
    {"L1 D25 R2 U25", "L3 D25 R4 U25"},                                              // 4 W
    {"L1 M-21,+14 R2 M+21,-14", "L3 M-21,+14 R4 M+21,-14 L5 M-21,+14 R6 M+21,-14"},  // 5 NW
}};

struct RoadSide {
    Offset start;
    std::string_view spoke;
    std::string_view step;  // followed by the digit on the slanted sides
    bool slanted;
};
constexpr std::array<RoadSide, 6> kRoads = {{
    {{-3, 25}, "nm+10,-20", "bm+1,+", true},   // 0 NE
    {{0, 24}, "nm+21,+0", "bm+0,+1", false},   // 1 E
    {{3, 25}, "nm+10,+19", "bm-1,+", true},    // 2 SE
    {{-3, 25}, "nm-10,+19", "bm+1,+", true},   // 3 SW
    {{0, 24}, "nm-21,+0", "bm+0,+1", false},   // 4 W
    {{3, 25}, "nm-10,-20", "bm-1,+", true},    // 5 NW
}};

struct BridgeMark {
    Offset start;
    std::array<std::string_view, 5> strings;
};
constexpr std::array<BridgeMark, 6> kBridges = {{
    {{11, -3}, {"d2 m-8,+12 l2", "u1 r2 m+7,-11 u2", "bm+10,+6", "l2 m-8,+12 d2", "r1 u2 m+7,-11 r2"}},  // 0 NE
    {{12, 21}, {"f2 r14 e2", "l1 g1 l14 h1", "bm-1,+12", "e2 r14 f2", "l1 h1 l14 g1"}},                // 1 E
    {{10, 36}, {"d2 m+8,+12 r2", "u1 l2 m-7,-11 u2", "bm-10,+6", "r2 m+8,+12 d2", "l1 u2 m-7,-11 l2"}},  // 2 SE
    {{-10, 36}, {"d2 m-8,+12 l2", "u1 r2 m+7,-11 u2", "bm+10,+6", "l2 m-8,+12 d2", "r1 u2 m+7,-11 r2"}}, // 3 SW
    {{-12, 21}, {"g2 l14 h2", "r1 f1 r14 e1", "bm+1,+12", "h2 l14 g2", "r1 e1 r14 f1"}},               // 4 W
    {{-11, -3}, {"d2 m+8,+12 r2", "u1 l2 m-7,-11 u2", "bm-10,+6", "r2 m+8,+12 d2", "l1 u2 m-7,-11 l2"}}, // 5 NW
}};

constexpr Colour kRiverColour = Colour::Blue;
constexpr Colour kRoadColour = Colour::Brown;
constexpr Colour kCrossingColour = Colour::White;
constexpr Colour kBridgeColour = Colour::Black;

bool hasSide(int mask, int d) { return (mask & (1 << d)) != 0; }

// Sides 3..5 are drawn by the hex itself only where the window has no
// neighbour to draw them.
int lastSide(SideRule rule) { return rule == SideRule::AllSides ? 5 : 2; }

// A signed number, so that a move with it as its first number is relative.
std::string signedNumber(int value) { return (value >= 0 ? "+" : "") + std::to_string(value); }

// The dotted hatching across side d: horizontal lines on the vertical sides,
// two passes of diagonal lines on the slanted ones.
void drawCrossing(Surface& g, int x, int y, int d) {
    const auto line = [&g](int x1, int y1, int x2, int y2) { g.DrawLine(x1, y1, x2, y2, kCrossingColour, kDottedLine); };
    if (d == 1 || d == 4) {
        for (int i = 24; i <= 30; ++i) {
            if (d == 1) line(x + 14, y + i, x + 28, y + i);
            else line(x - 28, y + i, x - 14, y + i);
        }
        return;
    }
    const int u0 = (d == 0 || d == 5) ? y - 1 : y + 38;
    for (int pass = 0; pass < 2; ++pass) {
        int u = u0;
        // Pass 0 steps down before odd i, pass 1 before even i.
        const auto advance = [&u, pass](int i) {
            if ((i % 2 != 0) == (pass == 0)) ++u;
        };
        switch (d) {
            case 0:
                for (int i = 12; i <= 17; ++i) { advance(i); line(x + i, u, x + i - 8, u + 12); }
                break;
            case 2:
                for (int i = 9; i >= 4; --i) { advance(i); line(x + i, u, x + i + 8, u + 12); }
                break;
            case 3:
                for (int i = 11; i >= 6; --i) { advance(i); line(x - i, u, x - i - 8, u + 12); }
                break;
            default:  // 5
                for (int i = 12; i <= 17; ++i) { advance(i); line(x - i, u, x - i + 8, u + 12); }
                break;
        }
    }
}

// The strings of the rivers, roads and bridges, each read once. Every one
// starts where the pen is put and moves relative to it from there on.
struct SidePaths {
    std::vector<std::array<TurtlePath, 2>> rivers;  // by side: minor, major
    std::vector<std::array<TurtlePath, 2>> roads;   // by side: pass 0, pass 1 (slanted sides)
    std::vector<TurtlePath> bridges;                // by side
};

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        text += part;
        text += ' ';
    }
    return text;
}

// A road's spokes from its start: a spoke, then five steps each followed by
// a spoke. The slanted sides step their minor axis by 1 before odd steps in
// pass 0 and before even ones in pass 1.
std::string roadText(const RoadSide& r, int pass) {
    std::string text(r.spoke);
    for (int i = 1; i <= 5; ++i) {
        const bool one = (i % 2 != 0) == (pass == 0);
        text += ' ';
        text += r.step;
        if (r.slanted) text += TurtleNumber(one ? 1 : 0);
        text += ' ';
        text += r.spoke;
    }
    return text;
}

const SidePaths& sidePaths() {
    static const SidePaths paths = [] {
        SidePaths p;
        for (int d = 0; d < 6; ++d) {
            // The side from corner a to corner b, then its tail.
            const Offset a = kCorners[d];
            const Offset b = kCorners[(d + 1) % 6];
            const std::string side = "M" + signedNumber(b.dx - a.dx) + "," + signedNumber(b.dy - a.dy) + " ";
            const RiverTail& tail = kRiverTails[d];
            p.rivers.push_back({TurtlePath(side + std::string(tail.minor)),
                                TurtlePath(side + std::string(tail.minor) + " " + std::string(tail.majorExtension))});
            p.roads.push_back({TurtlePath(roadText(kRoads[d], 0)), TurtlePath(roadText(kRoads[d], 1))});
            const auto& marks = kBridges[d].strings;
            p.bridges.emplace_back(joined({marks[0], marks[1], marks[2], marks[3], marks[4]}));
        }
        return p;
    }();
    return paths;
}

void drawRiver(Surface& g, int x, int y, int d, bool major) {
    const Offset a = kCorners[d];
    g.SetDrawingColour(kRiverColour);
    g.MovePen(x + a.dx, y + a.dy);
    g.RunTurtle(sidePaths().rivers[static_cast<std::size_t>(d)][major ? 1 : 0]);
}

void drawBridge(Surface& g, int x, int y, int d) {
    const BridgeMark& b = kBridges[d];
    g.MovePen(x + b.start.dx, y + b.start.dy);
    g.RunTurtle(sidePaths().bridges[static_cast<std::size_t>(d)]);
}

}  // namespace

std::string TurtleNumber(int value) { return (value >= 0 ? " " : "") + std::to_string(value); }

void DrawRivers(Surface& g, const MapRecord& map, int x, int y, SideRule rule) {
    const int minor = map.MinorRivers;
    const int major = map.MajorRivers;
    const int last = lastSide(rule);
    for (int d = 0; d <= last; ++d) {
        if (hasSide(minor, d)) drawRiver(g, x, y, d, false);
        if (hasSide(major, d)) drawRiver(g, x, y, d, true);
    }
}

void DrawRoads(Surface& g, const MapRecord& map, int x, int y) {
    const int roads = map.Roads;
    g.SetDrawingColour(kRoadColour);
    const SidePaths& paths = sidePaths();
    for (int d = 0; d < 6; ++d) {
        if (!hasSide(roads, d)) continue;
        const RoadSide& r = kRoads[d];
        const auto& passes = paths.roads[static_cast<std::size_t>(d)];
        // The slanted sides take two passes, twelve spokes in all.
        for (int pass = 0; pass < (r.slanted ? 2 : 1); ++pass) {
            g.MovePen(x + r.start.dx, y + r.start.dy);
            g.RunTurtle(passes[static_cast<std::size_t>(pass)]);
        }
    }
}

void DrawSideMarks(Surface& g, const MapRecord& map, const HexRecord& hex, int x, int y, SideRule rule) {
    const int crossings = map.Crossings;
    const int bridges = hex.Bridges;
    const int last = lastSide(rule);
    for (int d = 0; d <= last; ++d) {
        if (hasSide(crossings, d)) {
            g.SetDrawingColour(kCrossingColour);
            drawCrossing(g, x, y, d);
        }
        if (hasSide(bridges, d)) {
            g.SetDrawingColour(kBridgeColour);
            drawBridge(g, x, y, d);
        }
    }
}

}  // namespace vh
