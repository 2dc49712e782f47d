// vh-atlas, vh-compare and vh-history on fuzzed files and arguments: Map.Dat
// and two game files from the bundled world with fuzzed changes (cut short,
// grown, missing, named in another case), fuzzed region, scale and
// picture-name texts, fuzzed stamps and turns for the ages of --older-than
// and --age, faults injected into the file layer while the picture is
// written; then a directory database made by a keep and damaged at fuzzed
// bytes, or fuzzed bytes from the start, an old history folder of fuzzed
// entries, and vh-history run with fuzzed options and labels; vh-notes run
// with fuzzed options, texts and marks, and the notes of the directory
// compared and drawn.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "records/game_history.h"
#include "vh_history/history_command.h"
#include "vh_notes/notes_command.h"

#include "fuzz_support.h"
#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_compare/game_compare.h"
#include "share_data/share_data.h"
#include "vh_merge/game_merge.h"

namespace {

// A fuzzed text; as a file name it stays inside the scratch directory.
std::string ConsumeText(FuzzedDataProvider& in, std::size_t maxLength) {
    std::string text = in.ConsumeRandomLengthString(maxLength);
    for (char& c : text) {
        if (c == '/') c = '_';
    }
    return text;
}

// The directory's database and old history folder in fuzzed states, and one
// run of vh-history on them.
void FuzzHistory(FuzzedDataProvider& in, const std::filesystem::path& dir) {
    const vh::GameHistory history(dir, "2950.001");
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 1: {
            // A sound database, then bytes of it changed.
            history.KeepGameFile(in.ConsumeIntegral<std::int32_t>(), ConsumeText(in, 40));
            std::ifstream file(dir / "varnholt.db", std::ios::binary);
            std::vector<std::uint8_t> db{std::istreambuf_iterator<char>(file), {}};
            for (int i = in.ConsumeIntegralInRange<int>(0, 8); i > 0 && !db.empty(); --i) {
                db[in.ConsumeIntegralInRange<std::size_t>(0, db.size() - 1)] = in.ConsumeIntegral<std::uint8_t>();
            }
            if (in.ConsumeBool() && !db.empty()) db.resize(in.ConsumeIntegralInRange<std::size_t>(0, db.size()));
            vh::fuzz::WriteFile(dir / "varnholt.db", db);
            break;
        }
        case 2: vh::fuzz::WriteFile(dir / "varnholt.db", in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 600))); break;
        case 3: {
            // An old folder of versions with fuzzed entries.
            std::filesystem::create_directories(dir / "history" / "2950.001");
            for (int i = in.ConsumeIntegralInRange<int>(0, 4); i > 0; --i) {
                const std::string stem = in.ConsumeBool() ? "000" + std::to_string(in.ConsumeIntegralInRange(1, 9))
                                                          : ConsumeText(in, 8);
                const auto info = ConsumeText(in, 80);
                vh::fuzz::WriteFile(dir / "history" / "2950.001" / (stem + ".txt"), {info.begin(), info.end()});
                bool present = false;
                const auto game = vh::fuzz::MutatedFile(in, vh::fuzz::Bundled("2950.000"), present);
                if (present) vh::fuzz::WriteFile(dir / "history" / "2950.001" / (stem + ".dat"), game);
            }
            break;
        }
        default: break;
    }
    static constexpr const char* kOptions[] = {"--keep", "--restore", "--drop-before", "--all", "--check", "--repair"};
    std::vector<std::string> words = {"vh-history", (dir / "2950.001").string()};
    for (int i = in.ConsumeIntegralInRange<int>(0, 3); i > 0; --i) {
        words.push_back(in.ConsumeBool() ? kOptions[in.ConsumeIntegralInRange<std::size_t>(0, 5)] : ConsumeText(in, 16));
    }
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    std::ostringstream out, err;
    vh::RunHistoryCommand(static_cast<int>(argv.size()), argv.data(), out, err, 1'800'000'000);
}

// A shared page's data made from the game, changed at fuzzed bytes or
// replaced by fuzzed text, read back and, where it reads, merged into the
// other game.
void FuzzShare(FuzzedDataProvider& in, const vh::ComparedGame& mine, const vh::ComparedGame& theirs) {
    vh::SharedGame shared;
    shared.game = "2950.002";
    shared.turn = in.ConsumeIntegral<std::int32_t>();
    shared.records = theirs.records;
    for (int i = in.ConsumeIntegralInRange<int>(0, 4); i > 0; --i) {
        const int hex = in.ConsumeIntegralInRange<int>(1, vh::kHexCount);
        shared.stamps.push_back({hex, vh::kFactGroups[in.ConsumeIntegralInRange<std::size_t>(0, 4)],
                                 in.ConsumeIntegralInRange<int>(0, 40), ConsumeText(in, 8)});
        shared.notes.push_back({hex, ConsumeText(in, 40), ConsumeText(in, 12), in.ConsumeIntegralInRange<int>(0, 40),
                                in.ConsumeBool(), ConsumeText(in, 8)});
    }
    std::string page = in.ConsumeBool() ? vh::WithShareElement("<body></body>", shared)
                                        : std::string(vh::kShareElementStart) + ConsumeText(in, 200) + "</script>";
    for (int i = in.ConsumeIntegralInRange<int>(0, 6); i > 0 && !page.empty(); --i) {
        page[in.ConsumeIntegralInRange<std::size_t>(0, page.size() - 1)] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    }
    std::string error;
    const auto back = vh::ReadShareElement(page, error);
    if (!back) return;
    vh::MergeRules rules;
    rules.ally = back->from;
    rules.preferTheirs = in.ConsumeBool();
    const vh::MergeSide ours{mine.records, {}, {}};
    const vh::MergeSide ally{back->records, back->stamps, back->notes};
    vh::MergeListing(vh::MergeGames(ours, ally, rules, 2));
}

// vh-notes with fuzzed words on the game's notes, then the notes read back,
// compared with none and drawn over the atlas as vh-atlas --notes does.
void FuzzNotes(FuzzedDataProvider& in, const std::filesystem::path& dir) {
    static constexpr const char* kOptions[] = {"--set", "--mark", "--unmark", "--private", "--shared", "--clear",
                                               "flag", "skull", "1406", "0101"};
    for (int run = in.ConsumeIntegralInRange<int>(0, 3); run > 0; --run) {
        std::vector<std::string> words = {"vh-notes", (dir / "2950.001").string()};
        for (int i = in.ConsumeIntegralInRange<int>(0, 6); i > 0; --i) {
            words.push_back(in.ConsumeBool() ? kOptions[in.ConsumeIntegralInRange<std::size_t>(0, 9)]
                                             : in.ConsumeRandomLengthString(24));
        }
        std::vector<const char*> argv;
        for (const auto& w : words) argv.push_back(w.c_str());
        std::ostringstream out, err;
        vh::RunNotesCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    }
    std::string error;
    const auto notes = vh::ReadGameNotes(dir / "2950.001", error);
    const auto game = vh::ReadGameFile(dir / "2950.001", error);
    if (!notes || !game) return;
    for (const auto& c : vh::CompareNotes(*game, {}, *game, *notes)) (void)vh::FormatChange(c);
    static vh::Surface drawn;
    const vh::AtlasLayout layout(vh::AtlasRegion{12, 4, 17, 9});
    drawn = vh::Surface(layout.Width(), layout.Height());
    vh::DrawAtlasNoteSigns(drawn, layout, *notes, vh::AtlasNotes::All);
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
        FuzzShare(in, *oldGame, *newGame);
    }

    // Fuzzed stamps and turns, as a foreign database may hold them, for
    // --older-than and --age.
    vh::GameAges ages;
    ages.turn = in.ConsumeIntegral<int>();
    for (int i = in.ConsumeIntegralInRange<int>(0, 8); i > 0; --i) {
        ages.stamps.push_back({in.ConsumeIntegralInRange<int>(0, 1800),
                               vh::kFactGroups[in.ConsumeIntegralInRange<std::size_t>(0, vh::kFactGroups.size() - 1)],
                               in.ConsumeIntegral<int>(), ""});
    }
    std::sort(ages.stamps.begin(), ages.stamps.end(), [](const vh::FactStamp& a, const vh::FactStamp& b) {
        return std::pair{a.hex, a.group} < std::pair{b.hex, b.group};
    });
    if (in.ConsumeBool()) changes = vh::ChangesOlderThan(changes, ages, in.ConsumeIntegralInRange<int>(0, 1 << 30));
    const bool shadeAges = in.ConsumeBool();

    const auto world = vh::ReadAtlasWorld(dir / "2950.002", error);
    if (world && !picture.empty() && vh::HasPngSuffix(picture)) {
        static vh::Surface drawn;
        const vh::AtlasLayout layout(region.value_or(vh::AtlasRegion{}));
        vh::DrawAtlas(drawn, layout, *world, in.ConsumeBool() ? vh::AtlasIcons::Shown : vh::AtlasIcons::Hidden);
        const auto hexes = vh::ChangedHexes(changes);
        vh::OutlineAtlasHexes(drawn, layout, hexes, vh::kMarkColour);
        if (shadeAges) vh::ShadeAges(drawn, layout, vh::HexAgeBands(ages.stamps, ages.turn));
        // Large pictures only small: encoding a whole map eight times over
        // takes seconds.
        const int factor = layout.Columns() * layout.Rows() <= 64 ? scale.value_or(1) : 1;
        if (in.ConsumeBool()) vh::fuzz::WriteFile(dir / "out.png", {1, 2, 3});
        vh::fuzz::InjectFileFaults(in);
        vh::RemoveLeftoversBeside(dir / picture);
        vh::WriteAtlasPicture(dir / picture, drawn, factor, error);
        vh::fuzz::ClearFileFaults();
    }
    FuzzHistory(in, dir);
    FuzzNotes(in, dir);
    return 0;
}
