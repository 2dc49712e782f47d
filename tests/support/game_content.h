// A whole game file's bytes for the history tests: blank records, the first
// `changedHexes` of them named "v<tag>".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh::testing {

inline std::vector<std::uint8_t> NamedContent(int changedHexes, char tag = 'a') {
    std::vector<std::uint8_t> bytes;
    for (int k = 1; k <= kHexCount; ++k) {
        HexRecord r;
        if (k <= changedHexes) r.Name = PaddedName(std::string("v") + tag);
        const auto b = EncodeHexRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

}  // namespace vh::testing
