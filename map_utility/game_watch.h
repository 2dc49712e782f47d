// The window follows its game on disk: while the main loop waits for the
// player it looks at the current game file's stamp a few times a second, and
// when another program has changed the file it redraws the hexes whose
// records differ from what the window shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "map_utility/undo_list.h"
#include "records/file_stamp.h"
#include "records/game_facts.h"
#include "records/hex_facts.h"

namespace vh {

struct MapState;

// The game file as the window shows it.
struct ShownGame {
    std::string name;                   // empty until first looked at
    std::optional<FileStamp> stamp;     // when last read; nothing makes the next look read it
    std::vector<std::uint8_t> content;  // the records the window was drawn from
    std::chrono::steady_clock::time_point nextLook{};
    // The game's turn, stamps and notes as the directory's database held them
    // when last read (turn 0 and nothing while it cannot be read), and the
    // database file's stamp then: another program may change them alone.
    std::string factsGame;  // the game file they are of; empty until first read
    int turn = 0;
    HexFacts facts;
    std::optional<FileStamp> databaseStamp;
    bool databaseStampTrusted = false;  // false makes the next look read them
};

// How often an idle window looks at its game file.
inline constexpr std::chrono::milliseconds kGameLookInterval{250};

// On an idle cycle of the main loop: at most once in kGameLookInterval, and
// only when the stamp changed, reads the file and redraws the hexes that
// differ (with icons off the whole window, as a scroll would draw it). A new
// current game is taken as shown, the main loop having drawn it. The turn,
// stamps and notes are read again whenever the database's stamp changed.
void FollowGameFile(MapState& s);

// The current game's turn, stamps and notes as the directory's database holds
// them now. Nothing when it cannot be read (damaged, foreign): that is said
// once a run on the error stream, and the program goes on without them.
std::optional<GameFacts::Known> ReadGameFacts(const MapState& s);

// Reads them into s.Shown now (turn 0 with nothing stamped when they cannot
// be read).
void ReadShownFacts(MapState& s);

// The same, taken from s.Shown while the database file is as they were read
// from it (one look at its stamp), read again otherwise: what a change
// stamps from, under the directory's write lock.
std::optional<GameFacts::Known> CurrentGameFacts(MapState& s);

// After a change this program made and drew itself (a step done, or with
// `undone` taken back): its records are shown as written. The file is read
// again at the next look, so that another program's change made meanwhile is
// still drawn. The step's stamps and notes are taken into `shown` too.
void NoteOwnChange(ShownGame& shown, const UndoStep& step, bool undone);

}  // namespace vh
