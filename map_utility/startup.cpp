#include "map_utility/startup.h"

#include <ostream>

#include "map_utility/main_loop.h"
#include "map_view/map_drawing.h"
#include "records/file_names.h"
#include "records/record_file.h"

namespace vh {

namespace {

constexpr std::int64_t kMapFileMinimum = 20000;
constexpr std::int64_t kBaseFileMinimum = 60000;

// A missing file counts as length 0. Probing never creates a file, so there
// is nothing to remove afterwards.
bool CheckLength(const std::filesystem::path& dir, std::ostream& console, std::string_view name,
                 std::int64_t minimum, std::string_view message) {
    if (FileLength(dir, name) >= minimum) return true;
    console << message << std::endl;
    return false;
}

}  // namespace

bool CheckMapFile(const std::filesystem::path& dir, std::ostream& console) {
    return CheckLength(dir, console, kMapFileName, kMapFileMinimum, "Cannot find file MAP.DAT...program terminated.");
}

bool CheckBaseFiles(const std::filesystem::path& dir, std::ostream& console) {
    return CheckLength(dir, console, "1650.000", kBaseFileMinimum, "Cannot find file 1650.000...program terminated.") &&
           CheckLength(dir, console, "2950.000", kBaseFileMinimum, "Cannot find file 2950.000...program terminated.");
}

void LoadTerrainTiles(MapState& s) { s.TerrainTiles = TerrainTilePatterns(); }

void LoadParameters(MapState& s) {
    ParamsRecordBytes bytes{};
    // Opening creates an empty file on the first run; a short file reads its
    // missing bytes as 0.
    if (auto file = RecordFile::Open(s.dir, kParamsFileName, kParamsRecordSize, RecordFile::Access::CreateReadWrite)) {
        file->Read(1, bytes);
    }
    const ParamsRecord p = DecodeParamsRecord(bytes);
    s.ViewLeftColumn = p.ViewLeftColumn;
    s.ViewTopRow = p.ViewTopRow;
    s.ShowIcons = ShowIconsOf(p);
    s.RightButtonAction = p.RightButtonAction;

    // A stored origin below 1 would address records before the start of a file.
    if (s.ViewLeftColumn < 1) s.ViewLeftColumn = 1;
    if (s.ViewTopRow < 1) s.ViewTopRow = 1;
    // An identifier of neither scenario, or 0, stands for the default game.
    s.Game = GameId::FromCurrentGameId(p.CurrentGameId).value_or(GameId());
}

int ShowIconsOf(const ParamsRecord& p) { return p.ViewLeftColumn + p.ViewTopRow == 0 ? 1 : p.ShowIcons; }

void SaveParameters(MapState& s) {
    ParamsRecord p;
    p.CurrentGameId = static_cast<std::int16_t>(s.CurrentGameId());
    p.ViewLeftColumn = static_cast<std::int16_t>(s.ViewLeftColumn);
    p.ViewTopRow = static_cast<std::int16_t>(s.ViewTopRow);
    p.ShowIcons = static_cast<std::int16_t>(s.ShowIcons);
    p.RightButtonAction = static_cast<std::int16_t>(s.RightButtonAction);
    const ParamsRecordBytes bytes = EncodeParamsRecord(p);
    // Written whole under a temporary name and renamed, so a crash mid-write
    // never leaves a damaged file.
    WriteFileAtomically(s.dir, kParamsFileName, bytes);
}

void ExitProgram(MapState& s) {
    SelectGlyphs(s.screen, s.glyphs.RomGlyphTable);
    s.input.MouseCursor(0);
    SaveParameters(s);
    throw ProgramExit{0};
}

int RunMapUtility(Host& host, const std::filesystem::path& dir, std::ostream& console) {
    // What an earlier run was stopped in the middle of writing goes first.
    RemoveLeftoverTemporaryFiles(dir);
    if (!CheckMapFile(dir, console) || !CheckBaseFiles(dir, console)) return 1;
    MapState s(host, dir, console);
    try {
        s.screen.EnterGraphicsScreen();
        s.TextColour = 11;
        s.screen.SetForegroundColour(s.TextColour);
        LoadTerrainTiles(s);
        FindRomGlyphs(s.glyphs);
        MakeInvertedGlyphs(s.glyphs);
        s.input.MouseReset();
        s.input.SetQuitHandler([&s] { ExitProgram(s); });
        LoadParameters(s);
        MainLoop(s);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const HostInputEnded&) {
        return 0;
    }
}

}  // namespace vh
