#include "map_utility/options_menu.h"

#include <optional>
#include <string>
#include <vector>

#include "map_utility/game_changes.h"
#include "map_utility/hex_info.h"
#include "map_view/map_icons.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

enum OptionsChoice { kIcons = 1, kMouse = 2, kAlliance = 3 };

const std::string kNewAllianceItems[] = {"Free People", "Dark Servants", "Neutrals"};

// The action chosen for the right button, marked `current`; nothing when
// the menu is left without a choice.
std::optional<RightClick> chooseRightButtonAction(RunContext& s, RightClick current) {
    std::vector<std::string> items = {"( ) Hex Information", "( ) Movement Model", "( ) Edit Hex"};
    const int action = static_cast<int>(current);
    if (action >= 0 && action <= 2) items[static_cast<std::size_t>(action)][1] = '+';
    const int choice = PopupMenu(s, 30, 50, 15, items, "Right Mouse");
    if (choice < 1 || choice > 3) return std::nullopt;
    return static_cast<RightClick>(choice - 1);
}

// Moves one neutral nation of the current scenario into an alliance: every
// hex record of that nation in the current game file gets the new code.
void changeAlliance(MapState& s) {
    std::vector<std::string> names;
    for (int n = 21; n <= 25; ++n) names.push_back(NationName(s, n));
    const int pick = PopupMenu(s, 31, 49, 14, names, "Change Alliance");
    if (pick == 0) return;
    const int nation = pick + 20;
    const int alliance = PopupMenu(s, 33, 47, 15, kNewAllianceItems, "Change To:");
    if (alliance == 0) return;

    // Every hex of the nation changes together or none does, read and
    // written while no other program writes.
    {
        auto lock = LockGameDirectory(s, s.GameFileName());
        if (!lock) return;
        auto game = GameFile::Open(s.dir, s.GameFileName());
        if (!game) {
            lock.reset();
            ShowWriteFailed(s);
            return;
        }
        // The whole move is one change that F6 can take back.
        const auto before = BeginGameChange(s, lock);
        if (!before) return;
        std::vector<HexWrite> writes;
        for (int k = 1; k <= kHexCount; ++k) {
            const Hex hex = Hex::FromRecordNumber(k);
            const auto record = game->Read(hex);
            if (!record) return;
            if (record->Nation != nation) continue;
            HexRecord moved = *record;
            moved.Alliance = static_cast<std::int16_t>(alliance);
            writes.push_back({hex, moved});
        }
        if (!game->WriteTogether(writes)) {
            lock.reset();
            ShowWriteFailed(s);
            return;
        }
        if (!EndGameChange(s, *before, lock)) return;
    }
    // The new colours show at once, whatever the icon setting.
    DrawMapIcons(s.screen, ReadWorld(s), s.Window);
}

}  // namespace

void OptionsMenu(MapState& s) {
    std::vector<std::string> items = {"( ) Icons", "Mouse", "Alliance"};
    if (s.ShowIcons) items[0][1] = '+';
    switch (PopupMenu(s, 14, 24, 2, items, "")) {
        case kIcons:
            s.ShowIcons = !s.ShowIcons;
            s.StoredIconsWord.reset();
            break;
        case kMouse:
            if (const auto action = chooseRightButtonAction(s, s.RightButtonAction)) s.RightButtonAction = *action;
            break;
        case kAlliance: changeAlliance(s); break;
        default: break;
    }
}

}  // namespace vh
