// What changed between two game files of one scenario, hex by hex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/hex_facts.h"
#include "records/record_layouts.h"

namespace vh {

struct FieldChange {
    int column = 0;
    int row = 0;
    std::string place;   // the name in the new file, else in the old one
    std::string field;   // "Size", "Free People army", ...
    std::string before;  // as the hex information panel shows it
    std::string after;
};

struct ComparedGame {
    std::vector<HexRecord> records;  // 1,716, record k at index k - 1
    int scenarioCode = 0;            // 1 or 2 from the file name, 0 when the name does not tell
};

// A name of a kept version: "2950.012@3" is version 3 of the game file
// 2950.012, kept in the history folder of its directory.
struct VersionName {
    std::filesystem::path gameFile;
    int version = 0;
};
// Splits such a name; nothing for a name that does not end in "@" and a number.
std::optional<VersionName> SplitVersionName(const std::string& name);

// Reads a whole game file, or a kept version of one when the name ends in
// "@N"; nothing with a message in `error` when it is missing, not a regular
// file or shorter than 1,716 records. The scenario comes from the first four
// characters of the game file's name ("1650.007").
std::optional<ComparedGame> ReadGameFile(const std::filesystem::path& path, std::string& error);

// Every differing field, in record order and field order.
std::vector<FieldChange> CompareGames(const ComparedGame& before, const ComparedGame& after);

// Every field of one record with the words and texts of the listing, in
// record order: ("Name", "\"Carrow\""), ("Nation", "Ostmark (3)"), ...
std::vector<std::pair<std::string, std::string>> HexFieldTexts(const HexRecord& record, int scenario);

// Side labels of a side mask, "NE, E"; "None" for 0, the number itself for
// bits beyond the six sides.
std::string SidesText(int mask);

// The hex numbers of the changed hexes, each once, in record order.
std::vector<int> ChangedHexes(const std::vector<FieldChange>& changes);

// The notes and marks of the game file or kept version `path` names (see
// ReadGameFile), from the database of its directory: those of the version for
// "GAME@N", those of the game now for a file. A game without a database has
// none. Nothing, with a message in `error`, when they cannot be read.
std::optional<std::vector<HexNote>> ReadGameNotes(const std::filesystem::path& path, std::string& error);

// Every hex whose note differs in text, marks or sharing, as a change of the
// field "Note" in record order; the values are "(none)" or the text in quotes
// with its marks and sharing: "dark army seen moving north" (arrow, shared).
// The place names come from the games' records.
std::vector<FieldChange> CompareNotes(const ComparedGame& before, std::span<const HexNote> beforeNotes,
                                      const ComparedGame& after, std::span<const HexNote> afterNotes);
// How a note is shown in the listing.
std::string NoteValue(const HexNote* note);
// The changes of both lists in record order, a hex's fields before its note.
std::vector<FieldChange> InRecordOrder(std::vector<FieldChange> fields, std::vector<FieldChange> notes);

// One line of the listing: hex number, place name, field, old -> new value.
std::string FormatChange(const FieldChange& change);
// "3 changes in 2 hexes.", or "No changes." when there are none.
std::string FormatSummary(const std::vector<FieldChange>& changes);
// The same from the counts.
std::string FormatSummary(std::size_t changes, std::size_t hexes);

// The game's turn and stamps beside a game file, or those kept with a
// version for a name ending in "@N"; nothing, with the reason in `error`,
// when the directory's database cannot be read. A game without any is at
// turn 0 with nothing stamped.
struct GameAges {
    int turn = 0;
    std::vector<FactStamp> stamps;
};
std::optional<GameAges> ReadGameAges(const std::filesystem::path& path, std::string& error);

// The changes of the hexes whose facts are more than `turns` turns old in
// `ages` (HexAge: the oldest stamped group), and of those never stamped.
std::vector<FieldChange> ChangesOlderThan(const std::vector<FieldChange>& changes, const GameAges& ages, int turns);

}  // namespace vh
