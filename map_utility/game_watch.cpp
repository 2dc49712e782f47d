#include "map_utility/game_watch.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "map_utility/main_loop.h"
#include "map_utility/map_state.h"
#include "map_view/map_drawing.h"
#include "records/game_database.h"
#include "records/game_facts.h"
#include "records/hex_grid.h"

namespace vh {

namespace {

// The file as it is now, or empty (all records zeros) when it is gone.
std::vector<std::uint8_t> readShown(const MapState& s, std::optional<FileStamp>& stamp) {
    stamp = StampOf(s.dir, s.GameFileName());
    auto content = ReadFileStart(s.dir, s.GameFileName(), static_cast<std::size_t>(kHexCount) * kHexRecordSize);
    // A stamp that another write could leave unchanged is not trusted.
    if (stamp && StampIsRecent(*stamp)) stamp.reset();
    return content ? std::move(*content) : std::vector<std::uint8_t>{};
}

}  // namespace

std::optional<GameFacts::Known> ReadGameFacts(const MapState& s) {
    GameFacts::Known known = GameFacts(s.dir, s.GameFileName()).Read();
    if (known.trouble.empty()) return known;
    s.TellOnce("vh_map: " + known.trouble + "; going on without stamps");
    return std::nullopt;
}

namespace {

// Reads the facts, taking them into s.Shown with the database's stamp of
// before the read (a write after that look changes the stamp).
std::optional<GameFacts::Known> readIntoShown(MapState& s) {
    ShownGame& shown = s.Shown;
    shown.factsGame = s.GameFileName();
    shown.databaseStamp = StampOf(s.dir, kDatabaseName);
    shown.databaseStampTrusted = !shown.databaseStamp || !StampIsRecent(*shown.databaseStamp);
    auto known = ReadGameFacts(s);
    // Unreadable facts are read again every time, so that the trouble is
    // noticed the moment it is gone.
    if (!known) shown.databaseStampTrusted = false;
    const GameFacts::Known& taken = known ? *known : GameFacts::Known{};
    shown.turn = taken.turn;
    shown.facts = taken.facts;
    return known;
}

}  // namespace

void ReadShownFacts(MapState& s) { readIntoShown(s); }

std::optional<GameFacts::Known> CurrentGameFacts(MapState& s) {
    const ShownGame& shown = s.Shown;
    if (shown.factsGame == s.GameFileName() && shown.databaseStampTrusted &&
        StampOf(s.dir, kDatabaseName) == shown.databaseStamp) {
        return GameFacts::Known{shown.turn, shown.facts, {}};
    }
    return readIntoShown(s);
}

void FollowGameFile(MapState& s) {
    ShownGame& shown = s.Shown;
    const auto now = std::chrono::steady_clock::now();
    if (shown.name == s.GameFileName() && now < shown.nextLook) return;
    shown.nextLook = now + kGameLookInterval;
    if (shown.name != s.GameFileName()) {
        shown.name = s.GameFileName();
        shown.content = readShown(s, shown.stamp);
        ReadShownFacts(s);
        return;
    }
    if (!shown.databaseStampTrusted || StampOf(s.dir, kDatabaseName) != shown.databaseStamp) {
        ReadShownFacts(s);
    }
    const auto stamp = StampOf(s.dir, shown.name);
    if (shown.stamp && stamp == shown.stamp) return;

    std::optional<FileStamp> readStamp;
    std::vector<std::uint8_t> content = readShown(s, readStamp);
    std::vector<std::pair<Hex, int>> changed;  // each hex, with the sides whose bridge changed
    for (int k = 1; k <= kHexCount; ++k) {
        const HexRecordBytes was = HexRecordBytesAt(shown.content, k), is = HexRecordBytesAt(content, k);
        if (was == is) continue;
        const int sides = (DecodeHexRecord(was).Bridges ^ DecodeHexRecord(is).Bridges) & ((1 << kDirectionCount) - 1);
        changed.emplace_back(Hex::FromRecordNumber(k), sides);
    }
    shown.stamp = readStamp;
    shown.content = std::move(content);
    if (changed.empty()) return;

    const World map = World::ReadMap(s.dir);
    std::vector<HexRecord> hexes;
    hexes.reserve(kHexCount);
    for (int k = 1; k <= kHexCount; ++k) hexes.push_back(DecodeHexRecord(HexRecordBytesAt(shown.content, k)));
    const World world = World::FromRecords(map.MapRecords(), hexes);
    if (!s.ShowIcons) {
        // A hex redrawn alone shows its icons; without them only the whole
        // window is drawn as it would be after a scroll.
        DrawMap(s.screen, world, s.Window, false);
        return;
    }
    for (const auto& [hex, sides] : changed) RedrawEditedHex(s.screen, world, s.Window, hex, sides);
}

void NoteOwnChange(ShownGame& shown, const UndoStep& step, bool undone) {
    // The database's stamp tells whether the step wrote its stamps and notes:
    // the next use reads them again then.
    if (step.facts && shown.factsGame == step.gameFile) {
        shown.facts = WithFactsReplaced(std::move(shown.facts), undone ? step.facts->before : step.facts->after);
    }
    if (shown.name != step.gameFile) return;
    for (const RecordChange& r : step.records) {
        if (r.recordNumber < 1 || r.recordNumber > kHexCount) continue;
        const std::size_t at = static_cast<std::size_t>(r.recordNumber - 1) * kHexRecordSize;
        if (shown.content.size() < at + kHexRecordSize) shown.content.resize(at + kHexRecordSize, 0);
        const HexRecordBytes& bytes = undone ? r.before : r.after;
        std::copy(bytes.begin(), bytes.end(), shown.content.begin() + static_cast<std::ptrdiff_t>(at));
    }
    shown.stamp.reset();
}

}  // namespace vh
