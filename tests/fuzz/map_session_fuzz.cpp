// Whole sessions of the map utility on the scripted host, from fuzzed data
// files, parameters and input.
#include <sstream>

#include "fuzz_support.h"
#include "map_utility/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto& dir = vh::fuzz::FreshDirectory();

    bool present = false;
    auto map = vh::fuzz::MutatedFile(in, vh::fuzz::Bundled("Map.Dat"), present);
    if (present) vh::fuzz::WriteFile(dir / "Map.Dat", map);
    for (const char* base : {"1650.000", "2950.000"}) {
        auto bytes = vh::fuzz::MutatedFile(in, vh::fuzz::Bundled(base), present);
        if (present) vh::fuzz::WriteFile(dir / base, bytes);
    }
    if (in.ConsumeBool()) {
        auto params = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 12));
        vh::fuzz::WriteFile(dir / "MParams.Dat", params);
    }
    vh::ScriptedHost host{vh::fuzz::FuzzedScript(in, 800)};
    std::ostringstream console;
    vh::RunMapUtility(host, dir, console);
    return 0;
}
