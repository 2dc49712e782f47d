// The records of the 1,716 hexes in memory, without files: the store of one
// world's map and hex records, as the drawing and the page's module take
// them. records/world.h reads them from the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {

// The map records and one game's hex records of all 1,716 hexes, kept as
// the files' bytes and decoded when asked for; bytes past the last record
// held are not stored and read as zeros.
class WorldRecords {
public:
    WorldRecords() = default;

    // The records of a hex of the map.
    MapRecord MapRecordOf(Hex hex) const;
    HexRecord HexRecordOf(Hex hex) const;
    void SetMapRecord(Hex hex, const MapRecord& record);
    void SetHexRecord(Hex hex, const HexRecord& record);
    // All 1,716 records, record k at index k - 1.
    std::vector<MapRecord> MapRecords() const;
    std::vector<HexRecord> HexRecords() const;

protected:
    // The files' bytes, record k from (k - 1) times the record size.
    std::vector<std::uint8_t> map_;
    std::vector<std::uint8_t> hexes_;
};

// Where the record of `hex` starts in a file of `recordSize`-byte records.
std::size_t RecordOffset(Hex hex, std::size_t recordSize);
// Room in `bytes` for the record at `offset`, new bytes zeros.
std::span<std::uint8_t> RecordRoom(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size);

}  // namespace vh
