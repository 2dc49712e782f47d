#include "map_utility/game_menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "map_utility/entry_fields.h"
#include "map_utility/game_changes.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "map_utility/startup.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"

namespace vh {

namespace {

const std::array<std::string, 5> kGameMenuItems = {"New Game", "Load Game", "Erase Game", "Set-up Data", "Quit"};
const std::array<std::string, 2> kScenarioItems = {std::string(kScenarios[0].menuText),
                                                   std::string(kScenarios[1].menuText)};


// The number dialog of each of the three operations.
struct NumberDialog {
    std::string_view scenarioTitle;
    Rect panel;
    int promptColumn;
    std::string_view prompt;
    int fieldColumn;
};

constexpr NumberDialog kNewGameDialog = {"New Game Set-up Data", {232, 223, 408, 240}, 31, "New Game Number: ___", 48};
constexpr NumberDialog kLoadGameDialog = {"Load Game File For:", {232, 223, 416, 240}, 31, "Load Game Number: ___", 49};
constexpr NumberDialog kEraseGameDialog = {"Erase Game File For:", {224, 223, 416, 240}, 30, "Erase Game Number: ___", 49};

constexpr Rect kNewGamePanel = {184, 207, 456, 256};
constexpr Rect kNoFilePanel = {200, 223, 432, 256};
constexpr Rect kActiveFilePanel = {184, 223, 440, 240};
constexpr Rect kErasePanel = {192, 207, 440, 256};
constexpr Rect kMissingGamePanel = {184, 223, 456, 256};

// What the common steps give: the scenario, the number as typed (without
// leading zeros), the file name, and whether a game file of that name exists.
struct Candidate {
    const Scenario* scenario = nullptr;
    int number = 0;
    std::string numText;
    std::string name;
    bool found = false;
};

// Scenario menu and number panel; false when cancelled or no number > 0.
bool ChooseCandidate(RunContext& s, const NumberDialog& dialog, Candidate& c) {
    const int choice = PopupMenu(s, 30, 52, 15, kScenarioItems, dialog.scenarioTitle);
    if (choice == 0) return false;
    std::string digits;
    {
        Panel panel(s, dialog.panel);
        s.screen.WriteTextAt(15, dialog.promptColumn, dialog.prompt, s.glyphs.InvertedGlyphTable);
        s.screen.SetTextPosition(15, dialog.fieldColumn);
        digits = NumberField(s, 0, 3);
    }
    int n = 0;
    for (char ch : digits) n = n * 10 + (ch - '0');
    if (n <= 0) return false;
    c.scenario = &kScenarios[static_cast<std::size_t>(choice - 1)];
    c.number = n;
    c.numText = std::to_string(n);
    c.name = GameId(*c.scenario, n).FileName();
    // Only a regular file counts as a game: a directory of that name could be
    // neither loaded nor erased.
    c.found = RegularFileExists(s.dir, c.name);
    return true;
}

// A message panel over whatever is open: lines written, bell, wait for a key
// or click, panel removed.
struct MessageLine { int row, column; std::string text; };
void ShowMessage(RunContext& s, const Rect& r, std::initializer_list<MessageLine> lines) {
    Panel panel(s, r);
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;
    for (const auto& line : lines) s.screen.WriteTextAt(line.row, line.column, line.text, glyphs);
    s.input.Beep();
    s.input.WaitKeyOrClick();
}

void ShowNoFile(RunContext& s, const Candidate& c) {
    const std::string line1 = "No file for game " + c.numText + ", Third";
    ShowMessage(s, kNoFilePanel,
                {{15, 54 - static_cast<int>(line1.size()), line1},
                 {16, 29, "Age, circa " + std::string(c.scenario->digits) + " exists."}});
}

// Copies the scenario's base file into a new game file. The copy is written
// under a temporary name and renamed into place only when every record was
// written and flushed, so a failure leaves no game file behind; and only
// while the name is still free, so a file of that name that appeared while
// the question was open is never replaced.
bool CopyBaseFile(const RunContext& s, const Candidate& c) {
    auto base = RecordFile::Open(s.dir, GameId(*c.scenario, 0).FileName(), kHexRecordSize, RecordFile::Access::ReadOnly);
    if (!base) return false;
    auto game = AtomicFileWriter::Begin(s.dir, c.name, kHexRecordSize, Replace::Never);
    if (!game) return false;
    HexRecordBytes record{};
    for (int k = 1; k <= kHexCount; ++k) {
        if (!base->Read(k, record) || !game->Write(k, record)) return false;
    }
    return game->Commit();
}

}  // namespace

bool AskYesNo(RunContext& s) {
    for (;;) {
        const Keystroke key = s.input.WaitKeystroke();
        if (key.IsExtended()) continue;
        const char ch = static_cast<char>(key.ascii);
        if (ch == 'y' || ch == 'Y') return true;
        if (ch == 'n' || ch == 'N') return false;
    }
}

void ReportMissingGameFile(MapState& s) {
    const std::string name = s.GameFileName();
    if (RegularFileExists(s.dir, name)) return;
    ShowMessage(s, kMissingGamePanel, {{15, 25, "Game file " + name + " is missing."}, {16, 25, "Load or create a game."}});
}

bool GameMenu(MapState& s) {
    switch (PopupMenu(s, 1, 13, 2, kGameMenuItems, "")) {
        case 1: return NewGame(s);
        case 2: return LoadGame(s);
        case 3: EraseGame(s); return false;
        case 4: return SelectSetupData(s);
        case 5: ExitProgram(s);
        default: return false;
    }
}

bool NewGame(MapState& s) {
    Candidate c;
    if (!ChooseCandidate(s, kNewGameDialog, c)) return false;
    const std::string digits(c.scenario->digits);
    const std::string line1 = "A file for game " + c.numText + ", Third";
    const int line1Column = 52 - static_cast<int>(line1.size());

    Panel panel(s, kNewGamePanel);
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;
    s.screen.WriteTextAt(14, line1Column, line1, glyphs);
    if (c.found) {
        s.screen.WriteTextAt(15, 25, "Age, circa " + digits + " already exists;", glyphs);
        s.screen.WriteTextAt(16, 25, "File creation has been aborted.", glyphs);
        s.input.Beep();
        s.input.WaitKeyOrClick();
        return false;
    }
    s.screen.WriteTextAt(15, 25, "Age, circa " + digits + " will be created;", glyphs);
    s.screen.WriteTextAt(16, 25, "Create the file? (Press Y or N).", glyphs);
    if (!AskYesNo(s)) return false;
    auto lock = LockGameDirectory(s, c.name);
    if (!lock) return false;
    const bool copied = CopyBaseFile(s, c);
    lock.reset();  // not held while a panel waits
    if (!copied) {
        ShowMessage(s, kNewGamePanel,
                    {{14, line1Column, line1},
                     {15, 25, "Age, circa " + digits + " could not be"},
                     {16, 25, "created. Nothing was changed."}});
        return false;
    }
    s.Game = GameId(*c.scenario, c.number);
    return true;
}

bool LoadGame(MapState& s) {
    Candidate c;
    if (!ChooseCandidate(s, kLoadGameDialog, c)) return false;
    if (!c.found) {
        ShowNoFile(s, c);
        return false;
    }
    s.Game = GameId(*c.scenario, c.number);
    return true;
}

void EraseGame(MapState& s) {
    Candidate c;
    if (!ChooseCandidate(s, kEraseGameDialog, c)) return;
    if (!c.found) {
        ShowNoFile(s, c);
        return;
    }
    if (c.name == s.GameFileName()) {
        ShowMessage(s, kActiveFilePanel, {{15, 25, "Active file may not be erased."}});
        return;
    }
    const std::string line1 = "All data for game " + c.numText + ", Third";
    Panel panel(s, kErasePanel);
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;
    s.screen.WriteTextAt(14, 54 - static_cast<int>(line1.size()), line1, glyphs);
    s.screen.WriteTextAt(15, 26, "Age, circa " + std::string(c.scenario->digits) + " will be lost.", glyphs);
    s.screen.WriteTextAt(16, 28, "Erase this game? (Y or N)", glyphs);
    s.input.Beep();
    if (!AskYesNo(s)) return;
    // The erased content is kept in varnholt.db, so that an erase can be undone;
    // no other program writes the game in between.
    auto lock = LockGameDirectory(s, c.name);
    if (!lock) return;
    const bool erased = KeepBeforeErase(s, c.name) && RemoveFile(s.dir, c.name);
    lock.reset();  // not held while a panel waits
    if (!erased) {
        ShowMessage(s, kActiveFilePanel, {{15, 25, "Game " + c.numText + " could not be erased."}});
    }
}

bool SelectSetupData(MapState& s) {
    const int choice = PopupMenu(s, 30, 52, 15, kScenarioItems, "Set-up Data Files");
    if (choice == 0) return false;
    const Scenario& scenario = kScenarios[static_cast<std::size_t>(choice - 1)];
    s.BaseEditWarned = false;
    s.Game = GameId(scenario, 0);
    return true;
}

}  // namespace vh
