#include "vh_compare/game_compare.h"

#include <algorithm>
#include <array>

#include "hex_texts/hex_texts.h"
#include "records/world.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/world.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "world/nation_names.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// The code 0 stands for a name that GameId does not accept; CompareGames then falls back on the
// other game's scenario.
int ScenarioOfName(const std::string& name) {
    const auto game = GameId::FromFileName(name);
    return game ? game->GetScenario().code : 0;
}

// A name as text: trailing blanks dropped, any byte outside printable ASCII
// shown as \xNN, so that two names differing only there still look different.
std::string shownName(const std::array<char, kNameSize>& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (char ch : NameText(name)) {
        // Where char is signed, a byte above 127 would be negative and byte >> 4 would index
        // before the start of kHex. With the cast, byte E9 splits into 14 and 9 and is shown as
        // \xE9.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte < 127) {
            text += ch;
        } else {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
    }
    return text;
}

// The quotes keep a hex whose name really reads (none) apart from a hex without a name.
std::string nameValue(const std::array<char, kNameSize>& name) {
    const std::string text = shownName(name);
    return text.empty() ? "(none)" : "\"" + text + "\"";
}

// A coded field as the panel shows it; a code the panel has no text for is
// shown as its number.
std::string codeText(std::string_view text, int code) {
    return text.empty() ? std::to_string(code) : std::string(text);
}

std::string sizeText(int size) { return size == 0 ? "None" : codeText(SizeText(size), size); }
std::string allianceText(int alliance) {
    return alliance == kUnknown ? "Unknown" : codeText(AllianceText(alliance), alliance);
}

// "Yes" and "No" as the panel has them; a flag other than 0 or 1 also shows
// its value, so that 1 and 2 are told apart.
std::string flagText(int flag) {
    std::string text(YesNoText(flag));
    if (flag != 0 && flag != 1) text += " (" + std::to_string(flag) + ")";
    return text;
}

// The number stays beside the name, so two nation numbers never read alike, even if their names
// do. Only a nation without a name in this scenario is shown as the bare number.
std::string nationText(int scenario, int nation) {
    if (nation == 0) return "None";
    const std::string_view name = NationNameOf(scenario, nation);
    if (name.empty()) return std::to_string(nation);
    return std::string(name) + " (" + std::to_string(nation) + ")";
}

// Every field of the record after the name, in record order, with its name
// in the listing and its text.
struct CodedField {
    // A row pairs a pointer to a record member with the function that words its value. All
    // functions share one signature so that the table can hold them; only nationText uses the
    // scenario, and the lambdas capture nothing, as a plain function pointer requires.
    std::string_view name;
    std::int16_t HexRecord::*member;
    std::string (*text)(int scenario, int value);
};
// A row added here appears in both the comparison and the field listing, at its place in the
// table. The name is an array and not a 16-bit code, so both users handle it separately, ahead of
// this table.
const CodedField kCodedFields[] = {
    {"Nation", &HexRecord::Nation, nationText},
    {"Alliance", &HexRecord::Alliance, [](int, int v) { return allianceText(v); }},
    {"Size", &HexRecord::Size, [](int, int v) { return sizeText(v); }},
    {"Capital", &HexRecord::Capital, [](int, int v) { return flagText(v); }},
    {"Defenses", &HexRecord::Defenses, [](int, int v) { return codeText(DefensesText(v), v); }},
    {"Docks", &HexRecord::Docks, [](int, int v) { return codeText(DocksText(v), v); }},
    {"Hidden", &HexRecord::Hidden, [](int, int v) { return flagText(v); }},
    {"Free People army", &HexRecord::FreeArmy, [](int, int v) { return flagText(v); }},
    {"Dark Servants army", &HexRecord::DarkArmy, [](int, int v) { return flagText(v); }},
    {"Neutral army", &HexRecord::NeutralArmy, [](int, int v) { return flagText(v); }},
    {"Bridges", &HexRecord::Bridges, [](int, int v) { return SidesText(v); }},
};

}  // namespace

std::string SidesText(int mask) {
    if (mask < 0 || mask > 63) return std::to_string(mask);
    std::string text;
    for (const Direction d : kDirections) {
        if ((mask & SideBit(d)) == 0) continue;
        text += (text.empty() ? "" : ", ") + std::string(DirectionName(d));
    }
    return text.empty() ? "None" : text;
}

namespace {

// The caller must have checked that there are at least kHexCount * kHexRecordSize bytes; the
// fixed-size spans are cut from the raw pointer without a check of their own. Bytes beyond that
// are ignored.
ComparedGame DecodeGame(std::span<const std::uint8_t> bytes, const std::string& name) {
    ComparedGame game;
    game.scenarioCode = ScenarioOfName(name);
    game.records.reserve(kHexCount);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHexCount); ++k) {
        game.records.push_back(DecodeHexRecord(
            std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + k * kHexRecordSize, kHexRecordSize)));
    }
    return game;
}

std::optional<ComparedGame> ReadVersion(const VersionName& v, std::string& error) {
    const fs::path dir = v.gameFile.has_parent_path() ? v.gameFile.parent_path() : fs::path(".");
    const std::string name = v.gameFile.filename().string();
    std::string why;
    const auto bytes = GameHistory(dir, name).Read(v.version, why);
    if (!bytes) {
        error = v.gameFile.string() + "@" + std::to_string(v.version) + ": " + why;
        return std::nullopt;
    }
    // This check is what DecodeGame depends on. A longer version passes, and only its first
    // kHexCount records are used.
    if (bytes->size() < static_cast<std::size_t>(kHexCount) * kHexRecordSize) {
        error = v.gameFile.string() + "@" + std::to_string(v.version) + ": damaged, " + std::to_string(bytes->size()) +
                " bytes where a game file holds " + std::to_string(kHexCount * kHexRecordSize);
        return std::nullopt;
    }
    return DecodeGame(*bytes, name);
}

}  // namespace

std::optional<VersionName> SplitVersionName(const std::string& name) {
    const std::size_t at = name.rfind('@');
    // The last "@" counts, so earlier ones stay part of the path. The limit of 10 includes the "@"
    // and leaves at most nine digits, so the version cannot overflow an int. In "2950.012@3" the
    // "@" is at 8 and 10 - 8 = 2 passes, giving version 3; "@0" is refused below.
    if (at == std::string::npos || at == 0 || at + 1 == name.size() || name.size() - at > 10) return std::nullopt;
    int version = 0;
    for (std::size_t i = at + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        version = version * 10 + (name[i] - '0');
    }
    if (version < 1) return std::nullopt;
    return VersionName{name.substr(0, at), version};
}

std::optional<ComparedGame> ReadGameFile(const fs::path& path, std::string& error) {
    // The version form is tried first, so a path ending in "@" and a valid number is never opened
    // as a file of that name.
    if (const auto version = SplitVersionName(path.string())) return ReadVersion(*version, error);
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string name = path.filename().string();
    if (name.empty() || !FindEntry(dir, name)) {
        error = path.string() + ": no such game file";
        return std::nullopt;
    }
    if (!RegularFileExists(dir, name)) {
        error = path.string() + ": not a game file (not a regular file)";
        return std::nullopt;
    }
    const std::int64_t length = FileLength(dir, name);
    // Checked ahead of the reads, so that a short file is reported as damaged with its length and
    // not as a read error.
    if (length < static_cast<std::int64_t>(kHexCount * kHexRecordSize)) {
        error = path.string() + ": damaged, " + std::to_string(length) + " bytes where a game file holds " +
                std::to_string(kHexCount * kHexRecordSize);
        return std::nullopt;
    }
    auto file = RecordFile::Open(dir, name, kHexRecordSize, RecordFile::Access::ReadOnly);
    if (!file) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    ComparedGame game;
    game.scenarioCode = ScenarioOfName(name);
    game.records.reserve(kHexCount);
    HexRecordBytes bytes{};
    // RecordFile counts records from 1, while game.records holds record k at index k - 1.
    for (int k = 1; k <= kHexCount; ++k) {
        if (!file->Read(k, bytes)) {
            error = path.string() + ": read error";
            return std::nullopt;
        }
        game.records.push_back(DecodeHexRecord(bytes));
    }
    return game;
}

std::vector<FieldChange> CompareGames(const ComparedGame& before, const ComparedGame& after) {
    // The newer game's scenario decides the nation names; with 0 there and 1 in the older game, 1
    // is used. If neither is known, 0 is passed on.
    const int scenario = after.scenarioCode != 0 ? after.scenarioCode : before.scenarioCode;
    std::vector<FieldChange> changes;
    const std::size_t count = std::min(before.records.size(), after.records.size());
    for (std::size_t i = 0; i < count; ++i) {
        const HexRecord& a = before.records[i];
        const HexRecord& b = after.records[i];
        if (a == b) continue;
        const int k = static_cast<int>(i) + 1;
        // A hex that lost its name is still listed under the old one.
        const std::string place = !shownName(b.Name).empty() ? shownName(b.Name) : shownName(a.Name);
        const auto add = [&](std::string_view field, std::string from, std::string to) {
            changes.push_back({RecordColumn(k), RecordRow(k), place, std::string(field), std::move(from), std::move(to)});
        };
        if (a.Name != b.Name) add("Name", nameValue(a.Name), nameValue(b.Name));
        for (const CodedField& f : kCodedFields) {
            if (a.*f.member != b.*f.member) add(f.name, f.text(scenario, a.*f.member), f.text(scenario, b.*f.member));
        }
    }
    return changes;
}

std::vector<std::pair<std::string, std::string>> HexFieldTexts(const HexRecord& h, int scenario) {
    std::vector<std::pair<std::string, std::string>> fields;
    fields.emplace_back("Name", nameValue(h.Name));
    for (const CodedField& f : kCodedFields) fields.emplace_back(f.name, f.text(scenario, h.*f.member));
    return fields;
}

std::optional<std::vector<HexNote>> ReadGameNotes(const fs::path& path, std::string& error) {
    const auto version = SplitVersionName(path.string());
    const fs::path file = version ? version->gameFile : path;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const GameFacts facts(dir, file.filename().string());
    if (version) {
        std::string why;
        auto kept = facts.OfVersion(version->version, why);
        if (!kept) {
            error = path.string() + ": " + why;
            return std::nullopt;
        }
        return std::move(kept->notes);
    }
    GameFacts::Known known = facts.Read();
    if (!known.trouble.empty()) {
        error = known.trouble;
        return std::nullopt;
    }
    return std::move(known.facts.notes);
}

std::string NoteValue(const HexNote* note) {
    if (note == nullptr) return "(none)";
    std::string marks;
    for (const std::string_view name : MarkNames(note->marks)) marks += std::string(name) + ", ";
    return "\"" + note->text + "\" (" + marks + (note->shared ? "shared" : "private") + ")";
}

std::vector<FieldChange> CompareNotes(const ComparedGame& before, std::span<const HexNote> beforeNotes,
                                      const ComparedGame& after, std::span<const HexNote> afterNotes) {
    const auto placeOf = [](const ComparedGame& game, int hex) {
        const auto k = static_cast<std::size_t>(hex - 1);
        return k < game.records.size() ? shownName(game.records[k].Name) : std::string();
    };
    const auto same = [](const HexNote& a, const HexNote& b) {
        return a.text == b.text && a.marks == b.marks && a.shared == b.shared;
    };
    std::vector<FieldChange> changes;
    const auto add = [&](int hex, const HexNote* from, const HexNote* to) {
        std::string place = placeOf(after, hex);
        if (place.empty()) place = placeOf(before, hex);
        changes.push_back({RecordColumn(hex), RecordRow(hex), place, "Note", NoteValue(from), NoteValue(to)});
    };
    // Both lists are in hex order: walk them side by side.
    std::size_t i = 0, j = 0;
    while (i < beforeNotes.size() || j < afterNotes.size()) {
        const HexNote* a = i < beforeNotes.size() ? &beforeNotes[i] : nullptr;
        const HexNote* b = j < afterNotes.size() ? &afterNotes[j] : nullptr;
        if (b == nullptr || (a != nullptr && a->hex < b->hex)) {
            add(a->hex, a, nullptr);
            ++i;
        } else if (a == nullptr || b->hex < a->hex) {
            add(b->hex, nullptr, b);
            ++j;
        } else {
            if (!same(*a, *b)) add(a->hex, a, b);
            ++i;
            ++j;
        }
    }
    return changes;
}

std::vector<FieldChange> InRecordOrder(std::vector<FieldChange> fields, std::vector<FieldChange> notes) {
    std::vector<FieldChange> all = std::move(fields);
    all.insert(all.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    std::stable_sort(all.begin(), all.end(), [](const FieldChange& x, const FieldChange& y) {
        return RecordNumber(x.column, x.row) < RecordNumber(y.column, y.row);
    });
    return all;
}

std::vector<int> ChangedHexes(const std::vector<FieldChange>& changes) {
    std::vector<int> hexes;
    for (const auto& c : changes) {
        const int hex = HexNumber(c.column, c.row);
        // Comparing with the last number is enough because CompareGames puts all changes of a hex
        // side by side. Three changes, two of them in the first hex, give two numbers; a reordered
        // list could give the same hex twice.
        if (hexes.empty() || hexes.back() != hex) hexes.push_back(hex);
    }
    return hexes;
}

std::string FormatChange(const FieldChange& c) {
    std::string place = c.place.empty() ? "-" : c.place;
    // resize() both pads and cuts, so the field names line up however long the place name is.
    place.resize(20, ' ');
    return HexNumberText(c.column, c.row) + "  " + place + "  " + c.field + ": " + c.before + " \u2192 " + c.after;
}

std::string FormatSummary(const std::vector<FieldChange>& changes) {
    return FormatSummary(changes.size(), ChangedHexes(changes).size());
}

std::string FormatSummary(std::size_t changes, std::size_t hexes) {
    if (changes == 0) return "No changes.";
    auto plural = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return plural(changes, "change", "changes") + " in " + plural(hexes, "hex.", "hexes.");
}

std::optional<GameAges> ReadGameAges(const fs::path& path, std::string& error) {
    const auto version = SplitVersionName(path.string());
    const fs::path file = version ? version->gameFile : path;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string name = file.filename().string();
    const GameFacts facts(dir, name);
    if (!version) {
        GameFacts::Known known = facts.Read();
        if (!known.trouble.empty()) {
            error = known.trouble;
            return std::nullopt;
        }
        return GameAges{known.turn, std::move(known.facts.stamps)};
    }
    const HistoryListing listing = GameHistory(dir, name).List();
    const auto kept = std::find_if(listing.versions.begin(), listing.versions.end(),
                                   [&](const KeptVersion& v) { return v.number == version->version; });
    std::string why;
    auto keptFacts = kept != listing.versions.end() ? facts.OfVersion(version->version, why) : std::nullopt;
    if (!keptFacts) {
        error = path.string() + ": " + (why.empty() ? "no such version" : why);
        return std::nullopt;
    }
    return GameAges{kept->turn, std::move(keptFacts->stamps)};
}

std::vector<FieldChange> ChangesOlderThan(const std::vector<FieldChange>& changes, const GameAges& ages, int turns) {
    std::vector<FieldChange> older;
    for (const FieldChange& c : changes) {
        const auto age = HexAge(ages.stamps, RecordNumber(c.column, c.row), ages.turn);
        if (!age || *age > turns) older.push_back(c);
    }
    return older;
}

}  // namespace vh
