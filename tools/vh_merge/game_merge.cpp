#include "vh_merge/game_merge.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "records/directory_lock.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/world.h"
#include "share_data/share_data.h"
#include "vh_compare/game_compare.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kGameBytes = static_cast<std::size_t>(kHexCount) * kHexRecordSize;
constexpr std::int64_t kAllyFileLimit = std::int64_t{64} << 20;
// The groups of vh-compare's fields, and the note after them.
constexpr std::size_t kNotePart = kFactGroups.size();

std::size_t PartOfField(std::string_view field) {
    if (field == "Free People army") return static_cast<std::size_t>(FactGroup::FreeArmy);
    if (field == "Dark Servants army") return static_cast<std::size_t>(FactGroup::DarkArmy);
    if (field == "Neutral army") return static_cast<std::size_t>(FactGroup::NeutralArmy);
    if (field == "Bridges") return static_cast<std::size_t>(FactGroup::Bridges);
    return static_cast<std::size_t>(FactGroup::Centre);  // name, nation, alliance, size, ...
}

const HexNote* FindNote(const std::vector<HexNote>& notes, int hex) {
    const auto at = std::lower_bound(notes.begin(), notes.end(), hex,
                                     [](const HexNote& n, int h) { return n.hex < h; });
    return at != notes.end() && at->hex == hex ? &*at : nullptr;
}

// What one group of one hex comes to.
enum class Outcome { Kept, Taken, Confirmed, Resourced, Conflict, ConflictTaken };

struct Decision {
    int hex = 0;
    std::size_t part = 0;  // a FactGroup, or kNotePart
    Outcome outcome = Outcome::Kept;
    std::optional<int> turn;  // theirs; nothing when never stamped
    std::string source;       // what the merged group names as its source
};

// A rank of a stamp or note: nothing (never stamped) below every turn.
std::optional<int> Rank(const FactStamp* s) { return s ? std::optional<int>(s->turn) : std::nullopt; }
std::optional<int> Rank(const HexNote* n) { return n ? std::optional<int>(n->turn) : std::nullopt; }

template <typename Entry>
Decision Decide(int hex, std::size_t part, const Entry* mine, const Entry* theirs, bool differ,
                const MergeRules& rules) {
    Decision d{hex, part, Outcome::Kept, Rank(theirs), {}};
    d.source = rules.ally;
    const auto rankMine = Rank(mine), rankTheirs = Rank(theirs);
    if (rankTheirs > rankMine) {
        d.outcome = differ ? Outcome::Taken : Outcome::Confirmed;
    } else if (rankTheirs == rankMine) {
        if (differ) {
            const bool take = rules.preferTheirs ||
                              std::find(rules.take.begin(), rules.take.end(), hex) != rules.take.end();
            d.outcome = take ? Outcome::ConflictTaken : Outcome::Conflict;
        } else if (mine != nullptr && d.source < mine->source) {
            d.outcome = Outcome::Resourced;
        }
    }
    return d;
}

// A text from an ally's file as the listing prints it: control characters
// (a terminal's escape sequences among them) and bytes that are no UTF-8 as
// \xNN, so that what a file holds can never drive the terminal.
std::string Shown(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    const auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) {
                escape(c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The length of a well-formed sequence, else 0.
        std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (i + n > text.size()) n = 0;
        for (std::size_t j = 1; j < n; ++j) {
            if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) n = 0;
        }
        const auto second = n != 0 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (n == 3 && ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F))) n = 0;
        if (n == 4 && ((c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))) n = 0;
        // U+0080 to U+009F are control characters too.
        if (n == 2 && c == 0xC2 && second <= 0x9F) n = 0;
        if (n == 0) {
            escape(c);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string Suffix(const Decision& d) {
    std::string text = "  (" + (d.turn ? "turn " + std::to_string(*d.turn) : std::string("not stamped")) + ", " +
                       (d.source.empty() ? std::string("mine") : Shown(d.source));
    if (d.outcome == Outcome::ConflictTaken) text += "; conflict, theirs taken";
    return text + ")";
}

std::string ConflictSuffix(const Decision& d) {
    return d.turn ? "  (turn " + std::to_string(*d.turn) + " on both sides; mine kept)"
                  : std::string("  (stamped on neither side; mine kept)");
}

std::string NoteText(const HexNote* n) {
    if (n == nullptr) return "(none)";
    return "\"" + Shown(n->text) + "\"" + (n->shared ? "" : " (private)");
}

std::string MarksText(const HexNote* n) { return n == nullptr || n->marks.empty() ? "(none)" : Shown(n->marks); }

// The lines of a note's change, or of a conflict over one.
std::vector<FieldChange> NoteChanges(int hex, const std::string& place, const HexNote* from, const HexNote* to) {
    std::vector<FieldChange> out;
    const int column = RecordColumn(hex), row = RecordRow(hex);
    if ((from ? from->text : "") != (to ? to->text : "") || (from == nullptr) != (to == nullptr)) {
        out.push_back({column, row, place, "Note", NoteText(from), NoteText(to)});
    }
    if (MarksText(from) != MarksText(to)) out.push_back({column, row, place, "Marks", MarksText(from), MarksText(to)});
    return out;
}

std::string PlaceOf(const HexRecord& r) { return NameText(r.Name); }

}  // namespace

MergeResult MergeGames(const MergeSide& mine, const MergeSide& theirs, const MergeRules& rules, int scenario) {
    MergeResult r;
    r.merged.records = mine.records;
    std::vector<Decision> decisions;
    std::vector<Decision> conflicts;
    std::vector<FactStamp> stamps;
    std::vector<HexNote> notes;
    stamps.reserve(mine.stamps.size() + theirs.stamps.size());
    const std::size_t count = std::min(mine.records.size(), theirs.records.size());
    auto mineStamp = mine.stamps.begin(), theirStamp = theirs.stamps.begin();
    for (std::size_t i = 0; i < count; ++i) {
        const int hex = static_cast<int>(i) + 1;
        const HexRecord& m = mine.records[i];
        const HexRecord& t = theirs.records[i];
        HexRecord& out = r.merged.records[i];
        for (const FactGroup g : kFactGroups) {
            // Both lists are in hex, then group order: walked side by side.
            const auto at = [&](auto& it, const std::vector<FactStamp>& list) -> const FactStamp* {
                while (it != list.end() && std::pair{it->hex, it->group} < std::pair{hex, g}) ++it;
                return it != list.end() && it->hex == hex && it->group == g ? &*it : nullptr;
            };
            const FactStamp* ms = at(mineStamp, mine.stamps);
            const FactStamp* ts = at(theirStamp, theirs.stamps);
            const Decision d = Decide(hex, static_cast<std::size_t>(g), ms, ts, FactGroupDiffers(m, t, g), rules);
            switch (d.outcome) {
                case Outcome::Kept:
                    if (ms) stamps.push_back(*ms);
                    break;
                case Outcome::Conflict:
                    if (ms) stamps.push_back(*ms);
                    conflicts.push_back(d);
                    break;
                case Outcome::Taken:
                case Outcome::Confirmed:
                case Outcome::Resourced:
                case Outcome::ConflictTaken:
                    CopyFactGroup(out, t, g);
                    if (ts) stamps.push_back({hex, g, ts->turn, d.source});
                    decisions.push_back(d);
                    break;
            }
        }
        const HexNote* mn = FindNote(mine.notes, hex);
        const HexNote* tn = FindNote(theirs.notes, hex);
        const bool differ = tn != nullptr && (mn == nullptr || mn->text != tn->text || mn->marks != tn->marks);
        const Decision d = tn == nullptr ? Decision{hex, kNotePart, Outcome::Kept, {}, {}}
                                         : Decide(hex, kNotePart, mn, tn, differ, rules);
        if (d.outcome == Outcome::Kept || d.outcome == Outcome::Conflict) {
            if (mn) notes.push_back(*mn);
            if (d.outcome == Outcome::Conflict) conflicts.push_back(d);
        } else {
            HexNote taken = *tn;
            taken.source = d.source;
            // Whether a note is shared stays the player's choice.
            if (mn) taken.shared = mn->shared;
            notes.push_back(std::move(taken));
            decisions.push_back(d);
        }
    }
    r.merged.stamps = std::move(stamps);
    r.merged.notes = std::move(notes);

    // The lines: vh-compare's of the records, sorted out by group.
    // Indexed by record number and group: (hex - 1) * groups + group.
    const auto slot = [](int hex, std::size_t part) { return static_cast<std::size_t>(hex - 1) * kNotePart + part; };
    const auto byPart = [&](const std::vector<HexRecord>& before, const std::vector<HexRecord>& after) {
        std::vector<std::vector<FieldChange>> lines(static_cast<std::size_t>(kHexCount) * kNotePart);
        for (FieldChange& c : CompareGames({before, scenario}, {after, scenario})) {
            lines[slot(RecordNumber(c.column, c.row), PartOfField(c.field))].push_back(std::move(c));
        }
        return lines;
    };
    const auto changeLines = byPart(mine.records, r.merged.records);
    std::vector<int> listedHexes;
    for (const Decision& d : decisions) {
        const std::size_t before = r.changes.size();
        const HexRecord& record = r.merged.records[static_cast<std::size_t>(d.hex - 1)];
        const std::string place = PlaceOf(record);
        const std::string suffix = Suffix(d);
        if (d.part == kNotePart) {
            const HexNote* from = FindNote(mine.notes, d.hex);
            const HexNote* to = FindNote(r.merged.notes, d.hex);
            for (const FieldChange& c : NoteChanges(d.hex, place, from, to)) r.changes.push_back(FormatChange(c) + suffix);
        } else {
            for (const FieldChange& c : changeLines[slot(d.hex, d.part)]) r.changes.push_back(FormatChange(c) + suffix);
        }
        if (r.changes.size() == before) {
            // The same values, now stamped newer, or by a source first in order:
            // "1406  Merrowford            Centre: confirmed".
            std::string what(d.part == kNotePart ? std::string_view("Note") : FactGroupName(static_cast<FactGroup>(d.part)));
            what[0] = static_cast<char>(what[0] - 'a' + 'A');
            std::string shown = place.empty() ? "-" : place;
            shown.resize(20, ' ');
            const std::string word =
                d.outcome == Outcome::Resourced ? "the same, seen also by " + Shown(d.source) : "confirmed";
            r.changes.push_back(HexNumberText(RecordColumn(d.hex), RecordRow(d.hex)) + "  " + shown + "  " + what + ": " +
                                word + suffix);
        }
        if (listedHexes.empty() || listedHexes.back() != d.hex) listedHexes.push_back(d.hex);
    }
    r.hexes = listedHexes;
    r.changedHexes = listedHexes.size();

    if (!conflicts.empty()) {
        std::vector<HexRecord> theirView = mine.records;
        for (const Decision& d : conflicts) {
            if (d.part != kNotePart) {
                CopyFactGroup(theirView[static_cast<std::size_t>(d.hex - 1)], theirs.records[static_cast<std::size_t>(d.hex - 1)],
                          static_cast<FactGroup>(d.part));
            }
        }
        const auto conflictLines = byPart(mine.records, theirView);
        std::vector<int> conflictHexes;
        for (const Decision& d : conflicts) {
            const std::string place = PlaceOf(mine.records[static_cast<std::size_t>(d.hex - 1)]);
            if (d.part == kNotePart) {
                for (const FieldChange& c :
                     NoteChanges(d.hex, place, FindNote(mine.notes, d.hex), FindNote(theirs.notes, d.hex))) {
                    r.conflicts.push_back(FormatChange(c) + ConflictSuffix(d));
                }
            } else {
                for (const FieldChange& c : conflictLines[slot(d.hex, d.part)]) {
                    r.conflicts.push_back(FormatChange(c) + ConflictSuffix(d));
                }
            }
            if (conflictHexes.empty() || conflictHexes.back() != d.hex) conflictHexes.push_back(d.hex);
        }
        r.conflictHexes = conflictHexes.size();
    }
    return r;
}

std::vector<std::string> MergeListing(const MergeResult& result) {
    std::vector<std::string> out = result.changes;
    out.push_back(FormatSummary(result.changes.size(), result.changedHexes));
    if (result.conflicts.empty()) {
        out.push_back("No conflicts.");
        return out;
    }
    out.insert(out.end(), result.conflicts.begin(), result.conflicts.end());
    const auto plural = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    out.push_back(plural(result.conflicts.size(), "conflict", "conflicts") + " in " +
                  plural(result.conflictHexes, "hex", "hexes") +
                  ", mine kept: --prefer theirs or --take HEX takes theirs.");
    return out;
}

namespace {

std::vector<HexRecord> DecodeRecords(std::span<const std::uint8_t> bytes) {
    std::vector<HexRecord> records;
    records.reserve(kHexCount);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHexCount); ++k) {
        records.push_back(DecodeHexRecord(
            std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + k * kHexRecordSize, kHexRecordSize)));
    }
    return records;
}

fs::path DirOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

}  // namespace

std::optional<MergeSide> ReadMergeSide(const fs::path& dir, const std::string& gameName, std::string& error) {
    if (!FindEntry(dir, gameName) || !RegularFileExists(dir, gameName)) {
        error = gameName + ": no such game file";
        return std::nullopt;
    }
    const auto bytes = ReadWholeFile(dir, gameName);
    if (!bytes) {
        error = gameName + ": cannot be read";
        return std::nullopt;
    }
    if (bytes->size() < kGameBytes) {
        error = gameName + ": damaged, " + std::to_string(bytes->size()) + " bytes where a game file holds " +
                std::to_string(kGameBytes);
        return std::nullopt;
    }
    const auto known = GameFacts(dir, gameName).Read();
    if (!known.trouble.empty()) {
        error = known.trouble;
        return std::nullopt;
    }
    return MergeSide{DecodeRecords(*bytes), known.facts.stamps, known.facts.notes};
}

std::optional<AllyGame> ReadAllyFile(const fs::path& path, std::string& error) {
    const fs::path dir = DirOf(path);
    const std::string name = path.filename().string();
    if (name.empty() || !FindEntry(dir, name) || !RegularFileExists(dir, name)) {
        error = path.string() + ": no such file";
        return std::nullopt;
    }
    // A shared page is well under a megabyte; a file far larger is no ally's.
    if (FileLength(dir, name) > kAllyFileLimit) {
        error = path.string() + ": too large for a shared page or a game file";
        return std::nullopt;
    }
    const auto bytes = ReadWholeFile(dir, name);
    if (!bytes) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    AllyGame ally;
    if (HasShareElement(text)) {
        std::string why;
        auto shared = ReadShareElement(text, why);
        if (!shared) {
            error = path.string() + ": " + why;
            return std::nullopt;
        }
        ally.name = shared->from.empty() ? name : shared->from;
        ally.game = shared->game;
        ally.side = {std::move(shared->records), std::move(shared->stamps), std::move(shared->notes)};
        return ally;
    }
    if (bytes->size() < kGameBytes || !GameId::FromFileName(name)) {
        error = path.string() + ": neither a page made by vh-page --share nor a game file";
        return std::nullopt;
    }
    const auto known = GameFacts(dir, name).Read();
    if (!known.trouble.empty()) {
        error = path.string() + ": " + known.trouble;
        return std::nullopt;
    }
    ally.name = name;
    ally.game = name;
    ally.side.records = DecodeRecords(*bytes);
    ally.side.stamps = known.facts.stamps;
    for (const HexNote& n : known.facts.notes) {
        if (n.shared) ally.side.notes.push_back(n);
    }
    return ally;
}

MergeWrite WriteMerge(const fs::path& dir, const std::string& gameName, const AllyGame& ally, const MergeRules& rules,
                      const std::string& label) {
    MergeWrite w;
    DirectoryLock::Refusal refusal = DirectoryLock::Refusal::Busy;
    const auto lock = DirectoryLock::Acquire(dir, kDirectoryLockWait, &refusal);
    if (!lock) {
        w.outcome = refusal == DirectoryLock::Refusal::Busy ? MergeWrite::Outcome::Busy : MergeWrite::Outcome::Failed;
        w.error = refusal == DirectoryLock::Refusal::Busy ? "Game file " + gameName + " is in use by another program"
                                                          : dir.string() + " cannot be opened";
        return w;
    }
    const auto mine = ReadMergeSide(dir, gameName, w.error);
    if (!mine) return w;
    const auto game = GameId::FromFileName(gameName);
    w.result = MergeGames(*mine, ally.side, rules, game ? game->GetScenario().code : 0);
    if (!w.result.Changes()) {
        w.outcome = MergeWrite::Outcome::Unchanged;
        return w;
    }
    const auto kept = GameHistory(dir, gameName).KeepGameFile(CurrentKeptTime(), label);
    if (kept.outcome != GameHistory::KeepOutcome::Kept && kept.outcome != GameHistory::KeepOutcome::AlreadyKept) {
        w.outcome = kept.outcome == GameHistory::KeepOutcome::Busy ? MergeWrite::Outcome::Busy : MergeWrite::Outcome::Failed;
        w.error = "History of " + gameName + " could not be written: " + kept.error;
        return w;
    }
    w.version = kept.number;
    auto bytes = ReadWholeFile(dir, gameName);
    if (!bytes || bytes->size() < kGameBytes) {
        w.error = gameName + ": cannot be read";
        return w;
    }
    for (std::size_t k = 0; k < w.result.merged.records.size(); ++k) {
        const auto record = EncodeHexRecord(w.result.merged.records[k]);
        std::copy(record.begin(), record.end(), bytes->begin() + static_cast<std::ptrdiff_t>(k * kHexRecordSize));
    }
    const auto written =
        GameFacts(dir, gameName).ReplaceGame(*bytes, HexFacts{w.result.merged.stamps, w.result.merged.notes});
    if (!written.Written()) {
        w.outcome = written.outcome == GameFacts::Outcome::Busy ? MergeWrite::Outcome::Busy : MergeWrite::Outcome::Failed;
        w.error = written.error;
        return w;
    }
    w.outcome = MergeWrite::Outcome::Written;
    return w;
}

}  // namespace vh
