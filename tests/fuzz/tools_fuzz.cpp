// vh-atlas and vh-compare on fuzzed files and arguments: Map.Dat and two game
// files from the bundled world with fuzzed changes (cut short, grown, missing,
// named in another case), fuzzed region, scale and picture-name texts, and
// faults injected into the file layer while the picture is written.
#include <sstream>

#include "fuzz_support.h"
#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_compare/game_compare.h"

namespace {

// A fuzzed text; as a file name it stays inside the scratch directory.
std::string ConsumeText(FuzzedDataProvider& in, std::size_t maxLength) {
    std::string text = in.ConsumeRandomLengthString(maxLength);
    for (char& c : text) {
        if (c == '/') c = '_';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto& dir = vh::fuzz::FreshDirectory();

    vh::fuzz::WriteMutatedBundled(in, dir, "Map.Dat", "Map.Dat");
    for (const char* name : {"2950.001", "2950.002"}) vh::fuzz::WriteMutatedBundled(in, dir, "2950.000", name);

    // The arguments as the programs would take them.
    std::string error;
    static constexpr const char* kRegions[] = {"0101-4439", "0312-0501", "4439-0101", "0101-0101", "0000-0101", "1411"};
    const std::string regionText =
        in.ConsumeBool() ? kRegions[in.ConsumeIntegralInRange<std::size_t>(0, 5)] : ConsumeText(in, 12);
    const auto region = vh::ParseRegion(regionText, error);
    const std::string scaleText = in.ConsumeBool() ? std::to_string(in.ConsumeIntegralInRange<int>(0, 9)) : ConsumeText(in, 4);
    const auto scale = vh::ParseScale(scaleText, error);
    static constexpr const char* kPictures[] = {"out.png", "OUT.PNG", "x.txt", ".png", "missing/out.png", "2950.001"};
    const std::string picture =
        in.ConsumeBool() ? kPictures[in.ConsumeIntegralInRange<std::size_t>(0, 5)] : ConsumeText(in, 16);
    const std::string before = in.ConsumeBool() ? "2950.001" : ConsumeText(in, 12);
    vh::SplitVersionName(before);

    const auto oldGame = vh::ReadGameFile(dir / before, error);
    const auto newGame = vh::ReadGameFile(dir / "2950.002", error);
    std::vector<vh::FieldChange> changes;
    if (oldGame && newGame) {
        changes = vh::CompareGames(*oldGame, *newGame);
        std::ostringstream listing;
        for (const auto& c : changes) listing << vh::FormatChange(c) << "\n";
        listing << vh::FormatSummary(changes);
    }

    const auto world = vh::ReadAtlasWorld(dir / "2950.002", error);
    if (world && !picture.empty() && vh::HasPngSuffix(picture)) {
        static vh::Surface drawn;
        const vh::AtlasLayout layout(region.value_or(vh::AtlasRegion{}));
        vh::DrawAtlas(drawn, layout, *world, in.ConsumeBool() ? vh::AtlasIcons::Shown : vh::AtlasIcons::Hidden);
        const auto hexes = vh::ChangedHexes(changes);
        vh::OutlineAtlasHexes(drawn, layout, hexes, vh::kMarkColour);
        // Large pictures only small: encoding a whole map eight times over
        // takes seconds.
        const int factor = layout.Columns() * layout.Rows() <= 64 ? scale.value_or(1) : 1;
        if (in.ConsumeBool()) vh::fuzz::WriteFile(dir / "out.png", {1, 2, 3});
        vh::fuzz::InjectFileFaults(in);
        vh::RemoveLeftoversBeside(dir / picture);
        vh::WriteAtlasPicture(dir / picture, drawn, factor, error);
        vh::fuzz::ClearFileFaults();
    }
    return 0;
}
