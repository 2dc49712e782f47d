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
#include <string>
#include <system_error>

#include "bench_baseline.h"
#include "map_utility/hex_editor.h"
#include "map_utility/map_state.h"
#include "map_utility/startup.h"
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

void BM_SaveArmyEdit(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.Ready()) {
        state.SkipWithError("no bundled world");
        return;
    }
    ScriptedHost host;
    MapState s(host, folder.Path(), std::cout);
    PrepareScreen(s);
    s.Game = *GameId::FromFileName("1650.007");
    const auto editOnce = [&] {
        tap(host, keys::kEnter);  // Army/Navy
        tap(host, keys::kEnter);  // Free People
        for (int i = 0; i < 3; ++i) tap(host, keys::kDown);
        tap(host, keys::kEnter);  // Save & Exit
        return EditHex(s, 10, 10);
    };
    bool allWritten = true;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            const HexEdit edit = editOnce();
            allWritten = allWritten && edit.written;
            benchmark::DoNotOptimize(edit.records.data());
        }
    }
    if (!allWritten) state.SkipWithError("an edit was not saved");
}
BENCHMARK(BM_SaveArmyEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh
