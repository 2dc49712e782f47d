// Stamps and notes as text, so that a failed comparison says which: hex,
// group, turn and source each.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records/hex_facts.h"
#include "records/hex_grid.h"

namespace vh {

inline std::string StampText(const FactStamp& st) {
    const Hex hex = Hex::FromRecordNumber(st.hex);
    return HexNumberText(hex.column, hex.row) + " " + std::string(FactGroupName(st.group)) + " " +
           std::to_string(st.turn) + " '" + st.source + "'";
}

inline std::string StampsText(const std::vector<FactStamp>& stamps) {
    std::string text;
    for (const FactStamp& st : stamps) text += StampText(st) + "\n";
    return text;
}

// For GoogleTest's messages.
inline void PrintTo(const FactStamp& st, std::ostream* os) { *os << StampText(st); }
inline void PrintTo(const HexNote& n, std::ostream* os) {
    const Hex hex = Hex::FromRecordNumber(n.hex);
    *os << HexNumberText(hex.column, hex.row) << " \"" << n.text << "\" [" << n.marks << "] turn " << n.turn
        << (n.shared ? " shared" : " private") << " '" << n.source << "'";
}

}  // namespace vh
