// An army edit saved as the map utility saves it: the hex editor opened on a
// hex of a game on disk, Free People toggled and "Save & Exit" chosen, on the
// scripted host. The save is what costs: the game file written and flushed to
// disk, the undo step, and (once per run, in the first iteration) the version
// kept before the run's first change. Goal: under 2 ms on the machine's disk;
// the dialog's drawing is included and is a small part of it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>
#include <string>
#include <system_error>

#include "bench_baseline.h"
#include "map_utility/hex_editor.h"
#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "records/game_facts.h"
#include "records/record_file.h"
#include "surface/scripted_host.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

// A fresh game directory holding the bundled map and a copy of a set-up file
// as game 1650.007, removed again when the object goes.
class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (fs::temp_directory_path() / "vh_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        const fs::path data = VH_BUNDLED_DATA_DIR;
        std::error_code ec;
        fs::copy_file(data / "Map.Dat", path_ / "Map.Dat", ec);
        if (!ec) fs::copy_file(data / "1650.000", path_ / "1650.007", ec);
        ready_ = !ec;
    }
    ~SaveFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    bool Ready() const { return ready_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool ready_ = false;
};

// A key with room to be read alone: a menu drops keys that come while it closes.
void tap(ScriptedHost& host, Keystroke key) {
    host.Then(Key(key)).Then(Idle()).Then(Idle()).Then(Idle());
}

// How the game's stamps stand while the edits are saved.
enum class Stamps {
    None,       // the directory's database is another program's file: no stamps (and no version) are written
    Unchanged,  // the same group of the same hex saved again in one turn: its stamp is read, not written again
    New,        // a new turn before every save (set outside the timing): every save writes its stamp
};

void SaveArmyEdits(benchmark::State& state, Stamps stamps) {
    SaveFolder folder;
    if (!folder.Ready()) {
        state.SkipWithError("no bundled world");
        return;
    }
    if (stamps == Stamps::None &&
        !WriteFileAtomically(folder.Path(), "varnholt.db", std::vector<std::uint8_t>(4096, 'x'))) {
        state.SkipWithError("no foreign database");
        return;
    }
    ScriptedHost host;
    std::ostringstream quiet;
    MapState s(host, folder.Path(), std::cout, quiet);
    PrepareScreen(s);
    s.Game = *GameId::FromFileName("1650.007");
    const GameFacts facts(folder.Path(), "1650.007");
    const auto editOnce = [&] {
        tap(host, keys::kEnter);  // Army/Navy
        tap(host, keys::kEnter);  // Free People
        for (int i = 0; i < 3; ++i) tap(host, keys::kDown);
        tap(host, keys::kEnter);  // Save & Exit
        return EditHex(s, 10, 10);
    };
    bool allWritten = true;
    int turn = 0;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            if (stamps == Stamps::New) {
                state.PauseTiming();
                allWritten = allWritten && facts.SetTurn(++turn).Written();
                state.ResumeTiming();
            }
            const HexEdit edit = editOnce();
            allWritten = allWritten && edit.written;
            benchmark::DoNotOptimize(edit.records.data());
        }
    }
    const auto known = facts.Read();
    const bool stamped = !known.facts.stamps.empty();
    if (!allWritten) state.SkipWithError("an edit was not saved");
    if (stamped != (stamps != Stamps::None)) state.SkipWithError("the stamps are not as the case says");
}

// The save as a player makes it, again and again in one turn.
void BM_SaveArmyEdit(benchmark::State& state) { SaveArmyEdits(state, Stamps::Unchanged); }
// The same save without stamps (the database unusable), and with a stamp
// written by every save: the cost of stamping is their difference.
void BM_SaveArmyEditUnstamped(benchmark::State& state) { SaveArmyEdits(state, Stamps::None); }
void BM_SaveArmyEditNewStamp(benchmark::State& state) { SaveArmyEdits(state, Stamps::New); }
BENCHMARK(BM_SaveArmyEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveArmyEditUnstamped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveArmyEditNewStamp)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh
