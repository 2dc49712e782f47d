/*
 * Reads map and hex records from a game directory, either for the whole map window or for one hex.
 * Both paths open the file read-only for the call, copy raw bytes into a zeroed buffer and decode
 * from there, so a file that does not open gives records decoded from zeros, not an error. The
 * window readers clamp the origin first, and cells are indexed from that clamped origin.
 */
#include "map_utility/window_records.h"

#include <cstdint>
#include <span>

#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

// Reads the 14 records of each window row with one read; decodes each.
template <typename Record, std::size_t Size, typename Decode>
std::array<Record, kWindowHexes> readWindow(const std::filesystem::path& dir, std::string_view name, int leftColumn,
                                            int topRow, Decode decode) {
    std::array<Record, kWindowHexes> out{};
    std::array<std::uint8_t, Size * kWindowColumns> rowBytes{};
    const auto file = RecordFile::Open(dir, name, Size, RecordFile::Access::ReadOnly);
    for (int r = 1; r <= kWindowRows; ++r) {
        // Without this a row whose read delivers nothing would show the records of the row above
        // it.
        rowBytes.fill(0);
        if (file) file->Read(RecordNumber(leftColumn, topRow + r - 1), rowBytes);
        for (int c = 1; c <= kWindowColumns; ++c) {
            // Column c starts at byte (c - 1) * Size: column 14 starts at 13 * Size and ends
            // exactly at the buffer's end.
            const std::span<const std::uint8_t, Size> one(rowBytes.data() + (c - 1) * Size, Size);
            out[WindowIndex(c, r)] = decode(one);
        }
    }
    return out;
}

template <std::size_t Size>
std::array<std::uint8_t, Size> readOne(const std::filesystem::path& dir, std::string_view name, int column, int row) {
    std::array<std::uint8_t, Size> bytes{};
    // A hex off the map has no record number to seek to, so it returns zeros before the file is
    // opened.
    if (!OnMap(column, row)) return bytes;
    if (const auto file = RecordFile::Open(dir, name, Size, RecordFile::Access::ReadOnly)) {
        // A failed read may have written part of the buffer; clearing it keeps half a record from
        // being decoded.
        if (!file->Read(RecordNumber(column, row), bytes)) bytes.fill(0);
    }
    return bytes;
}

}  // namespace

std::array<MapRecord, kWindowHexes> ReadWindowMapRecords(const std::filesystem::path& dir, std::string_view name,
                                                         int leftColumn, int topRow) {
    // An origin of column 40 is read as 31, giving columns 31 to 44.
    return readWindow<MapRecord, kMapRecordSize>(dir, name, ClampLeftColumn(leftColumn), ClampTopRow(topRow),
                                                 [](auto b) { return DecodeMapRecord(b); });
}

std::array<HexRecord, kWindowHexes> ReadWindowHexRecords(const std::filesystem::path& dir, std::string_view name,
                                                         int leftColumn, int topRow) {
    return readWindow<HexRecord, kHexRecordSize>(dir, name, ClampLeftColumn(leftColumn), ClampTopRow(topRow),
                                                 [](auto b) { return DecodeHexRecord(b); });
}

MapRecord ReadOneMapRecord(const std::filesystem::path& dir, std::string_view name, int column, int row) {
    const auto bytes = readOne<kMapRecordSize>(dir, name, column, row);
    return DecodeMapRecord(bytes);
}

HexRecord ReadOneHexRecord(const std::filesystem::path& dir, std::string_view name, int column, int row) {
    const auto bytes = readOne<kHexRecordSize>(dir, name, column, row);
    return DecodeHexRecord(bytes);
}

}  // namespace vh
