// What the programs know of a hex beside its record: when each of its facts
// was last entered or confirmed, and the player's notes and marks on it.
//
// A report gives a hex's facts in groups: the population centre (name,
// nation with its alliance, size, capital, defences, docks, hidden), each
// alliance's army, and the bridges. Each group of a hex can carry a stamp:
// the turn in which it was last entered or confirmed, and by whom. A group
// without a stamp was never stamped (set-up data, a game converted from a
// report, a file sent by mail): it is older than every stamped one.
//
// Stamps and notes live in the game directory's database (see
// records/game_database.h), never in the game file, whose bytes stay the
// design's records.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {

enum class FactGroup : std::uint8_t { Centre, FreeArmy, DarkArmy, NeutralArmy, Bridges };
inline constexpr std::array<FactGroup, 5> kFactGroups{FactGroup::Centre, FactGroup::FreeArmy, FactGroup::DarkArmy,
                                                      FactGroup::NeutralArmy, FactGroup::Bridges};

// "centre", "free army", "dark army", "neutral army", "bridges".
std::string_view FactGroupName(FactGroup group);
std::optional<FactGroup> FactGroupNamed(std::string_view name);

// Whether the two records differ in the fields of `group`.
bool FactGroupDiffers(const HexRecord& a, const HexRecord& b, FactGroup group);
// Sets the fields of `group` in `to` to those of `from`.
void CopyFactGroup(HexRecord& to, const HexRecord& from, FactGroup group);
// The groups in which they differ, in kFactGroups order.
std::vector<FactGroup> FactGroupsDiffering(const HexRecord& a, const HexRecord& b);

// The turn in which one group of one hex was last entered or confirmed.
struct FactStamp {
    int hex = 0;  // the hex's record number, 1 to 1,716
    FactGroup group = FactGroup::Centre;
    int turn = 0;
    std::string source;  // empty: the player; otherwise whose map it came from
    bool operator==(const FactStamp&) const = default;
};

// A player's note and marks on one hex.
struct HexNote {
    int hex = 0;
    std::string text;   // UTF-8
    std::string marks;  // the names of up to four marks, separated by commas
    int turn = 0;       // the turn it was written in
    bool shared = false;
    std::string source;  // empty: the player; otherwise whose map it came from
    bool operator==(const HexNote&) const = default;
};

// The marks a player can set on a hex: small signs of the program's own,
// stored in HexNote::marks by these lowercase names.
enum class HexMark : std::uint8_t { Flag, Cross, Star, Ring, Arrow, Eye, Tent, Skull };
inline constexpr std::array<HexMark, 8> kHexMarks{HexMark::Flag,  HexMark::Cross, HexMark::Star, HexMark::Ring,
                                                  HexMark::Arrow, HexMark::Eye,   HexMark::Tent, HexMark::Skull};
inline constexpr std::size_t kMaxMarksPerHex = 4;

// "flag", "cross", "star", "ring", "arrow", "eye", "tent", "skull".
std::string_view HexMarkName(HexMark mark);
std::optional<HexMark> HexMarkNamed(std::string_view name);

// The marks of a HexNote::marks text ("flag,star"): nothing, with the reason
// in `error`, for an unknown name, one given twice, an empty one, or more
// than four. The empty text is no marks.
std::optional<std::vector<HexMark>> ParseMarks(std::string_view text, std::string* error = nullptr);
// The names joined by commas, in the order given.
std::string MarksText(std::span<const HexMark> marks);
// The names of a marks text as they are, known or not, for drawing: a
// program that meets a name it does not know draws a plain sign for it.
std::vector<std::string_view> MarkNames(std::string_view text);

// The longest note, in bytes of UTF-8.
inline constexpr std::size_t kMaxNoteBytes = 1000;
// Why `text` cannot be a note's text, or nothing when it can: it must be
// valid UTF-8 (no overlong form, no surrogate), hold no control character
// (tabs and line ends included) and be at most kMaxNoteBytes long.
std::optional<std::string> NoteTextProblem(std::string_view text);

// Everything of one game beside its records, as kept with each version.
struct HexFacts {
    std::vector<FactStamp> stamps;  // in hex, then group order
    std::vector<HexNote> notes;     // in hex order
    bool operator==(const HexFacts&) const = default;
};

// The stamp of a group of a hex in `stamps` (sorted as HexFacts keeps them).
const FactStamp* FindStamp(std::span<const FactStamp> stamps, int hex, FactGroup group);

// How old a hex's facts are, as the age view and the tools show it: the
// age of its oldest stamped group, in turns before `turn` (a stamp of a
// later turn, left by a turn set back, counts as this turn). The groups
// without a stamp are left out, as an edit stamps only the groups it
// changed: a hex with its dark army entered this turn and nothing else
// stamped is of this turn. Nothing when no group of the hex is stamped.
std::optional<int> HexAge(std::span<const FactStamp> stamps, int hex, int turn);

// The bands of the age view.
enum class AgeBand : std::uint8_t { ThisTurn, OneToTwo, ThreeToFive, SixAndMore, NeverStamped };
inline constexpr std::array<AgeBand, 5> kAgeBands{AgeBand::ThisTurn, AgeBand::OneToTwo, AgeBand::ThreeToFive,
                                                  AgeBand::SixAndMore, AgeBand::NeverStamped};
// The band of an age (HexAge's): 0, 1-2, 3-5, 6 and more, nothing.
AgeBand AgeBandOf(std::optional<int> age);
// "this turn", "1-2 turns", "3-5 turns", "6 turns and more", "never stamped".
std::string_view AgeBandName(AgeBand band);

// The little-endian form stamps and notes are kept in with a version:
//   stamps: u32 count, then per stamp u16 hex, u8 group, i32 turn, u16 length
//           and the source's bytes
//   notes:  u32 count, then per note u16 hex, i32 turn, u8 shared, then the
//           text, the marks and the source, each as u32 length and bytes
// Nothing when the bytes are not such a list.
std::vector<std::uint8_t> EncodeStamps(std::span<const FactStamp> stamps);
std::optional<std::vector<FactStamp>> DecodeStamps(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeNotes(std::span<const HexNote> notes);
std::optional<std::vector<HexNote>> DecodeNotes(std::span<const std::uint8_t> bytes);

}  // namespace vh
