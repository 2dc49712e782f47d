#include "vh_page/reach.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

#include "map_view/map_drawing.h"
#include "records/ascii_case.h"
#include "records/record_layouts.h"
#include "records/file_names.h"
#include "records/record_file.h"

namespace vh {

namespace {

struct Word {
    std::string_view word;
    int value;
};
// The words must be in lower case, since what is given is folded before it is compared.
constexpr Word kUnits[] = {{"cavalry", kCavalry}, {"infantry", kInfantry}, {"ships", kShips}};
// Alliance bits of the stop sets, as the stop dialog's rows.
constexpr Word kAlliances[] = {{"free", 1}, {"dark", 2}, {"neutral", 4}};

// "free,dark,neutral" (any of them, any case) or "all" or "none" to a bit set.
std::optional<int> parseAlliances(std::string_view text, std::string& error) {
    const std::string all = LowerAscii(text);
    if (all == "all") return 7;
    if (all == "none") return 0;
    int bits = 0;
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t comma = std::min(all.find(',', start), all.size());
        const std::string_view item = std::string_view(all).substr(start, comma - start);
        const auto it = std::find_if(std::begin(kAlliances), std::end(kAlliances),
                                     [&](const Word& w) { return w.word == item; });
        if (it == std::end(kAlliances)) {
            error = "alliance list \"" + std::string(text) +
                    "\" is not a list of free, dark and neutral separated by commas (or all, none)";
            return std::nullopt;
        }
        bits |= it->value;
        start = comma + 1;
    }
    return bits;
}

}  // namespace

// The options of a unit's run, after the start hex.
#define VH_MOVEMENT_USAGE                                                                \
    "  --unit cavalry|infantry|ships   the unit type (cavalry)\n"                        \
    "  --depleted           depleted food stores (supplied)\n"                           \
    "  --force-march        force march, not for ships (normal conditions)\n"            \
    "  --evasive            evasive strategy (normal)\n"                                 \
    "  --stop-at-forts LIST   fortifications of these alliances end movement\n"          \
    "  --stop-at-armies LIST  armies of these alliances end movement\n"                  \
    "                       LIST: free,dark,neutral in any choice, or all (none)\n"      \
    "                       The stops, bridges and docks count only while the\n"         \
    "                       icons are on in MParams.Dat, as in the program.\n"

const char* const kReachUsage =
    "  --reach HEX          shade every hex the movement model reaches from HEX (CCRR)\n" VH_MOVEMENT_USAGE;
const char* const kMovementUsage = VH_MOVEMENT_USAGE;

// Tells a caller whether the option stands alone or takes a value. The names must agree with those
// SetReachOption accepts.
ReachOptionKind ReachOptionKindOf(std::string_view name) {
    if (name == "--depleted" || name == "--force-march" || name == "--evasive") return ReachOptionKind::Flag;
    if (name == "--reach" || name == "--unit" || name == "--stop-at-forts" || name == "--stop-at-armies") {
        return ReachOptionKind::Value;
    }
    return ReachOptionKind::None;
}

bool SetReachOption(ReachRequest& request, std::string_view name, std::string_view value, std::string& error) {
    MovementOptions& o = request.options;
    if (name == "--depleted") {
        o.Depleted = 1;
    } else if (name == "--force-march") {
        o.ForceMarch = 1;
    } else if (name == "--evasive") {
        o.Evasive = 1;
    } else if (name == "--reach") {
        std::string ignored;
        const auto region = ParseRegion(std::string(value) + "-" + std::string(value), ignored);
        if (value.size() != 4 || !region) {
            error = "start hex \"" + std::string(value) + "\" is not a hex of the map (CCRR, columns 01-44, rows 01-39)";
            return false;
        }
        request.startHex = HexNumber(region->firstColumn, region->firstRow);
    } else if (name == "--unit") {
        const std::string word = LowerAscii(value);
        const auto it =
            std::find_if(std::begin(kUnits), std::end(kUnits), [&](const Word& w) { return w.word == word; });
        if (it == std::end(kUnits)) {
            error = "unit \"" + std::string(value) + "\" is not cavalry, infantry or ships";
            return false;
        }
        o.UnitType = it->value;
    } else if (name == "--stop-at-forts" || name == "--stop-at-armies") {
        const auto bits = parseAlliances(value, error);
        if (!bits) return false;
        (name == "--stop-at-forts" ? o.StopAtForts : o.StopAtArmies) = *bits;
        request.stopsGiven = true;
    } else {
        error = "unknown option " + std::string(name);
        return false;
    }
    return true;
}

namespace {

void addOptions(CLI::App& app, ReachRequest& request, bool withReach) {
    // Each value option takes one value per use and is used once: a second
    // --reach is refused in these words, not taken for the last one given.
    const auto valueOption = [&app, &request](const std::string& name, const std::string& value,
                                              const std::string& text) {
        app.add_option_function<std::vector<std::string>>(
               name,
               [&request, name](const std::vector<std::string>& values) {
                   if (values.size() > 1) throw CLI::ValidationError(name + " may be given only once");
                   std::string error;
                   const std::string value = values.empty() ? std::string() : values.front();
                   if (!SetReachOption(request, name, value, error)) throw CLI::ValidationError(error);
               },
               text)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->type_name(value);
    };
    const auto flag = [&app, &request](const std::string& name, const std::string& text) {
        app.add_flag_callback(
            name,
            [&request, name] {
                std::string error;
                SetReachOption(request, name, "", error);
            },
            text);
    };
    if (withReach) valueOption("--reach", "HEX", "shade every hex the movement model reaches from HEX (CCRR)");
    valueOption("--unit", "UNIT", "cavalry, infantry or ships (cavalry)");
    flag("--depleted", "depleted food stores (supplied)");
    flag("--force-march", "force march, not for ships (normal conditions)");
    flag("--evasive", "evasive strategy (normal)");
    valueOption("--stop-at-forts", "LIST", "fortifications of these alliances end movement: free,dark,neutral or all");
    valueOption("--stop-at-armies", "LIST", "armies of these alliances end movement: free,dark,neutral or all");
}

}  // namespace

void AddReachOptions(CLI::App& app, ReachRequest& request) { addOptions(app, request, true); }

void AddMovementOptions(CLI::App& app, ReachRequest& request) { addOptions(app, request, false); }

std::string ReachRequestProblem(const ReachRequest& request) {
    const MovementOptions& o = request.options;
    const MovementOptions defaults;
    // The unit and the flags are judged by whether they differ from their defaults, the stop sets
    // by stopsGiven, so that an explicit "none" without a start hex is refused too.
    const bool companions = o.UnitType != defaults.UnitType || o.Depleted != 0 || o.ForceMarch != 0 ||
                            o.Evasive != 0 || request.stopsGiven;
    if (request.startHex == 0 && companions) return "the movement options need --reach HEX";
    // The options dialog turns Force March back to Normal for ships.
    if (o.UnitType == kShips && o.ForceMarch != 0) return "--force-march is not open to ships";
    return {};
}

int ReadShowIcons(const std::filesystem::path& dir) {
    ParamsRecordBytes bytes{};
    // A missing or short file reads as 0s, as the program's first run does.
    if (auto file = RecordFile::Open(dir, kParamsFileName, kParamsRecordSize, RecordFile::Access::ReadOnly)) {
        // Clearing the bytes again keeps a read that failed halfway from being decoded in part.
        if (!file->Read(1, bytes)) bytes = {};
    }
    return ShowIconsOf(DecodeParamsRecord(bytes));
}

// The request must have a start hex. An empty result means that the model refused the hex for this
// unit, with the reason in `error`.
std::optional<ReachResult> ComputeReach(const World& world, int showIcons, const ReachRequest& request,
                                        std::string& error) {
    const int column = HexNumberColumn(request.startHex);
    const int row = HexNumberRow(request.startHex);
    // A copy, so that the request stays as given while the result records the options the run
    // really used.
    MovementOptions options = request.options;
    // Without the icons the stop dialog is never shown: its sets stay empty.
    if (showIcons == 0) options.StopAtForts = options.StopAtArmies = 0;
    const std::vector<MapRecord> map = world.MapRecords();
    // With the icons off no hex record counts, as the program reads none.
    const std::vector<HexRecord> hexes = showIcons != 0 ? world.HexRecords() : std::vector<HexRecord>();
    const MovementWorld movementWorld{map, hexes, showIcons};
    const auto result = ComputeMovement(movementWorld, options, column, row);
    if (!result) {
        error = "the unit cannot start in hex " + HexNumberText(column, row);
        return std::nullopt;
    }
    ReachResult reach;
    reach.startHex = request.startHex;
    reach.options = options;
    reach.showIcons = showIcons;
    // -1 marks a hex not reached; 0 will not do, because a unit can arrive with no points left.
    reach.pointsLeft.fill(-1);
    // Hexes and RemainingPoints run in parallel, so i picks the hex and its points together.
    // Entries of 0 hold no hex.
    for (std::size_t i = 0; i < result->Hexes.size(); ++i) {
        const int hex = result->Hexes[i];
        if (hex == 0) continue;
        const int k = RecordNumber(HexNumberColumn(hex), HexNumberRow(hex));
        reach.pointsLeft[static_cast<std::size_t>(k - 1)] = result->RemainingPoints[i];
        ++reach.reachedCount;
    }
    return reach;
}

void ShadeReach(Surface& g, const AtlasLayout& layout, const ReachResult& reach) {
    for (int k = 1; k <= kHexCount; ++k) {
        if (reach.pointsLeft[static_cast<std::size_t>(k - 1)] < 0) continue;
        const int column = RecordColumn(k);
        const int row = RecordRow(k);
        if (!layout.Contains(column, row)) continue;
        // HexX gives the centre line and the mask's left edge lies 21 pixels before it. Xor means
        // that shading the same picture twice takes the shade away again, so each hex is drawn
        // once.
        g.PutImage(layout.HexX(column, row) - 21, layout.HexY(row), HexMask(), PutMode::Xor);
    }
}

std::string DescribeReach(const ReachResult& reach) {
    return DescribeMovement(reach.startHex, reach.options, reach.showIcons) + ": " +
           std::to_string(reach.reachedCount) + " hexes";
}

std::string DescribeMovement(int startHex, const MovementOptions& o, int showIcons) {
    static constexpr std::string_view kUnitNames[] = {"Cavalry", "Infantry", "Ships"};
    std::string text = std::string(kUnitNames[std::clamp(o.UnitType, 0, 2)]) + " from " +
                       HexNumberText(HexNumberColumn(startHex), HexNumberRow(startHex));
    text += o.Depleted != 0 ? ", depleted" : ", supplied";
    if (o.ForceMarch != 0) text += ", force march";
    if (o.Evasive != 0) text += ", evasive";
    const auto alliances = [](int bits) {
        std::string list;
        for (const Word& w : kAlliances) {
            if ((bits & w.value) != 0) list += (list.empty() ? "" : ",") + std::string(w.word);
        }
        return list;
    };
    if (o.StopAtForts != 0) text += ", stops at forts of " + alliances(o.StopAtForts);
    if (o.StopAtArmies != 0) text += ", stops at armies of " + alliances(o.StopAtArmies);
    if (showIcons == 0) text += " (icons off: no forts, armies, bridges or docks count)";
    return text;
}

}  // namespace vh
