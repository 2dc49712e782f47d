// The data a page made with vh-page --share carries for a program to read
// back: one script element of the page,
//
//   <script type="application/json" id="varnholt-share">{...}</script>
//
// holding one JSON object (the README describes it field by field):
//
//   format   "varnholt-share"
//   version  1; a reader refuses a version it does not know
//   game     the game file's name, "2950.012" (its scenario is the first four digits)
//   from     whose page it is, as vh-page --share --from gave it; may be empty
//   turn     the game's turn, 0 when none was set
//   records  base64 of the game file's 1,716 hex records, 72,072 bytes, as the file holds them
//   stamps   [[hex, group, turn, source], ...]: hex the record number 1 to 1,716,
//            group 0 population centre, 1 free army, 2 dark army, 3 neutral
//            army, 4 bridges; source empty for the sender's own
//   notes    [{"hex", "text", "marks", "turn", "source"}, ...]: the shared notes only
//
// Inside the element every "<", ">" and "&" of the JSON is written as \u003c,
// \u003e and \u0026, so that nothing in a text can end the element early.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/hex_facts.h"
#include "records/record_layouts.h"

namespace vh {

inline constexpr std::string_view kShareFormat = "varnholt-share";
inline constexpr int kShareVersion = 1;
inline constexpr std::string_view kShareElementStart = R"(<script type="application/json" id="varnholt-share">)";

struct SharedGame {
    std::string game;  // the game file's name
    std::string from;
    int turn = 0;
    std::vector<HexRecord> records;  // 1,716, record k at index k - 1
    std::vector<FactStamp> stamps;   // in hex, then group order
    std::vector<HexNote> notes;      // in hex order, every one shared
    bool operator==(const SharedGame&) const = default;
};

// The script element, JSON and all. Notes that are not shared are left out
// here too, whatever the caller passed.
std::string ShareElement(const SharedGame& game);

// Puts the element into a page, just before its closing body tag (at the end
// when there is none).
std::string WithShareElement(std::string html, const SharedGame& game);

// Whether the text holds the start of a share element at all.
bool HasShareElement(std::string_view html);

// Reads the one share element of a page; nothing, with the reason in
// `error`, when there is none, more than one, or what it holds is not the
// form above (an unknown version, damaged base64, a hex off the map, a
// number out of range, a stamp or note given twice, ...).
std::optional<SharedGame> ReadShareElement(std::string_view html, std::string& error);

// Standard base64, with padding; the decoder takes nothing else (no blanks).
std::string Base64(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text);

}  // namespace vh
