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

namespace vh {

struct MapState;

// The game file as the window shows it.
struct ShownGame {
    std::string name;                   // empty until first looked at
    std::optional<FileStamp> stamp;     // when last read; nothing makes the next look read it
    std::vector<std::uint8_t> content;  // the records the window was drawn from
    std::chrono::steady_clock::time_point nextLook{};
};

// How often an idle window looks at its game file.
inline constexpr std::chrono::milliseconds kGameLookInterval{250};

// On an idle cycle of the main loop: at most once in kGameLookInterval, and
// only when the stamp changed, reads the file and redraws the hexes that
// differ (with icons off the whole window, as a scroll would draw it). A new
// current game is taken as shown, the main loop having drawn it.
void FollowGameFile(MapState& s);

// After a change this program made and drew itself (a step done, or with
// `undone` taken back): its records are shown as written. The file is read
// again at the next look, so that another program's change made meanwhile is
// still drawn.
void NoteOwnChange(MapState& s, const UndoStep& step, bool undone);

}  // namespace vh
