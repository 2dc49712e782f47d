#include "records/world.h"

#include <algorithm>
#include <array>
#include <span>

namespace vh {

namespace {

// The first 1,716 records' bytes of a file, zeros past its end; false when
// the file is missing or unreadable (then all zeros).
bool readRecords(const std::filesystem::path& dir, std::string_view name, std::size_t recordSize,
                 std::vector<std::uint8_t>& out, int& wholeRecords) {
    // At most 1,716 times 42, or 72,072 bytes, for a game file and 24,024 for the map; whatever a
    // longer file holds after that is ignored.
    const std::size_t total = static_cast<std::size_t>(kHexCount) * recordSize;
    auto bytes = ReadFileStart(dir, name, total);
    if (!bytes) {
        out.clear();
        wholeRecords = 0;
        return false;
    }
    out = std::move(*bytes);
    // A cut-off last record is not counted, but its bytes stay: 100 bytes of 42-byte records count
    // as 2, and recordAt still hands out the 16 left over.
    wholeRecords = static_cast<int>(out.size() / recordSize);
    return true;
}

}  // namespace

std::optional<GameId> GameId::FromCurrentGameId(int currentGameId) {
    // Division rounds towards zero, so without this test -5 would give code 0 and number -5.
    if (currentGameId < 0) return std::nullopt;
    // The thousands are the scenario's code and the rest is the game's number: 2007 is game 7 of
    // scenario 2.
    const Scenario* s = ScenarioByCode(currentGameId / 1000);
    if (s == nullptr) return std::nullopt;
    return GameId(*s, currentGameId % 1000);
}

std::optional<GameId> GameId::FromFileName(std::string_view name) {
    // The fixed length leaves exactly three characters after the dot, so the number can only be 0
    // to 999.
    if (name.size() != 8 || name[4] != '.') return std::nullopt;
    int number = 0;
    for (char ch : name.substr(5)) {
        if (ch < '0' || ch > '9') return std::nullopt;
        number = number * 10 + (ch - '0');
    }
    for (const Scenario& s : kScenarios) {
        if (name.substr(0, 4) == s.digits) return GameId(s, number);
    }
    return std::nullopt;
}

std::string GameId::FileName() const {
    std::string number = std::to_string(number_);
    while (number.size() < 3) number.insert(number.begin(), '0');
    return std::string(scenario_->digits) + "." + number;
}

World::World() = default;

World World::Read(const std::filesystem::path& dir, std::string_view gameFileName) {
    World w;
    w.readMap(dir);
    w.readGame(dir, gameFileName);
    return w;
}

World World::FromRecords(std::span<const MapRecord> map, std::span<const HexRecord> hexes) {
    World w;
    for (std::size_t k = 0; k < map.size() && k < static_cast<std::size_t>(kHexCount); ++k) {
        w.SetMapRecord(Hex::FromRecordNumber(static_cast<int>(k) + 1), map[k]);
    }
    for (std::size_t k = 0; k < hexes.size() && k < static_cast<std::size_t>(kHexCount); ++k) {
        w.SetHexRecord(Hex::FromRecordNumber(static_cast<int>(k) + 1), hexes[k]);
    }
    return w;
}

namespace {

// The listed hexes' records of one file into `bytes`, the file opened once;
// a record it does not hold stays zeros. False when it could not be opened.
bool readListed(const std::filesystem::path& dir, std::string_view name, std::size_t size, std::span<const Hex> hexes,
                std::vector<std::uint8_t>& bytes) {
    const auto file = RecordFile::Open(dir, name, size, RecordFile::Access::ReadOnly);
    if (!file) return false;
    for (const Hex hex : hexes) {
        if (!hex.IsOnMap()) continue;
        const std::span<std::uint8_t> record = RecordRoom(bytes, RecordOffset(hex, size), size);
        if (!file->Read(hex.RecordNumber(), record)) std::fill(record.begin(), record.end(), 0);
    }
    return true;
}

}  // namespace

World World::ReadHex(const std::filesystem::path& dir, std::string_view gameFileName, Hex hex) {
    // A hex off the map opens no file, so both found flags stay false even where the files exist.
    if (!hex.IsOnMap()) return World();
    return ReadHexes(dir, gameFileName, std::span<const Hex>(&hex, 1));
}

World World::ReadHexes(const std::filesystem::path& dir, std::string_view gameFileName, std::span<const Hex> hexes) {
    // The counts of whole records stay 0 on this path, as only the full reads set them.
    World w = ReadMapHexes(dir, hexes);
    w.gameFound_ = readListed(dir, gameFileName, kHexRecordSize, hexes, w.hexes_);
    return w;
}

World World::ReadMapHexes(const std::filesystem::path& dir, std::span<const Hex> hexes) {
    World w;
    w.mapFound_ = readListed(dir, kMapFileName, kMapRecordSize, hexes, w.map_);
    return w;
}

World World::ReadMap(const std::filesystem::path& dir) {
    World w;
    w.readMap(dir);
    return w;
}

World World::ReadGame(const std::filesystem::path& dir, std::string_view gameFileName) {
    World w;
    w.readGame(dir, gameFileName);
    return w;
}

void World::readMap(const std::filesystem::path& dir) {
    mapFound_ = readRecords(dir, kMapFileName, kMapRecordSize, map_, mapRead_);
}

void World::readGame(const std::filesystem::path& dir, std::string_view gameFileName) {
    gameFound_ = readRecords(dir, gameFileName, kHexRecordSize, hexes_, hexesRead_);
}

std::optional<GameFile> GameFile::Open(const std::filesystem::path& dir, std::string_view gameFileName) {
    auto file = RecordFile::Open(dir, gameFileName, kHexRecordSize, RecordFile::Access::ReadWrite);
    if (!file) return std::nullopt;
    return GameFile(std::move(*file), dir, std::string(gameFileName));
}

std::optional<HexRecord> GameFile::Read(Hex hex) const {
    HexRecordBytes bytes{};
    if (!file_.Read(hex.RecordNumber(), bytes)) return std::nullopt;
    return DecodeHexRecord(bytes);
}

bool GameFile::Write(Hex hex, const HexRecord& record) {
    // Through the file's name, not the descriptor: another program may have
    // put a new file in its place since it was opened.
    const HexWrite write{hex, record};
    return WriteTogether(std::span<const HexWrite>(&write, 1));
}

bool GameFile::WriteTogether(std::span<const HexWrite> writes) {
    std::vector<RecordWrite> records;
    records.reserve(writes.size());
    for (const auto& w : writes) {
        const HexRecordBytes bytes = EncodeHexRecord(w.record);
        records.push_back({w.hex.RecordNumber(), {bytes.begin(), bytes.end()}});
    }
    // This goes by name and not through file_. On failure nothing has changed on disk, so file_ is
    // still the right file and is kept.
    if (!WriteRecords(dir_, name_, kHexRecordSize, records)) return false;
    // A change of several records puts a new file in place: reopen it, so
    // that later writes reach the file the name now stands for.
    if (auto reopened = RecordFile::Open(dir_, name_, kHexRecordSize, RecordFile::Access::ReadWrite)) {
        file_ = std::move(*reopened);
    }
    return true;
}

}  // namespace vh
