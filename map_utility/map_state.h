// The map utility's session. RunContext is what the run has whatever game it
// shows, PlayerView what the player sees and chooses, and MapState both of
// them with what the session keeps between its dialogs. A procedure takes the
// least it uses: the run, the view, a few of their values, or the session.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "map_utility/game_watch.h"
#include "map_utility/undo_list.h"
#include "records/hex_facts.h"
#include "records/record_layouts.h"
#include "map_view/map_drawing.h"
#include "map_view/map_window.h"
#include "movement/movement_model.h"
#include "records/world.h"
#include "surface/geometry.h"
#include "surface/glyphs.h"
#include "surface/host.h"
#include "surface/input.h"
#include "surface/surface.h"

namespace vh {

// Thrown by ExitProgram and caught only at the program's entry.
struct ProgramExit {
    int status = 0;
};

// What a right click on a hex of the window does. "MParams.Dat" keeps the
// number; a number of none of these does nothing, and is kept as read.
enum class RightClick : std::int16_t { HexInfo = 0, MovementModel = 1, EditHex = 2 };

// What the run has, whatever game it shows: the data files, the streams,
// the host with its screen and input, what the program draws with, and the
// panels open over the map.
struct RunContext {
    // `errors` receives what goes wrong out of the player's sight (a
    // parameters file that cannot be saved).
    RunContext(Host& host, std::filesystem::path directory, std::ostream& console, std::ostream& errors);
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    std::filesystem::path dir;  // where the data files live (a real run's current directory)
    std::ostream& console;      // the terminal the start-up messages go to
    std::ostream& errors;
    // Says `line` on `errors`, once a run: a trouble that stays (a damaged
    // database) is not said again at every look.
    void TellOnce(const std::string& line) const;

    Host& host;
    Surface screen;
    Input input;
    GlyphSets glyphs;
    // Terrain tile patterns 1..8 (index 0 unused), each without its padding.
    TerrainTileSet TerrainTiles;
    // The pixels the open panels cover (their frames included), in the order
    // they opened: no hex is under the pointer there.
    std::vector<Rect> OpenPanels;

private:
    mutable std::set<std::string> told_;  // what TellOnce has said
};

// What the player sees and chooses. "MParams.Dat" keeps the game, the
// window's origin and the two options.
struct PlayerView {
    // The current game; its file name and identifier follow from it.
    GameId Game;
    int CurrentGameId() const { return Game.CurrentGameId(); }
    std::string GameFileName() const { return Game.FileName(); }
    // The window's origin, kept to 1..31, 1..29, so that it is the window as
    // drawn.
    MapWindow Window;
    bool ShowIcons = false;
    // The icons word as "MParams.Dat" held it (any word but 0 is on), saved
    // again as read until the Options menu switches the icons.
    std::optional<std::int16_t> StoredIconsWord;
    RightClick RightButtonAction = RightClick::HexInfo;

    // Set once the hex editor has warned that base set-up data is changed.
    bool BaseEditWarned = false;
    // The last movement result, for F5 and "Display Last": hex numbers,
    // entry 0 the start hex, entries set to 0 superseded.
    std::optional<MovementResult> ModelResult;
};

// The session: the run and the view, and what it keeps between its dialogs.
struct MapState : RunContext, PlayerView {
    // Errors go to the console unless a stream is given for them.
    MapState(Host& host, std::filesystem::path directory, std::ostream& console);
    MapState(Host& host, std::filesystem::path directory, std::ostream& console, std::ostream& errors);

    // Keyboard menu mode's entry, 1..9, kept between uses.
    int KeyMenuIndex = 1;
    // On a first run (no parameters file yet) the window's title says that
    // F12 lists the added keys, until F12 is pressed.
    bool AddedKeysHint = false;

    // The changes: the game files this run has kept as a version in
    // varnholt.db before its first change to them, and its changes to the
    // current game, for F6.
    std::vector<std::string> KeptGameFiles;
    UndoList Undo;
    // The current game file as the window shows it, to follow other
    // programs' changes of it.
    ShownGame Shown;

    // The notes' signs: whether they show on the map (the N key), and the
    // notes whose signs the window shows now.
    bool ShowNoteSigns = false;
    std::vector<HexNote> NoteSignsDrawn;
};

// The map and the current game's hex records, as the files hold them now.
World ReadWorld(const MapState& s);

}  // namespace vh
