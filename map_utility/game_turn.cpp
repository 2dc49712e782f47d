#include "map_utility/game_turn.h"

#include <algorithm>
#include <string>
#include <vector>

#include "map_utility/game_changes.h"
#include "map_utility/game_menu.h"
#include "map_utility/game_watch.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "map_view/map_drawing.h"
#include "records/game_facts.h"
#include "records/game_history.h"

namespace vh {

namespace {

std::string turnLabel(int turn) { return "turn " + std::to_string(turn); }

// Keeps the game file as it is now, labelled with the turn that ends; a file
// equal to the newest version labels that one, unless it has a label of its
// own. False when it could not be kept (a database that cannot be used at
// all counts as kept, as before any change).
bool keepTurn(const std::filesystem::path& dir, const std::string& name, int turn) {
    const GameHistory history(dir, name);
    const auto result = history.KeepGameFile(CurrentKeptTime(), turnLabel(turn));
    switch (result.outcome) {
        case GameHistory::KeepOutcome::Kept: return true;
        case GameHistory::KeepOutcome::AlreadyKept: {
            const HistoryListing listing = history.List();
            const KeptVersion* same = listing.Find(result.number);
            std::string error;
            if (same != nullptr && same->label.empty()) history.Relabel(result.number, turnLabel(turn), error);
            return true;
        }
        case GameHistory::KeepOutcome::Unavailable: return true;
        case GameHistory::KeepOutcome::Busy:
        case GameHistory::KeepOutcome::Failed: break;
    }
    return false;
}

// The outcome of F8's writes, for the panel that follows.
enum class TurnBegun { Begun, Refused, ChangedElsewhere, NotKept, NotSet };

TurnBegun beginTurn(MapState& s, const std::string& name, int asked) {
    auto lock = LockGameDirectory(s, name);
    if (!lock) return TurnBegun::Refused;
    const auto known = CurrentGameFacts(s);
    if (!known) return TurnBegun::NotSet;
    if (known->turn != asked - 1) return TurnBegun::ChangedElsewhere;
    if (!RegularFileExists(s.dir, name)) return TurnBegun::NotKept;
    if (!keepTurn(s.dir, name, asked - 1)) return TurnBegun::NotKept;
    if (!GameFacts(s.dir, name).SetTurn(asked).Written()) return TurnBegun::NotSet;
    return TurnBegun::Begun;
}

}  // namespace

void BeginNextTurn(MapState& s) {
    const auto game = GameId::FromCurrentGameId(s.CurrentGameId());
    const auto known = CurrentGameFacts(s);
    if (!game || game->IsBaseSetup() || !known) {
        s.input.Beep();
        return;
    }
    const std::string name = s.GameFileName();
    const int next = known->turn + 1;
    bool yes = false;
    {
        Panel panel(s, {184, 223, 456, 256});
        s.screen.WriteTextAt(15, 25, "Game file " + name + ": " + turnLabel(known->turn) + ".",
                             s.glyphs.InvertedGlyphTable);
        s.screen.WriteTextAt(16, 25, "Begin turn " + std::to_string(next) + "? (Press Y or N).",
                             s.glyphs.InvertedGlyphTable);
        yes = AskYesNo(s);
    }
    if (!yes) return;
    switch (beginTurn(s, name, next)) {
        case TurnBegun::Begun:
            s.Shown.turn = next;
            s.Shown.databaseStampTrusted = false;
            break;
        case TurnBegun::Refused: break;  // the panel has been shown
        case TurnBegun::ChangedElsewhere: ShowChangedByAnotherProgram(s, name); break;
        case TurnBegun::NotKept:
            ShowChangeRefused(s, name,
                              RegularFileExists(s.dir, name) ? ChangeFailure::HistoryNotWritten : ChangeFailure::Missing);
            break;
        case TurnBegun::NotSet: ShowChangeRefused(s, name, ChangeFailure::FactsNotWritten); break;
    }
}

void MarkSeen(MapState& s, Hex from, Hex to) {
    const auto known = CurrentGameFacts(s);
    if (!known) {
        ShowChangeRefused(s, s.GameFileName(), ChangeFailure::FactsNotWritten);
        return;
    }
    FactReplacement seen;
    seen.stamps.emplace();
    std::vector<int> hexNumbers;
    for (int row = std::min(from.row, to.row); row <= std::max(from.row, to.row); ++row) {
        for (int column = std::min(from.column, to.column); column <= std::max(from.column, to.column); ++column) {
            const Hex hex{column, row};
            if (!hex.IsOnMap()) continue;
            seen.hexes.push_back(hex.RecordNumber());
            for (const FactGroup g : kFactGroups) seen.stamps->push_back({hex.RecordNumber(), g, known->turn, {}});
            hexNumbers.push_back(HexNumber(column, row));
        }
    }
    if (seen.hexes.empty()) return;
    std::sort(seen.stamps->begin(), seen.stamps->end(), [](const FactStamp& a, const FactStamp& b) {
        return a.hex != b.hex ? a.hex < b.hex : a.group < b.group;
    });
    // Hexes seen already this turn need no write, and make no step.
    if (!FactsInPlace(known->facts, seen) && !ChangeHexFacts(s, seen)) return;
    const int last = static_cast<int>(hexNumbers.size()) - 1;
    ToggleHexHighlights(s.screen, s.Window, hexNumbers, last);
    s.input.WaitRelease();
    s.input.WaitKeyOrClick();
    ToggleHexHighlights(s.screen, s.Window, hexNumbers, last);
}

std::optional<int> HexAsOf(const MapState& s, Hex hex) {
    if (s.Shown.factsGame != s.GameFileName() || !hex.IsOnMap()) return std::nullopt;
    std::optional<int> oldest;
    for (const FactGroup g : kFactGroups) {
        if (const FactStamp* st = FindStamp(s.Shown.facts.stamps, hex.RecordNumber(), g)) {
            oldest = oldest ? std::min(*oldest, st->turn) : st->turn;
        }
    }
    return oldest;
}

}  // namespace vh
