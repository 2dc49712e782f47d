#include "records/hex_merge.h"

#include <cstdint>

namespace vh {

namespace {

// One field of the merge: the edit's value wins where the edit changed it;
// a conflict where the file changed it too, to something else.
template <typename Field>
bool mergeField(const Field& read, const Field& edited, const Field& current, Field& out) {
    if (edited == read) return true;  // left as the file has it now
    if (current != read && current != edited) return false;
    out = edited;
    return true;
}

struct NationAndAlliance {
    std::int16_t nation = 0;
    std::int16_t alliance = 0;
    bool operator==(const NationAndAlliance&) const = default;
};

}  // namespace

std::optional<HexRecord> MergeHexEdit(const HexRecord& read, const HexRecord& edited, const HexRecord& current) {
    HexRecord out = current;
    bool ok = mergeField(read.Name, edited.Name, current.Name, out.Name);
    NationAndAlliance pair = {current.Nation, current.Alliance};
    ok = mergeField(NationAndAlliance{read.Nation, read.Alliance}, NationAndAlliance{edited.Nation, edited.Alliance},
                    pair, pair) && ok;
    out.Nation = pair.nation;
    out.Alliance = pair.alliance;
    for (std::int16_t HexRecord::*field : {&HexRecord::Size, &HexRecord::Capital, &HexRecord::Defenses,
                                            &HexRecord::Docks, &HexRecord::Hidden, &HexRecord::FreeArmy,
                                            &HexRecord::DarkArmy, &HexRecord::NeutralArmy}) {
        ok = mergeField(read.*field, edited.*field, current.*field, out.*field) && ok;
    }
    // The bridge bits side by side; the bits above the six sides go with the
    // record as it is now unless the edit changed them.
    for (int bit = 0; bit < 16; ++bit) {
        const auto mask = static_cast<std::uint16_t>(1u << bit);
        const bool r = (static_cast<std::uint16_t>(read.Bridges) & mask) != 0;
        const bool e = (static_cast<std::uint16_t>(edited.Bridges) & mask) != 0;
        const bool c = (static_cast<std::uint16_t>(current.Bridges) & mask) != 0;
        bool o = c;
        ok = mergeField(r, e, c, o) && ok;
        const auto bits = static_cast<std::uint16_t>(out.Bridges);
        out.Bridges = static_cast<std::int16_t>(o ? bits | mask : bits & ~mask);
    }
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace vh
