#include "vh_route/route_report.h"

#include <set>

#include "map_view/map_drawing.h"
#include "records/hex_grid.h"

namespace vh {

namespace {

std::string hexText(int hex) { return HexNumberText(HexNumberColumn(hex), HexNumberRow(hex)); }

// JSON numbers of hex numbers, as the records hold them: 1010, 101.
std::string hexJson(int hex) { return std::to_string(hex); }

std::string pointsText(int points) { return std::to_string(points) + (points == 1 ? " point" : " points"); }

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::optional<int> ParseHexArgument(std::string_view text, std::string_view what, std::string& error) {
    std::string ignored;
    const auto region = ParseRegion(std::string(text) + "-" + std::string(text), ignored);
    if (text.size() != 4 || !region) {
        error = std::string(what) + " \"" + std::string(text) +
                "\" is not a hex of the map (CCRR, columns 01-44, rows 01-39)";
        return std::nullopt;
    }
    return HexNumber(region->firstColumn, region->firstRow);
}

RouteReport ComputeRouteReport(const World& world, int showIcons, const ReachRequest& request, int toHex) {
    RouteReport report;
    report.fromHex = request.startHex;
    report.toHex = toHex;
    report.options = request.options;
    report.showIcons = showIcons;
    // Without the icons the stop dialog is never shown: its sets stay empty.
    if (showIcons == 0) report.options.StopAtForts = report.options.StopAtArmies = 0;
    const std::vector<MapRecord> map = world.MapRecords();
    // With the icons off no hex record counts, as the program reads none.
    const std::vector<HexRecord> hexes = showIcons != 0 ? world.HexRecords() : std::vector<HexRecord>();
    report.route = ComputeRoute(MovementWorld{map, hexes, showIcons}, report.options, report.fromHex, toHex);
    return report;
}

std::string RouteProblem(const RouteReport& report) {
    switch (report.route.Outcome) {
        case RouteOutcome::Found:
            return {};
        case RouteOutcome::StartRefused:
            return "the unit cannot start in hex " + hexText(report.fromHex);
        case RouteOutcome::NotReached:
            break;
    }
    return hexText(report.toHex) + " is never reached from " + hexText(report.fromHex);
}

std::string RouteText(const RouteReport& report) {
    const std::string what = DescribeMovement(report.fromHex, report.options, report.showIcons);
    if (const std::string problem = RouteProblem(report); !problem.empty()) return what + ": " + problem + "\n";
    std::string text;
    for (const RouteLeg& leg : report.route.Legs) {
        text += "Turn " + std::to_string(leg.Turn) + ": " + hexText(leg.From()) + " to " + hexText(leg.To()) + ", " +
                pointsText(leg.PointsLeft) + " left\n";
    }
    const int turns = report.route.Turns();
    if (turns == 0) return text + what + ": " + hexText(report.toHex) + " is the start, 0 turns\n";
    return text + what + ": " + hexText(report.toHex) + " in " + std::to_string(turns) +
           (turns == 1 ? " turn, " : " turns, ") + pointsText(report.route.Legs.back().PointsLeft) + " left\n";
}

std::string RouteJson(const RouteReport& report) {
    std::string json = "{\"from\": " + hexJson(report.fromHex) + ", \"to\": " + hexJson(report.toHex) + ", \"turns\": ";
    const std::string problem = RouteProblem(report);
    json += problem.empty() ? std::to_string(report.route.Turns()) : "null";
    json += ", \"legs\": [";
    for (std::size_t i = 0; i < report.route.Legs.size(); ++i) {
        const RouteLeg& leg = report.route.Legs[i];
        if (i > 0) json += ", ";
        json += "{\"turn\": " + std::to_string(leg.Turn) + ", \"from\": " + hexJson(leg.From()) +
                ", \"to\": " + hexJson(leg.To()) + ", \"hexes\": [";
        for (std::size_t h = 0; h < leg.Hexes.size(); ++h) json += (h > 0 ? ", " : "") + hexJson(leg.Hexes[h]);
        json += "], \"points_left\": " + std::to_string(leg.PointsLeft) + "}";
    }
    json += "]";
    if (!problem.empty()) json += ", \"reason\": " + jsonString(problem);
    return json + "}\n";
}

void ShadeRoute(Surface& g, const AtlasLayout& layout, const Route& route) {
    std::set<int> hexes;
    for (const RouteLeg& leg : route.Legs) hexes.insert(leg.Hexes.begin(), leg.Hexes.end());
    for (const int hex : hexes) {
        const int column = HexNumberColumn(hex);
        const int row = HexNumberRow(hex);
        if (!layout.Contains(column, row)) continue;
        g.PutImage(layout.HexX(column, row) - 21, layout.HexY(row), HexMask(), PutMode::Xor);
    }
    // The number in the middle of the hex, 8 x 16 a digit.
    for (const RouteLeg& leg : route.Legs) {
        const int column = HexNumberColumn(leg.To());
        const int row = HexNumberRow(leg.To());
        if (!layout.Contains(column, row)) continue;
        const std::string digits = std::to_string(leg.Turn);
        int x = layout.HexX(column, row) - 4 * static_cast<int>(digits.size());
        const int y = layout.HexY(row) + 19;
        for (const char d : digits) {
            g.PutImage(x, y, DigitGlyph(d - '0'), PutMode::Xor);
            x += 8;
        }
    }
}

}  // namespace vh
