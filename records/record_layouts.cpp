#include "records/record_layouts.h"

#include <algorithm>

#include "records/byte_codec.h"

namespace vh {

namespace {
void ReadName(ByteReader& in, std::array<char, kNameSize>& name) {
    std::array<std::uint8_t, kNameSize> raw;
    in.Bytes(raw);
    std::transform(raw.begin(), raw.end(), name.begin(), [](std::uint8_t b) { return static_cast<char>(b); });
}
void WriteName(ByteWriter& out, const std::array<char, kNameSize>& name) {
    std::array<std::uint8_t, kNameSize> raw{};
    for (std::size_t i = 0; i < kNameSize; ++i) raw[i] = static_cast<std::uint8_t>(name[i]);
    out.Bytes(raw);
}

// The fields the old and the current hex layout share, which have the same
// names in both.
template <typename From, typename To>
void copySharedHexFields(const From& from, To& to) {
    to.Name = from.Name;
    to.Nation = from.Nation;
    to.Alliance = from.Alliance;
    to.Size = from.Size;
    to.Defenses = from.Defenses;
    to.Docks = from.Docks;
    to.Hidden = from.Hidden;
    to.FreeArmy = from.FreeArmy;
    to.DarkArmy = from.DarkArmy;
    to.NeutralArmy = from.NeutralArmy;
}

template <std::size_t kSize>
std::array<std::uint8_t, kSize> recordBytesAt(std::span<const std::uint8_t> content, int k) {
    std::array<std::uint8_t, kSize> record{};
    if (k < 1) return record;
    const std::size_t at = static_cast<std::size_t>(k - 1) * kSize;
    if (at < content.size()) {
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(at), std::min(kSize, content.size() - at),
                    record.begin());
    }
    return record;
}
}  // namespace

MapRecordBytes MapRecordBytesAt(std::span<const std::uint8_t> content, int k) {
    return recordBytesAt<kMapRecordSize>(content, k);
}

HexRecordBytes HexRecordBytesAt(std::span<const std::uint8_t> content, int k) {
    return recordBytesAt<kHexRecordSize>(content, k);
}

HexRecord HexRecordFromOld(const OldHexRecord& old, std::int16_t bridges) {
    HexRecord r;
    copySharedHexFields(old, r);
    r.Capital = 0;
    r.Bridges = bridges;
    return r;
}

OldHexRecord OldHexRecordOf(const HexRecord& record) {
    OldHexRecord o;
    copySharedHexFields(record, o);
    return o;
}

// Seven 16-bit fields fill the 14 bytes: Terrain at 0, Coast at 2, and so on to Roads at 12.
MapRecord DecodeMapRecord(std::span<const std::uint8_t, kMapRecordSize> bytes) {
    ByteReader in{bytes};
    MapRecord r;
    r.Terrain = in.Int16Le();
    r.Coast = in.Int16Le();
    r.MajorRivers = in.Int16Le();
    r.MinorRivers = in.Int16Le();
    r.OldBridges = in.Int16Le();
    r.Crossings = in.Int16Le();
    r.Roads = in.Int16Le();
    return r;
}

MapRecordBytes EncodeMapRecord(const MapRecord& r) {
    MapRecordBytes bytes{};
    ByteWriter out{bytes};
    out.Int16Le(r.Terrain);
    out.Int16Le(r.Coast);
    out.Int16Le(r.MajorRivers);
    out.Int16Le(r.MinorRivers);
    out.Int16Le(r.OldBridges);
    out.Int16Le(r.Crossings);
    out.Int16Le(r.Roads);
    return bytes;
}

// The name takes bytes 0 to 19 and eleven 16-bit fields the rest: Nation at 20, Capital at 26,
// Bridges at 40.
HexRecord DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize> bytes) {
    ByteReader in{bytes};
    HexRecord r;
    ReadName(in, r.Name);
    r.Nation = in.Int16Le();
    r.Alliance = in.Int16Le();
    r.Size = in.Int16Le();
    r.Capital = in.Int16Le();
    r.Defenses = in.Int16Le();
    r.Docks = in.Int16Le();
    r.Hidden = in.Int16Le();
    r.FreeArmy = in.Int16Le();
    r.DarkArmy = in.Int16Le();
    r.NeutralArmy = in.Int16Le();
    r.Bridges = in.Int16Le();
    return r;
}

HexRecordBytes EncodeHexRecord(const HexRecord& r) {
    HexRecordBytes bytes{};
    ByteWriter out{bytes};
    WriteName(out, r.Name);
    out.Int16Le(r.Nation);
    out.Int16Le(r.Alliance);
    out.Int16Le(r.Size);
    out.Int16Le(r.Capital);
    out.Int16Le(r.Defenses);
    out.Int16Le(r.Docks);
    out.Int16Le(r.Hidden);
    out.Int16Le(r.FreeArmy);
    out.Int16Le(r.DarkArmy);
    out.Int16Le(r.NeutralArmy);
    out.Int16Le(r.Bridges);
    return bytes;
}

// With no Capital field, everything from Defenses on lies two bytes earlier than in the hex
// record: Defenses at 26 instead of 28, NeutralArmy at 36 instead of 38.
OldHexRecord DecodeOldHexRecord(std::span<const std::uint8_t, kOldHexRecordSize> bytes) {
    ByteReader in{bytes};
    OldHexRecord r;
    ReadName(in, r.Name);
    r.Nation = in.Int16Le();
    r.Alliance = in.Int16Le();
    r.Size = in.Int16Le();
    r.Defenses = in.Int16Le();
    r.Docks = in.Int16Le();
    r.Hidden = in.Int16Le();
    r.FreeArmy = in.Int16Le();
    r.DarkArmy = in.Int16Le();
    r.NeutralArmy = in.Int16Le();
    return r;
}

OldHexRecordBytes EncodeOldHexRecord(const OldHexRecord& r) {
    OldHexRecordBytes bytes{};
    ByteWriter out{bytes};
    WriteName(out, r.Name);
    out.Int16Le(r.Nation);
    out.Int16Le(r.Alliance);
    out.Int16Le(r.Size);
    out.Int16Le(r.Defenses);
    out.Int16Le(r.Docks);
    out.Int16Le(r.Hidden);
    out.Int16Le(r.FreeArmy);
    out.Int16Le(r.DarkArmy);
    out.Int16Le(r.NeutralArmy);
    return bytes;
}

ParamsRecord DecodeParamsRecord(std::span<const std::uint8_t, kParamsRecordSize> bytes) {
    ByteReader in{bytes};
    ParamsRecord r;
    r.CurrentGameId = in.Int16Le();
    r.ViewLeftColumn = in.Int16Le();
    r.ViewTopRow = in.Int16Le();
    r.ShowIcons = in.Int16Le();
    r.RightButtonAction = in.Int16Le();
    return r;
}

ParamsRecordBytes EncodeParamsRecord(const ParamsRecord& r) {
    ParamsRecordBytes bytes{};
    ByteWriter out{bytes};
    out.Int16Le(r.CurrentGameId);
    out.Int16Le(r.ViewLeftColumn);
    out.Int16Le(r.ViewTopRow);
    out.Int16Le(r.ShowIcons);
    out.Int16Le(r.RightButtonAction);
    return bytes;
}

// Only blanks at the end go. Zero bytes stay, so the name of an all-zero record gives 20 zero
// characters, not an empty text.
std::string NameText(const std::array<char, kNameSize>& name) {
    std::string text(name.begin(), name.end());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// "Bree" gets 16 blanks after it. Text of up to 20 characters comes back from NameText unchanged
// unless it ended in blanks.
std::array<char, kNameSize> PaddedName(std::string_view text) {
    std::array<char, kNameSize> name;
    name.fill(' ');
    for (std::size_t i = 0; i < kNameSize && i < text.size(); ++i) name[i] = text[i];
    return name;
}

}  // namespace vh
