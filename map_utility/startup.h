// Entry and exit of the map utility: the data-file checks, the parameters
// file and the orderly way out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "map_utility/map_state.h"
#include "records/record_layouts.h"

namespace vh {

// Runs the whole program on `host` with the data files in `dir`: the checks,
// the set-up and the main loop, until ExitProgram or the host's end. Returns
// the exit status.
int RunMapUtility(Host& host, const std::filesystem::path& dir, std::ostream& console);
// As above; a parameters file that cannot be saved is reported on `errors`.
int RunMapUtility(Host& host, const std::filesystem::path& dir, std::ostream& console, std::ostream& errors);

// The start-up sequence up to the main loop. False when a check failed (its
// message was printed and nothing was changed on disk).
bool CheckMapFile(const std::filesystem::path& dir, std::ostream& console);
bool CheckBaseFiles(const std::filesystem::path& dir, std::ostream& console);
// The terrain tile patterns, for the terrain key's samples.
void LoadTerrainTiles(RunContext& s);
// The screen as start-up leaves it for the main loop: the graphics screen in
// colour 11, the terrain tiles and both glyph sets. The program, the test rigs
// and the benchmarks all start from it.
void PrepareScreen(RunContext& s);
void LoadParameters(MapState& s);
// The view a parameters record stands for: its game (the default game for an
// identifier of neither scenario), its origin kept to the map's windows, and
// its options decoded, the icons word kept for the save.
void ApplyParameters(const ParamsRecord& p, PlayerView& view);
// The record that keeps a view: the inverse of ApplyParameters wherever the
// view was not changed, so that an unchanged view saves the words it was
// read from.
ParamsRecord ParametersOf(const PlayerView& view);
// The view saved in the parameters file of `dir`. Written: the file holds the
// five values. ReadOnly: the player's read-only file was left as it is.
// Failed: it could not be written.
enum class ParamsSave { Written, ReadOnly, Failed };
ParamsSave SaveParameters(const std::filesystem::path& dir, const PlayerView& view);

// Restores the glyphs, saves the parameters (saying on `errors` when they
// could not be saved) and unwinds to the program's entry by throwing
// ProgramExit.
[[noreturn]] void ExitProgram(MapState& s);

}  // namespace vh
