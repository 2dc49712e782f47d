#include "records/world.h"

#include <span>

namespace vh {

namespace {

// The first 1,716 records of a file, decoded; all zeros past its end.
template <typename Record, std::size_t Size, typename Decode>
bool readRecords(const std::filesystem::path& dir, std::string_view name, std::vector<Record>& out, int& wholeRecords,
                 Decode decode) {
    constexpr std::size_t kBytes = static_cast<std::size_t>(kHexCount) * Size;
    auto bytes = ReadFileStart(dir, name, kBytes);
    const bool found = bytes.has_value();
    std::vector<std::uint8_t> all = found ? std::move(*bytes) : std::vector<std::uint8_t>{};
    wholeRecords = static_cast<int>(all.size() / Size);
    all.resize(kBytes, 0);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHexCount); ++k) {
        out[k] = decode(std::span<const std::uint8_t, Size>(all.data() + k * Size, Size));
    }
    return found;
}

}  // namespace

std::optional<GameId> GameId::FromCurrentGameId(int currentGameId) {
    if (currentGameId < 0) return std::nullopt;
    const Scenario* s = ScenarioByCode(currentGameId / 1000);
    if (s == nullptr) return std::nullopt;
    return GameId(*s, currentGameId % 1000);
}

std::optional<GameId> GameId::FromFileName(std::string_view name) {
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

std::string BuildGameFileName(const GameId& game) {
    std::string number = std::to_string(game.Number());
    while (number.size() < 3) number.insert(number.begin(), '0');
    return std::string(game.GetScenario().digits) + "." + number;
}

std::string GameId::FileName() const { return BuildGameFileName(*this); }

World::World() : map_(kHexCount), hexes_(kHexCount) {
    // A record read from nowhere is all zeros, its name included.
    const HexRecordBytes zeros{};
    const HexRecord zero = DecodeHexRecord(zeros);
    for (HexRecord& h : hexes_) h = zero;
}

World World::Read(const std::filesystem::path& dir, std::string_view gameFileName) {
    World w;
    w.readMap(dir);
    w.readGame(dir, gameFileName);
    return w;
}

World World::ReadGame(const std::filesystem::path& dir, std::string_view gameFileName) {
    World w;
    w.readGame(dir, gameFileName);
    return w;
}

void World::readMap(const std::filesystem::path& dir) {
    mapFound_ = readRecords<MapRecord, kMapRecordSize>(dir, kMapFileName, map_, mapRead_,
                                                       [](auto b) { return DecodeMapRecord(b); });
}

void World::readGame(const std::filesystem::path& dir, std::string_view gameFileName) {
    gameFound_ = readRecords<HexRecord, kHexRecordSize>(dir, gameFileName, hexes_, hexesRead_,
                                                        [](auto b) { return DecodeHexRecord(b); });
}

std::optional<GameFile> GameFile::Open(const std::filesystem::path& dir, std::string_view gameFileName) {
    auto file = RecordFile::Open(dir, gameFileName, kHexRecordSize, RecordFile::Access::ReadWrite);
    if (!file) return std::nullopt;
    return GameFile(std::move(*file));
}

std::optional<HexRecord> GameFile::Read(Hex hex) const {
    HexRecordBytes bytes{};
    if (!file_.Read(hex.RecordNumber(), bytes)) return std::nullopt;
    return DecodeHexRecord(bytes);
}

bool GameFile::Write(Hex hex, const HexRecord& record) { return file_.Write(hex.RecordNumber(), EncodeHexRecord(record)); }

}  // namespace vh
