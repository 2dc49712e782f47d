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
constexpr ValueField field(ValueCell cell, int blanks) {
    return {kEditPanelTopRow + cell.rowOffset, cell.column, blanks};
}
constexpr ValueField kNameField = field(kNameValue, 20);
constexpr ValueField kSizeField = field(kSizeValue, 14);
constexpr ValueField kDefensesField = field(kDefensesValue, 7);
constexpr ValueField kDocksField = field(kDocksValue, 6);
constexpr ValueField kNationField = field(kNationValue, 17);
constexpr ValueField kAllianceField = field(kAllianceValue, 13);
constexpr ValueField kCapitalField = field(kCapitalValue, 3);
constexpr ValueField kHiddenField = field(kHiddenValue, 3);
static_assert(kNameField.row == 5 && kDefensesField.row == 6 && kNationField.row == 8 && kCapitalField.row == 10);

void writeAt(MapState& s, int row, int column, std::string_view text) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    s.screen.SetTextPosition(row, column);
    s.screen.WriteText(text);
}

void blank(MapState& s, const ValueField& f) {
    writeAt(s, f.row, f.column, std::string(static_cast<std::size_t>(f.blanks), ' '));
}

void rewrite(MapState& s, const ValueField& f, std::string_view text) {
    blank(s, f);
    writeAt(s, f.row, f.column, text);
}

// A menu item that is an option shows "+" between its parentheses when on.
void markOption(std::string& item, bool on) { item[1] = on ? '+' : ' '; }

// The last three characters of the file name are the game number; 000 is a
// base set-up file.
void warnAboutBaseData(MapState& s) {
    Panel panel(s, {208, 223, 432, 256});
    s.screen.SetTextPosition(15, 28);
    s.screen.WriteText("WARNING: You are about to");
    s.screen.SetTextPosition(16, 28);
    s.screen.WriteText("alter your base setup data");
    s.input.Beep();
    s.input.WaitKeyOrClick();
    panel.Close();
    s.BaseEditWarned = -1;
}

// Saves the player's changes of HexRec, made on `read`, as one change that F6
// can take back; HexRec is then the record written. False when it was
// refused (the game could not be kept, another program changed the same
// fields) or failed.
bool saveHex(MapState& s, Hex hex, const HexRecord& read) {
    const auto written = SaveHexEdit(s, hex, read, s.HexRec);
    if (!written) return false;
    s.HexRec = written->front().record;
    return true;
}

// The army toggles. True when the fields differ from what the hex held.
bool editArmies(MapState& s) {
    std::array<std::int16_t*, 3> fields = {&s.HexRec.FreeArmy, &s.HexRec.DarkArmy, &s.HexRec.NeutralArmy};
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

// The bridge toggles of the hex's river sides, written to the hex and its
// neighbours on "Save & Exit". True when the hex's own bridge bits changed
// and were written.
bool editBridges(MapState& s, Hex hex, const HexRecord& read, std::vector<HexWrite>& written) {
    const World map = World::ReadMap(s.dir);
    if (!map.MapFileFound()) return false;
    s.MapRec = map.MapRecordOf(hex);
    const int rivers = (s.MapRec.MajorRivers | s.MapRec.MinorRivers) & 0x3F;
    if (rivers == 0) return false;

    std::array<int, kDirectionCount> state{};
    std::vector<int> sideOfItem;  // the direction of each item; -1 for "Save & Exit"
    for (int d = 0; d < kDirectionCount; ++d) {
        state[static_cast<std::size_t>(d)] = s.HexRec.Bridges & (1 << d);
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

    HexRecord edited = s.HexRec;
    bool changed = false;
    for (int d = 0; d < kDirectionCount; ++d) {
        const int bit = 1 << d;
        const int st = state[static_cast<std::size_t>(d)];
        if ((edited.Bridges & bit) != st) changed = true;
        edited.Bridges = static_cast<std::int16_t>(st != 0 ? edited.Bridges | bit : edited.Bridges & ~bit);
    }
    s.HexRec = edited;
    // The hex and every neighbour's side, set to agree with it (changed or
    // not), are one change, written together or not at all.
    const auto neighbours = [&](std::span<const std::uint8_t> content, const HexRecord& saved) {
        std::vector<HexWrite> writes;
        for (const Direction d : kDirections) {
            const auto neighbour = NeighbourHex(d, hex);
            if (!neighbour) continue;
            HexRecord other = HexRecordIn(content, *neighbour);
            const int bit = SideBit(OppositeDirection(d));
            other.Bridges = static_cast<std::int16_t>((saved.Bridges & SideBit(d)) != 0 ? other.Bridges | bit
                                                                                        : other.Bridges & ~bit);
            writes.push_back({*neighbour, other});
        }
        return writes;
    };
    auto writes = SaveHexEdit(s, hex, read, edited, neighbours);
    if (!writes) return false;
    s.HexRec = writes->front().record;
    written = std::move(*writes);
    return changed;
}

// The nation and alliance of the hex from the three menus; nothing changes
// when any of them is cancelled.
void editNation(MapState& s) {
    const int group = PopupMenu(s, 31, 46, kSubMenuTop, kNationGroupItems, "Nation List");
    if (group == 0) return;
    if (group == 4) {
        s.HexRec.Nation = 0;
        s.HexRec.Alliance = 0;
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
    s.HexRec.Nation = static_cast<std::int16_t>(nation);
    s.HexRec.Alliance = static_cast<std::int16_t>(alliance);
    blank(s, kNationField);
    blank(s, kAllianceField);
    writeAt(s, kNationField.row, kNationField.column, NationName(s, nation));
    writeAt(s, kAllianceField.row, kAllianceField.column, allianceText);
}

// A menu whose last item means 0 and whose others mean their number.
void editCoded(MapState& s, int leftCol, int rightCol, std::span<const std::string> items, std::string_view title,
               std::int16_t& value, const ValueField& f) {
    const int choice = PopupMenu(s, leftCol, rightCol, kSubMenuTop, items, title);
    if (choice == 0) return;
    value = static_cast<std::int16_t>(choice == static_cast<int>(items.size()) ? 0 : choice);
    rewrite(s, f, items[static_cast<std::size_t>(choice - 1)]);
}

// "No" or "Yes": 0 or 1, shown with one blank after it.
void editFlag(MapState& s, int rightCol, std::string_view title, std::int16_t& value, const ValueField& f) {
    const int choice = PopupMenu(s, 36, rightCol, kSubMenuTop, kNoYesItems, title);
    if (choice == 0) return;
    value = static_cast<std::int16_t>(choice - 1);
    writeAt(s, f.row, f.column, kNoYesItems[choice - 1] + " ");
}

void deleteCenter(MapState& s) {
    for (const ValueField* f : {&kNameField, &kSizeField, &kDefensesField, &kDocksField, &kNationField,
                                &kAllianceField, &kCapitalField, &kHiddenField}) {
        blank(s, *f);
    }
    HexRecord& h = s.HexRec;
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

bool EditPopulationCenter(MapState& s, std::string_view title) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    for (;;) {
        switch (PopupMenu(s, 33, 47, 14, kCenterItems, title)) {
            case 0: return false;
            case kName: {
                const std::string name = NameEntryBox(s, {208, 207, 432, 224}, NameText(s.HexRec.Name));
                if (!name.empty()) s.HexRec.Name = PaddedName(name);
                rewrite(s, kNameField, std::string(s.HexRec.Name.begin(), s.HexRec.Name.end()));
                break;
            }
            case kSize: editCoded(s, 34, 46, kSizeItems, "Size", s.HexRec.Size, kSizeField); break;
            case kDefenses: editCoded(s, 35, 45, kDefensesItems, "Defenses", s.HexRec.Defenses, kDefensesField); break;
            case kNation: editNation(s); break;
            case kDocks: editCoded(s, 36, 44, kDocksItems, "Docks", s.HexRec.Docks, kDocksField); break;
            case kCapital: editFlag(s, 45, "Capital", s.HexRec.Capital, kCapitalField); break;
            case kHidden: editFlag(s, 44, "Hidden", s.HexRec.Hidden, kHiddenField); break;
            case kDelete: deleteCenter(s); break;
            case kSaveAndExit: return true;
            default: return false;
        }
    }
}

HexEdit EditHex(MapState& s, int column, int row) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    if (s.Game.IsBaseSetup() && s.BaseEditWarned == 0) warnAboutBaseData(s);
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
    s.HexRec = *record;

    const auto savedHex = [&](bool saved) {
        if (!saved) return HexEdit{};
        return HexEdit{.written = true, .changedBridgeSides = 0, .records = {{hex, s.HexRec}}};
    };
    switch (choice) {
        case kArmyNavy: return savedHex(editArmies(s) && saveHex(s, hex, *record));
        case kPopulationCenter:
            // Saved even when nothing was altered.
            return savedHex(ShowHexInfo(s, column, row, HexInfoMode::Edit) && saveHex(s, hex, *record));
        case kBridges: {
            std::vector<HexWrite> written;
            if (!editBridges(s, hex, *record, written)) return {};
            return {.written = true,
                    .changedBridgeSides = (record->Bridges ^ s.HexRec.Bridges) & 0x3F,
                    .records = std::move(written)};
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
