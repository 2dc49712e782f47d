// Whole sessions of the map utility on the scripted host, from fuzzed data
// files (named in any case, cut short or grown), up to three game files, the
// current one among them or not, fuzzed parameters and input, and faults
// injected into the file layer.
#include <sstream>

#include "fuzz_support.h"
#include "map_utility/startup.h"
#include "records/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto& dir = vh::fuzz::FreshDirectory();

    for (const char* name : {"Map.Dat", "1650.000", "2950.000"}) vh::fuzz::WriteMutatedBundled(in, dir, name, name);
    const auto games = vh::fuzz::WriteGameFiles(in, dir);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 1: {
            auto params = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 12));
            vh::fuzz::WriteFile(dir / vh::fuzz::CaseVariant(in, "MParams.Dat"), params);
            break;
        }
        case 2: {
            // Parameters that make one of the game files current.
            if (games.empty()) break;
            const auto game = vh::GameId::FromFileName(games[in.ConsumeIntegralInRange<std::size_t>(0, games.size() - 1)]);
            const int words[5] = {game ? game->CurrentGameId() : 2000, in.ConsumeIntegralInRange<int>(-2, 33),
                                  in.ConsumeIntegralInRange<int>(-2, 31), in.ConsumeIntegralInRange<int>(0, 1),
                                  in.ConsumeIntegralInRange<int>(0, 2)};
            std::vector<std::uint8_t> params;
            for (int w : words) {
                params.push_back(static_cast<std::uint8_t>(w & 0xFF));
                params.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
            }
            vh::fuzz::WriteFile(dir / "MParams.Dat", params);
            break;
        }
        default: break;
    }
    vh::fuzz::InjectFileFaults(in);
    vh::ScriptedHost host{vh::fuzz::FuzzedScript(in, 800)};
    std::ostringstream console;
    vh::RunMapUtility(host, dir, console);
    vh::fuzz::ClearFileFaults();
    return 0;
}
