// The conversion program on fuzzed "hex.dat" and "map.dat" and fuzzed keys,
// with faults injected into the file layer.
#include "data_conversion/conversion.h"
#include "data_conversion/scripted_console.h"
#include "fuzz_support.h"

// Input bytes first decide the two files, then the keys, then the faults; another order would
// change what a stored input does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto& dir = vh::fuzz::FreshDirectory();

    bool present = false;
    auto hex = vh::fuzz::MutatedFile(in, vh::fuzz::Bundled("hex.dat"), present);
    if (present) vh::fuzz::WriteFile(dir / (in.ConsumeBool() ? "hex.dat" : "HEX.DAT"), hex);
    auto map = vh::fuzz::MutatedFile(in, vh::fuzz::Bundled("Map.Dat"), present);
    if (present) vh::fuzz::WriteFile(dir / (in.ConsumeBool() ? "map.dat" : "Map.Dat"), map);

    std::vector<vh::Keystroke> keys;
    // The cap leaves bytes of a long input for the fault plan. With none left, the provider
    // returns the low end of a range, which there means no faults.
    while (in.remaining_bytes() > 0 && keys.size() < 64) {
        if (in.ConsumeBool()) {
            keys.push_back(vh::keys::Char(static_cast<char>(in.ConsumeIntegralInRange<int>(1, 255))));
        } else {
            keys.push_back(vh::keys::Extended(in.ConsumeIntegralInRange<int>(0, 140)));
        }
    }
    vh::fuzz::InjectFileFaults(in);
    vh::data::ScriptedConsole console(std::move(keys));
    vh::data::ConversionState state(console, dir);
    vh::data::RunConversion(state);
    // The hook outlives this call and must not reach into the next input.
    vh::fuzz::ClearFileFaults();
    return 0;
}
