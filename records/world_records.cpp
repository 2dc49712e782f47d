#include "records/world_records.h"

#include <algorithm>
#include <array>

namespace vh {

std::size_t RecordOffset(Hex hex, std::size_t recordSize) {
    return static_cast<std::size_t>(hex.RecordNumber() - 1) * recordSize;
}

std::span<std::uint8_t> RecordRoom(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    if (bytes.size() < offset + size) bytes.resize(offset + size, 0);
    return std::span<std::uint8_t>(bytes).subspan(offset, size);
}

MapRecord WorldRecords::MapRecordOf(Hex hex) const {
    return DecodeMapRecord(MapRecordBytesAt(map_, hex.RecordNumber()));
}

HexRecord WorldRecords::HexRecordOf(Hex hex) const {
    return DecodeHexRecord(HexRecordBytesAt(hexes_, hex.RecordNumber()));
}

void WorldRecords::SetMapRecord(Hex hex, const MapRecord& record) {
    const MapRecordBytes bytes = EncodeMapRecord(record);
    const auto room = RecordRoom(map_, RecordOffset(hex, kMapRecordSize), kMapRecordSize);
    std::copy(bytes.begin(), bytes.end(), room.begin());
}

void WorldRecords::SetHexRecord(Hex hex, const HexRecord& record) {
    const HexRecordBytes bytes = EncodeHexRecord(record);
    const auto room = RecordRoom(hexes_, RecordOffset(hex, kHexRecordSize), kHexRecordSize);
    std::copy(bytes.begin(), bytes.end(), room.begin());
}

std::vector<MapRecord> WorldRecords::MapRecords() const {
    std::vector<MapRecord> out;
    out.reserve(kHexCount);
    for (int k = 1; k <= kHexCount; ++k) out.push_back(MapRecordOf(Hex::FromRecordNumber(k)));
    return out;
}

std::vector<HexRecord> WorldRecords::HexRecords() const {
    std::vector<HexRecord> out;
    out.reserve(kHexCount);
    for (int k = 1; k <= kHexCount; ++k) out.push_back(HexRecordOf(Hex::FromRecordNumber(k)));
    return out;
}

}  // namespace vh
