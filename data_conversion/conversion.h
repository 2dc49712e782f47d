// The conversion program: checks "hex.dat" and "map.dat", asks for the
// scenario and the game number and writes that game file from the older
// per-game records.
#pragma once

#include <cstdint>
#include <string_view>

#include "data_conversion/console.h"
#include "records/record_layouts.h"

namespace vh::data {

inline constexpr std::int64_t kMinimumOldHexFileLength = 50000;
inline constexpr std::int64_t kMinimumMapFileLength = 20000;

inline constexpr std::string_view kProgramTitle = "Varnholt Map Utility Data Conversion";
inline constexpr std::string_view kHexFileMissing = "Data file HEX.DAT not found...";
inline constexpr std::string_view kMapFileMissing = "Data file MAP.DAT not found...";
inline constexpr std::string_view kConversionFinished = "Conversion finished.";

// How a run ended.
enum class ConversionOutcome {
    Converted,      // the game file was written
    MissingInput,   // "hex.dat" or "map.dat" missing or too short
    Cancelled,      // Escape in the list, no number, 0 or F1
    WriteFailed,    // the game file could not be written; nothing was changed
    ConsoleClosed,  // no more keys could be read; nothing was written
};

// The hex record of the current layout made from old record k and map record k.
HexRecordBytes ConvertHexRecord(std::span<const std::uint8_t, kOldHexRecordSize> oldRecord,
                                std::span<const std::uint8_t, kMapRecordSize> mapRecord);

// The whole program, in s.dir. Leaves its last screen in s.screen and has
// presented it.
ConversionOutcome RunConversion(ConversionState& s);

}  // namespace vh::data
