#include "map_utility/startup.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "map_utility/main_loop.h"
#include "map_view/map_drawing.h"
#include "map_view/map_window.h"
#include "records/file_names.h"
#include "records/record_file.h"

namespace vh {

namespace {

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

void LoadTerrainTiles(RunContext& s) { s.TerrainTiles = TerrainTilePatterns(); }

void LoadParameters(MapState& s) {
    ParamsRecordBytes bytes{};
    // Read-only is enough to read, so a file the player protected is still
    // read. A missing file is created empty on the first run; a short file
    // reads its missing bytes as 0.
    auto file = RecordFile::Open(s.dir, kParamsFileName, kParamsRecordSize, RecordFile::Access::ReadOnly);
    s.AddedKeysHint = !file && !RegularFileExists(s.dir, kParamsFileName);
    if (!file) file = RecordFile::Open(s.dir, kParamsFileName, kParamsRecordSize, RecordFile::Access::CreateReadWrite);
    if (file) file->Read(1, bytes);
    ApplyParameters(DecodeParamsRecord(bytes), s);
}

void ApplyParameters(const ParamsRecord& p, PlayerView& view) {
    view.StoredIconsWord = static_cast<std::int16_t>(ShowIconsOf(p));
    view.ShowIcons = *view.StoredIconsWord != 0;
    view.RightButtonAction = static_cast<RightClick>(p.RightButtonAction);

    // The origin is kept to the windows the map has: one below 1 would
    // address records before the start of a file, one past the last window
    // would make every scroll towards the map's end look dead.
    view.Window = MapWindow(p.ViewLeftColumn, p.ViewTopRow);
    // An identifier of neither scenario, or 0, stands for the default game.
    view.Game = GameId::FromCurrentGameId(p.CurrentGameId).value_or(GameId());
}

ParamsRecord ParametersOf(const PlayerView& view) {
    ParamsRecord p;
    p.CurrentGameId = static_cast<std::int16_t>(view.CurrentGameId());
    p.ViewLeftColumn = static_cast<std::int16_t>(view.Window.LeftColumn());
    p.ViewTopRow = static_cast<std::int16_t>(view.Window.TopRow());
    const bool iconsAsRead = view.StoredIconsWord && (*view.StoredIconsWord != 0) == view.ShowIcons;
    p.ShowIcons = iconsAsRead ? *view.StoredIconsWord : static_cast<std::int16_t>(view.ShowIcons);
    p.RightButtonAction = static_cast<std::int16_t>(view.RightButtonAction);
    return p;
}

ParamsSave SaveParameters(const std::filesystem::path& dir, const PlayerView& view) {
    // The owner's write bit counts for the superuser too, whom the writer
    // would let replace the file.
    if (IsWriteProtected(dir, kParamsFileName)) return ParamsSave::ReadOnly;
    const ParamsRecordBytes record = EncodeParamsRecord(ParametersOf(view));
    // Record 1 is replaced; whatever a longer file holds after it stays, as
    // with a write of the record in place. The file is written whole under a
    // temporary name and renamed, so a crash mid-write never leaves a
    // damaged file.
    std::vector<std::uint8_t> bytes = ReadWholeFile(dir, kParamsFileName).value_or(std::vector<std::uint8_t>{});
    if (bytes.size() < record.size()) bytes.resize(record.size());
    std::copy(record.begin(), record.end(), bytes.begin());
    switch (WriteFileAtomically(dir, kParamsFileName, bytes, Replace::Existing)) {
        case WriteOutcome::Written: return ParamsSave::Written;
        case WriteOutcome::NotWritable: return ParamsSave::ReadOnly;
        default: return ParamsSave::Failed;
    }
}

void ExitProgram(MapState& s) {
    SelectGlyphs(s.screen, s.glyphs.RomGlyphTable);
    s.input.MouseCursor(false);
    switch (SaveParameters(s.dir, s)) {
        case ParamsSave::Written: break;
        case ParamsSave::ReadOnly:
            s.errors << "vh_map: " << kParamsFileName << " is read-only and was left as it is;"
                     << " the settings of this run were not saved.\n";
            break;
        case ParamsSave::Failed: {
            const std::string text =
                std::string(kParamsFileName) + " could not be written; the settings of this run were not saved.";
            s.errors << "vh_map: " << text << "\n";
            s.host.ShowFailureMessage(text);
            break;
        }
    }
    throw ProgramExit{0};
}

void PrepareScreen(RunContext& s) {
    s.screen.EnterGraphicsScreen();
    s.screen.SetForegroundColour(Colour::LightCyan);
    LoadTerrainTiles(s);
    FindRomGlyphs(s.glyphs);
    MakeInvertedGlyphs(s.glyphs);
}

int RunMapUtility(Host& host, const std::filesystem::path& dir, std::ostream& console) {
    return RunMapUtility(host, dir, console, console);
}

int RunMapUtility(Host& host, const std::filesystem::path& dir, std::ostream& console, std::ostream& errors) {
    // What an earlier run was stopped in the middle of writing goes first.
    RemoveLeftoverTemporaryFiles(dir);
    if (!CheckMapFile(dir, console) || !CheckBaseFiles(dir, console)) return 1;
    MapState s(host, dir, console, errors);
    try {
        PrepareScreen(s);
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
