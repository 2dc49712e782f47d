// The record layouts of the data files: the 14-byte map record of "Map.Dat",
// the 42-byte hex record of set-up and game files, the 38-byte old hex record
// of "hex.dat" and the 10-byte parameters record of "MParams.Dat".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vh {

inline constexpr std::size_t kMapRecordSize = 14;
inline constexpr std::size_t kHexRecordSize = 42;
inline constexpr std::size_t kOldHexRecordSize = 38;
inline constexpr std::size_t kParamsRecordSize = 10;
inline constexpr std::size_t kNameSize = 20;

// The shortest Map.Dat and base game files the map utility's start-up checks
// take; the records a shorter file lacks read as zeros.
inline constexpr std::int64_t kMapFileMinimum = 20000;
inline constexpr std::int64_t kBaseFileMinimum = 60000;

using MapRecordBytes = std::array<std::uint8_t, kMapRecordSize>;
using HexRecordBytes = std::array<std::uint8_t, kHexRecordSize>;
using OldHexRecordBytes = std::array<std::uint8_t, kOldHexRecordSize>;
using ParamsRecordBytes = std::array<std::uint8_t, kParamsRecordSize>;

// Terrain codes; 0 and 1 are water.
enum Terrain : int {
    kOpenSea = 0, kCoastalWater = 1, kPlains = 2, kHills = 3,
    kMountains = 4, kSwamp = 5, kDesert = 6, kForest = 7,
};
constexpr bool IsWaterTerrain(int terrain) { return terrain == kOpenSea || terrain == kCoastalWater; }

enum Alliance : int { kUnknown = 0, kFreePeople = 1, kDarkServants = 2, kNeutrals = 3 };

struct MapRecord {
    std::int16_t Terrain = 0;
    std::int16_t Coast = 0;
    std::int16_t MajorRivers = 0;
    std::int16_t MinorRivers = 0;
    std::int16_t OldBridges = 0;
    std::int16_t Crossings = 0;
    std::int16_t Roads = 0;
    bool operator==(const MapRecord&) const = default;
};

struct HexRecord {
    std::array<char, kNameSize> Name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t Nation = 0;
    std::int16_t Alliance = 0;
    std::int16_t Size = 0;
    std::int16_t Capital = 0;
    std::int16_t Defenses = 0;
    std::int16_t Docks = 0;
    std::int16_t Hidden = 0;
    std::int16_t FreeArmy = 0;
    std::int16_t DarkArmy = 0;
    std::int16_t NeutralArmy = 0;
    std::int16_t Bridges = 0;
    bool operator==(const HexRecord&) const = default;
};

// The older per-game layout of "hex.dat": no capital flag and no bridges.
struct OldHexRecord {
    std::array<char, kNameSize> Name{};
    std::int16_t Nation = 0;
    std::int16_t Alliance = 0;
    std::int16_t Size = 0;
    std::int16_t Defenses = 0;
    std::int16_t Docks = 0;
    std::int16_t Hidden = 0;
    std::int16_t FreeArmy = 0;
    std::int16_t DarkArmy = 0;
    std::int16_t NeutralArmy = 0;
    bool operator==(const OldHexRecord&) const = default;
};

struct ParamsRecord {
    std::int16_t CurrentGameId = 0;
    std::int16_t ViewLeftColumn = 0;
    std::int16_t ViewTopRow = 0;
    std::int16_t ShowIcons = 0;
    std::int16_t RightButtonAction = 0;
    bool operator==(const ParamsRecord&) const = default;
};

MapRecord DecodeMapRecord(std::span<const std::uint8_t, kMapRecordSize> bytes);
MapRecordBytes EncodeMapRecord(const MapRecord& record);

HexRecord DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize> bytes);
HexRecordBytes EncodeHexRecord(const HexRecord& record);

// Record k (1 for the first) of a file's content of map or hex records: the
// bytes past the content's end read as zeros, and so does every byte of a k
// below 1.
MapRecordBytes MapRecordBytesAt(std::span<const std::uint8_t> content, int k);
HexRecordBytes HexRecordBytesAt(std::span<const std::uint8_t> content, int k);

OldHexRecord DecodeOldHexRecord(std::span<const std::uint8_t, kOldHexRecordSize> bytes);
OldHexRecordBytes EncodeOldHexRecord(const OldHexRecord& record);

// The old layout's fields in the current layout, with no capital and the
// side mask `bridges` (Map.Dat's OldBridges in the old layout) as its bridges.
HexRecord HexRecordFromOld(const OldHexRecord& old, std::int16_t bridges);
// The fields of a current record that the old layout has.
OldHexRecord OldHexRecordOf(const HexRecord& record);

ParamsRecord DecodeParamsRecord(std::span<const std::uint8_t, kParamsRecordSize> bytes);
ParamsRecordBytes EncodeParamsRecord(const ParamsRecord& record);
// The icons' setting a program takes from a parameters record: its own,
// except that a record with the window origin 0, 0 (a file never written)
// turns the icons on.
constexpr int ShowIconsOf(const ParamsRecord& p) { return p.ViewLeftColumn + p.ViewTopRow == 0 ? 1 : p.ShowIcons; }

// The name field as text, with its trailing blanks removed.
std::string NameText(const std::array<char, kNameSize>& name);
// `text` cut to 20 characters and padded with blanks.
std::array<char, kNameSize> PaddedName(std::string_view text);

}  // namespace vh
