#include "map_utility/hex_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map_utility/entry_fields.h"
#include "map_utility/game_changes.h"
#include "map_utility/hex_info.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

// The bridge menu's items of the six sides, by direction.
constexpr std::array<std::string_view, kDirectionCount> kDirectionOptionLabels = {"( ) NE", "( ) E",  "( ) SE",
                                                                                 "( ) SW", "( ) W",  "( ) NW"};

// The numbers are menu answers, which count from 1, so the order here must match kEditorItems, and
// CenterChoice must match kCenterItems in the same way.
enum EditorChoice { kArmyNavy = 1, kPopulationCenter = 2, kBridges = 3 };
enum CenterChoice {
    kName = 1, kSize, kDefenses, kNation, kDocks, kCapital, kHidden, kDelete, kSaveAndExit,
};

const std::string kEditorItems[] = {"Army/Navy", "Population Center", "Bridges"};
const std::string kCenterItems[] = {"Name", "Size", "Defenses", "Nation", "Docks",
                                    "Capital", "Hidden", "Delete", "Save & Exit"};
const std::string kSizeItems[] = {"Camp", "Village", "Town", "Major Town", "City", "None"};
const std::string kDefensesItems[] = {"Tower", "Fort", "Castle", "Keep", "Citadel", "None"};
const std::string kNationGroupItems[] = {"Free People", "Dark Servants", "Neutrals", "Unknown"};
const std::string kAllianceItems[] = {"Free People", "Dark Servants", "Neutrals"};
const std::string kDocksItems[] = {"Harbor", "Port", "None"};
const std::string kNoYesItems[] = {"No", "Yes"};

// The population-centre editor's menus all open with their first item on
// this row, below the information panel's header.
constexpr int kSubMenuTop = 14;

// A value of the information panel in edit mode and how many cells the
// editor blanks before rewriting it.
struct ValueField {
    int row;
    int column;
    int blanks;
};
// Turns a value's row offset within the panel into a screen row for the edit-mode panel, so the
// editor overwrites values exactly where ShowHexInfo drew them.
constexpr ValueField field(ValueCell cell, int blanks) {
    return {kEditPanelTopRow + cell.rowOffset, cell.column, blanks};
}
// Each blank count has to cover the longest text its field can show: 7 cells for "Citadel", 6 for
// "Harbor", 13 for "Dark Servants". With fewer, the end of a long old value would stay behind a
// shorter new one.
constexpr ValueField kNameField = field(kNameValue, 20);
constexpr ValueField kSizeField = field(kSizeValue, 14);
constexpr ValueField kDefensesField = field(kDefensesValue, 7);
constexpr ValueField kDocksField = field(kDocksValue, 6);
constexpr ValueField kNationField = field(kNationValue, 17);
constexpr ValueField kAllianceField = field(kAllianceValue, 13);
constexpr ValueField kCapitalField = field(kCapitalValue, 3);
constexpr ValueField kHiddenField = field(kHiddenValue, 3);
static_assert(kNameField.row == 5 && kDefensesField.row == 6 && kNationField.row == 8 && kCapitalField.row == 10);

// A value of the hex panel, in the panel's glyphs.
void writeValue(RunContext& s, const ValueField& f, std::string_view text) {
    s.screen.WriteTextAt(f.row, f.column, text, s.glyphs.InvertedGlyphTable);
}

void blank(RunContext& s, const ValueField& f) {
    writeValue(s, f, std::string(static_cast<std::size_t>(f.blanks), ' '));
}

void rewrite(RunContext& s, const ValueField& f, std::string_view text) {
    blank(s, f);
    writeValue(s, f, text);
}

// A menu item that is an option shows "+" between its parentheses when on.
void markOption(std::string& item, bool on) { item[1] = on ? '+' : ' '; }

// The last three characters of the file name are the game number; 000 is a
// base set-up file.
void warnAboutBaseData(RunContext& s) {
    Panel panel(s, {208, 223, 432, 256});
    s.screen.WriteTextAt(15, 28, "WARNING: You are about to", s.glyphs.InvertedGlyphTable);
    s.screen.WriteTextAt(16, 28, "alter your base setup data", s.glyphs.InvertedGlyphTable);
    s.input.Beep();
    s.input.WaitKeyOrClick();
    panel.Close();
}

// Saves `edited`, the player's changes of `read`, as one change that F6 can
// take back, and answers the record written. Nothing when it was refused
// (the game could not be kept, another program changed the same fields) or
// failed.
std::optional<HexRecord> saveHex(MapState& s, Hex hex, const HexRecord& read, const HexRecord& edited) {
    const auto written = SaveHexEdit(s, hex, read, edited);
    if (!written) return std::nullopt;
    return written->front().record;
}

// The army toggles of `h`. True when the fields differ from what it held.
bool editArmies(RunContext& s, HexRecord& h) {
    std::array<std::int16_t*, 3> fields = {&h.FreeArmy, &h.DarkArmy, &h.NeutralArmy};
    const std::array<std::int16_t, 3> before = {*fields[0], *fields[1], *fields[2]};
    for (;;) {
        std::vector<std::string> items = {"( ) Free People", "( ) Dark Servant", "( ) Neutral", "Save & Exit"};
        for (std::size_t i = 0; i < fields.size(); ++i) markOption(items[i], *fields[i] != 0);
        const int choice = PopupMenu(s, 31, 48, 14, items, "Army/Navy");
        if (choice >= 1 && choice <= 3) {
            std::int16_t& f = *fields[static_cast<std::size_t>(choice - 1)];
            f = f == 1 ? 0 : 1;
            continue;
        }
        if (choice == 0) {
            for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = before[i];
        }
        break;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (*fields[i] != before[i]) return true;
    }
    return false;
}

// The bridge toggles of the river sides of the hex, as `read`, written to the
// hex and its neighbours on "Save & Exit", the hex's record first. True when
// the hex's own bridge bits changed and were written.
bool editBridges(MapState& s, Hex hex, const HexRecord& read, std::vector<HexWrite>& written) {
    const World map = World::ReadMap(s.dir);
    if (!map.MapFileFound()) return false;
    const MapRecord mapRecord = map.MapRecordOf(hex);
    const int rivers = (mapRecord.MajorRivers | mapRecord.MinorRivers) & 0x3F;
    if (rivers == 0) return false;

    std::array<int, kDirectionCount> state{};
    std::vector<int> sideOfItem;  // the direction of each item; -1 for "Save & Exit"
    for (int d = 0; d < kDirectionCount; ++d) {
        state[static_cast<std::size_t>(d)] = read.Bridges & (1 << d);
        if (rivers & (1 << d)) sideOfItem.push_back(d);
    }
    sideOfItem.push_back(-1);

    for (;;) {
        std::vector<std::string> items;
        for (int d : sideOfItem) {
            if (d < 0) {
                items.emplace_back("Save & Exit");
            } else {
                items.emplace_back(kDirectionOptionLabels[static_cast<std::size_t>(d)]);
                markOption(items.back(), state[static_cast<std::size_t>(d)] != 0);
            }
        }
        const int choice = PopupMenu(s, 34, 46, 15, items, "Bridges");
        if (choice < 1 || choice > static_cast<int>(items.size())) return false;
        const int d = sideOfItem[static_cast<std::size_t>(choice - 1)];
        if (d < 0) break;
        int& st = state[static_cast<std::size_t>(d)];
        st = st != 0 ? 0 : (1 << d);
    }

    HexRecord edited = read;
    bool changed = false;
    for (int d = 0; d < kDirectionCount; ++d) {
        const int bit = 1 << d;
        const int st = state[static_cast<std::size_t>(d)];
        if ((edited.Bridges & bit) != st) changed = true;
        edited.Bridges = static_cast<std::int16_t>(st != 0 ? edited.Bridges | bit : edited.Bridges & ~bit);
    }
    // The hex and every neighbour's side, set to agree with it (changed or
    // not), are one change, written together or not at all.
    const auto neighbours = [&](std::span<const std::uint8_t> content, const HexRecord& saved) {
        std::vector<HexWrite> writes;
        for (const Direction d : kDirections) {
            const auto neighbour = NeighbourHex(d, hex);
            if (!neighbour) continue;
            HexRecord other = DecodeHexRecord(HexRecordBytesAt(content, neighbour->RecordNumber()));
            const int bit = SideBit(OppositeDirection(d));
            other.Bridges = static_cast<std::int16_t>((saved.Bridges & SideBit(d)) != 0 ? other.Bridges | bit
                                                                                        : other.Bridges & ~bit);
            writes.push_back({*neighbour, other});
        }
        return writes;
    };
    auto writes = SaveHexEdit(s, hex, read, edited, neighbours);
    if (!writes) return false;
    written = std::move(*writes);
    return changed;
}

// The nation and alliance of `h` from the three menus; nothing changes when
// any of them is cancelled.
void editNation(MapState& s, HexRecord& h) {
    const int group = PopupMenu(s, 31, 46, kSubMenuTop, kNationGroupItems, "Nation List");
    if (group == 0) return;
    if (group == 4) {
        h.Nation = 0;
        h.Alliance = 0;
        blank(s, kNationField);
        blank(s, kAllianceField);
        return;
    }
    const int first = 10 * (group - 1) + 1;
    const int count = group == 3 ? 5 : 10;
    std::vector<std::string> names;
    for (int n = first; n < first + count; ++n) names.push_back(NationName(s, n));
    const int pick = PopupMenu(s, 30, 49, kSubMenuTop, names, "Nations");
    if (pick == 0) return;
    const int nation = first + pick - 1;

    int alliance = 0;
    std::string allianceText;
    if (nation <= 20) {
        alliance = nation <= 10 ? kFreePeople : kDarkServants;
        allianceText = kNationGroupItems[group - 1];
    } else {
        alliance = PopupMenu(s, 32, 47, kSubMenuTop, kAllianceItems, "Alliance");
        if (alliance == 0) return;
        allianceText = kAllianceItems[alliance - 1];
    }
    h.Nation = static_cast<std::int16_t>(nation);
    h.Alliance = static_cast<std::int16_t>(alliance);
    blank(s, kNationField);
    blank(s, kAllianceField);
    writeValue(s, kNationField, NationName(s, nation));
    writeValue(s, kAllianceField, allianceText);
}

// A menu whose last item means 0 and whose others mean their number.
void editCoded(RunContext& s, int leftCol, int rightCol, std::span<const std::string> items, std::string_view title,
               std::int16_t& value, const ValueField& f) {
    const int choice = PopupMenu(s, leftCol, rightCol, kSubMenuTop, items, title);
    if (choice == 0) return;
    value = static_cast<std::int16_t>(choice == static_cast<int>(items.size()) ? 0 : choice);
    rewrite(s, f, items[static_cast<std::size_t>(choice - 1)]);
}

// "No" or "Yes": 0 or 1, shown with one blank after it.
void editFlag(RunContext& s, int rightCol, std::string_view title, std::int16_t& value, const ValueField& f) {
    const int choice = PopupMenu(s, 36, rightCol, kSubMenuTop, kNoYesItems, title);
    if (choice == 0) return;
    value = static_cast<std::int16_t>(choice - 1);
    writeValue(s, f, kNoYesItems[choice - 1] + " ");
}

void deleteCenter(RunContext& s, HexRecord& h) {
    for (const ValueField* f : {&kNameField, &kSizeField, &kDefensesField, &kDocksField, &kNationField,
                                &kAllianceField, &kCapitalField, &kHiddenField}) {
        blank(s, *f);
    }
    h.Name = PaddedName("");
    h.Nation = 0;
    h.Alliance = 0;
    h.Size = 0;
    h.Capital = 0;
    h.Defenses = 0;
    h.Docks = 0;
    h.Hidden = 0;
}

}  // namespace

std::optional<HexRecord> EditPopulationCenter(MapState& s, std::string_view title, HexRecord h) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    for (;;) {
        switch (PopupMenu(s, 33, 47, 14, kCenterItems, title)) {
            case 0: return std::nullopt;
            case kName: {
                const std::string name = NameEntryBox(s, {208, 207, 432, 224}, NameText(h.Name));
                if (!name.empty()) h.Name = PaddedName(name);
                rewrite(s, kNameField, std::string(h.Name.begin(), h.Name.end()));
                break;
            }
            case kSize: editCoded(s, 34, 46, kSizeItems, "Size", h.Size, kSizeField); break;
            case kDefenses: editCoded(s, 35, 45, kDefensesItems, "Defenses", h.Defenses, kDefensesField); break;
            case kNation: editNation(s, h); break;
            case kDocks: editCoded(s, 36, 44, kDocksItems, "Docks", h.Docks, kDocksField); break;
            case kCapital: editFlag(s, 45, "Capital", h.Capital, kCapitalField); break;
            case kHidden: editFlag(s, 44, "Hidden", h.Hidden, kHiddenField); break;
            case kDelete: deleteCenter(s, h); break;
            case kSaveAndExit: return h;
            default: return std::nullopt;
        }
    }
}

HexEdit EditHex(MapState& s, int column, int row) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    if (s.Game.IsBaseSetup() && !s.BaseEditWarned) {
        warnAboutBaseData(s);
        s.BaseEditWarned = true;
    }
    if (!OnMap(column, row)) return {};

    const int choice = PopupMenu(s, 31, 50, 15, kEditorItems, "Hex: " + HexNumberText(column, row));
    if (choice == 0) return {};

    // Without a game file that can be written there is nothing to edit. It is
    // not kept open: another program may put a new file in its place while
    // the dialog is up, and the save reads the file again.
    const Hex hex{column, row};
    std::optional<HexRecord> record;
    if (auto game = GameFile::Open(s.dir, s.GameFileName())) {
        record = game->Read(hex);
    } else {
        ShowWriteFailed(s);
        return {};
    }
    if (!record) return {};

    const auto savedHex = [&](const std::optional<HexRecord>& saved) {
        if (!saved) return HexEdit{};
        return HexEdit{.written = true, .changedBridgeSides = 0, .records = {{hex, *saved}}};
    };
    switch (choice) {
        case kArmyNavy: {
            HexRecord edited = *record;
            if (!editArmies(s, edited)) return {};
            return savedHex(saveHex(s, hex, *record, edited));
        }
        case kPopulationCenter: {
            // Saved even when nothing was altered.
            const auto edited = ShowHexInfo(s, column, row, HexInfoMode::Edit);
            if (!edited) return {};
            return savedHex(saveHex(s, hex, *record, *edited));
        }
        case kBridges: {
            std::vector<HexWrite> written;
            if (!editBridges(s, hex, *record, written)) return {};
            const int changedSides = (record->Bridges ^ written.front().record.Bridges) & 0x3F;
            return {.written = true, .changedBridgeSides = changedSides, .records = std::move(written)};
        }
        default: return {};
    }
}

World EditedWorld(const MapState& s, Hex hex, const HexEdit& edit) {
    std::vector<Hex> drawn = {hex};
    for (const Direction d : kDirections) {
        if ((edit.changedBridgeSides & SideBit(d)) == 0) continue;
        if (const auto n = NeighbourHex(d, hex)) drawn.push_back(*n);
    }
    const bool allWritten = std::ranges::all_of(drawn, [&](Hex h) {
        return std::ranges::any_of(edit.records, [h](const HexWrite& w) { return w.hex == h; });
    });
    World world = allWritten ? World::ReadMapHexes(s.dir, drawn) : World::ReadHexes(s.dir, s.GameFileName(), drawn);
    for (const HexWrite& w : edit.records) world.SetHexRecord(w.hex, w.record);
    return world;
}

}  // namespace vh
