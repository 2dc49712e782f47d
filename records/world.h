// One game's world in memory: the 1,716 map records of "Map.Dat" and the
// 1,716 hex records of a game file, each read with one bounded whole-file
// read; the hexes that address them; the game a file name stands for; and the
// game file a hex record is written back to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"
#include "records/world_records.h"

namespace vh {

// A game: its scenario (1 or 2) and its number, 0 for the base set-up file.
// The file name and the CurrentGameId are both derived from it here and
// nowhere else.
class GameId {
public:
    // 2950.000, the game the program starts on when nothing else is known.
    GameId() = default;
    GameId(const Scenario& scenario, int number) : scenario_(&scenario), number_(number) {}

    // The game of a CurrentGameId (1000..1999 or 2000..2999), or nothing.
    static std::optional<GameId> FromCurrentGameId(int currentGameId);
    // The game of a file name "NNNN.NNN" whose first four digits are a
    // scenario's and the last three a number, or nothing.
    static std::optional<GameId> FromFileName(std::string_view name);

    const Scenario& GetScenario() const { return *scenario_; }
    int Number() const { return number_; }
    bool IsBaseSetup() const { return number_ == 0; }
    int CurrentGameId() const { return scenario_->idBase + number_; }
    // The file name of the game (BuildGameFileName): the scenario's digits +
    // "." + the number in three digits, "1650.007". FromFileName is the way
    // back.
    std::string FileName() const;
    bool operator==(const GameId& other) const {
        return scenario_->code == other.scenario_->code && number_ == other.number_;
    }

private:
    const Scenario* scenario_ = &kScenarios[1];
    int number_ = 0;
};

// The map records and one game's hex records of all 1,716 hexes, read from
// the files. Records missing from a short or absent file are all zeros, as a
// record read past the end of a file is. The records are kept as the files'
// bytes and decoded when asked for, so that a read costs no more than the
// hexes looked at.
class World : public WorldRecords {
public:
    World();

    // Reads "Map.Dat" and `gameFileName` from `dir`, at most 1,716 records'
    // bytes of each.
    static World Read(const std::filesystem::path& dir, std::string_view gameFileName);
    // A world of the given records (1,716 of each, record k at index k - 1;
    // missing ones are zeros), for drawing without files.
    static World FromRecords(std::span<const MapRecord> map, std::span<const HexRecord> hexes);
    // The records of one hex only, one record read from each file, the other
    // hexes left all zeros: for redrawing a single hex.
    static World ReadHex(const std::filesystem::path& dir, std::string_view gameFileName, Hex hex);
    // The records of the listed hexes only, each file opened once: for
    // redrawing a few hexes. ReadMapHexes leaves all hex records zeros.
    static World ReadHexes(const std::filesystem::path& dir, std::string_view gameFileName, std::span<const Hex> hexes);
    static World ReadMapHexes(const std::filesystem::path& dir, std::span<const Hex> hexes);
    // The map's records only, with the hexes left all zeros.
    static World ReadMap(const std::filesystem::path& dir);
    // The game file's records only, with the map left all zeros.
    static World ReadGame(const std::filesystem::path& dir, std::string_view gameFileName);

    // Whole records each file held (0..1,716), and whether it was there.
    int MapRecordsRead() const { return mapRead_; }
    int HexRecordsRead() const { return hexesRead_; }
    bool MapFileFound() const { return mapFound_; }
    bool GameFileFound() const { return gameFound_; }

private:
    void readMap(const std::filesystem::path& dir);
    void readGame(const std::filesystem::path& dir, std::string_view gameFileName);

    int mapRead_ = 0;
    int hexesRead_ = 0;
    bool mapFound_ = false;
    bool gameFound_ = false;
};

// One hex's record of a change to a game file.
struct HexWrite {
    Hex hex;
    HexRecord record;
};

// The game file opened for writing hex records.
class GameFile {
public:
    // Nothing when the file is missing or cannot be opened for writing.
    static std::optional<GameFile> Open(const std::filesystem::path& dir, std::string_view gameFileName);

    // The hex's record as the file holds it; nothing on a read error.
    std::optional<HexRecord> Read(Hex hex) const;
    // Writes the hex's record in place under the directory's write lock, to
    // the file the name stands for now, and flushes it to disk (WriteRecords);
    // false when it could not be written.
    [[nodiscard]] bool Write(Hex hex, const HexRecord& record);
    // Writes a change of several hexes' records completely or not at all,
    // whenever the program may be stopped (WriteRecords). False, with
    // nothing changed, when it could not be written.
    [[nodiscard]] bool WriteTogether(std::span<const HexWrite> writes);

private:
    GameFile(RecordFile file, std::filesystem::path dir, std::string name)
        : file_(std::move(file)), dir_(std::move(dir)), name_(std::move(name)) {}
    RecordFile file_;
    std::filesystem::path dir_;
    std::string name_;
};

}  // namespace vh
