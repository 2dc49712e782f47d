// vh-compare OLDFILE NEWFILE: lists every field that differs between two game
// files of one scenario. Exit status 0 when equal, 1 when they differ, 2 on
// trouble, as diff has it.
#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>
#include <system_error>
#include <optional>
#include <string>
#include <vector>

#include "program_info/cli_messages.h"
#include "program_info/command_line.h"

#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_compare/game_compare.h"

namespace {

constexpr const char* kUsage =
    "usage: vh-compare [--picture OUT.png] [--older-than N] OLDFILE NEWFILE\n"
    "Lists, hex by hex in record order, every field that differs between two game\n"
    "files of the same scenario, then a one-line summary. GAMEFILE@N on either\n"
    "side names version N of GAMEFILE kept by vh-history (2950.012@3). Notes and\n"
    "marks on hexes (see vh-notes) are compared too, one line a hex.\n"
    "  --picture OUT.png  also draw the new game's whole map with every changed hex\n"
    "                     ringed in magenta (Map.Dat is read from NEWFILE's directory)\n"
    "  --older-than N     only the hexes whose facts in NEWFILE's game are more than\n"
    "                     N turns old (by their oldest stamped group, from the stamps\n"
    "                     in varnholt.db), and those never stamped\n"
    "Exit status: 0 equal, 1 different, 2 trouble.\n";

int trouble(const std::string& message, bool usage = false) {
    std::cerr << "vh-compare: " << message << "\n";
    if (usage) std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The options through CLI11; the messages and statuses are the program's
    // own: usage trouble is status 2 with the usage after the message.
    CLI::App app{"", "vh-compare"};
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    std::optional<std::string> picture;
    std::optional<std::string> olderText;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_option("--picture", picture);
    app.add_option("--older-than", olderText);
    app.add_option("files", files);
    if (const auto flag = vh::FlagGivenAValue(app, argc, argv)) return trouble(*flag + " takes no value", true);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (vh::OptionNeedingValue(e) == "--picture") return trouble("--picture needs a file name", true);
        if (vh::OptionNeedingValue(e) == "--older-than") return trouble("--older-than needs a number of turns", true);
        return trouble(vh::CommandLineMessage(e), true);
    }
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    if (version) {
        std::cout << vh::VersionLine("vh-compare") << "\n";
        return 0;
    }
    if (const auto unknown = vh::FirstUnknownOption(app.remaining())) return trouble("unknown option " + *unknown, true);
    if (picture && !vh::HasPngSuffix(*picture)) return trouble("the picture's name must end in .png: " + *picture, true);
    if (files.size() != 2) return trouble("two game files are needed", true);
    std::optional<int> olderThan;
    if (olderText) {
        int n = -1;
        const auto [end, ec] = std::from_chars(olderText->data(), olderText->data() + olderText->size(), n);
        if (ec != std::errc{} || end != olderText->data() + olderText->size() || n < 0) {
            return trouble("--older-than takes a whole number of turns from 0: " + *olderText, true);
        }
        olderThan = n;
    }
    const std::string pictureName = picture.value_or("");

    if (!pictureName.empty()) vh::RemoveLeftoversBeside(pictureName);
    std::string error;
    const auto before = vh::ReadGameFile(files[0], error);
    if (!before) return trouble(error);
    const auto after = vh::ReadGameFile(files[1], error);
    if (!after) return trouble(error);
    if (before->scenarioCode != 0 && after->scenarioCode != 0 && before->scenarioCode != after->scenarioCode) {
        return trouble(files[0] + " and " + files[1] + " belong to different scenarios");
    }
    // The map is read before anything is listed, so that trouble with it
    // shows as trouble and not as half an answer.
    std::optional<vh::World> world;
    if (!pictureName.empty()) {
        // The map comes from the game's directory, the hexes from the file
        // or the version compared.
        const auto version = vh::SplitVersionName(files[1]);
        world = vh::ReadAtlasWorld(version ? version->gameFile : std::filesystem::path(files[1]), error);
        if (!world) return trouble(error);
        for (std::size_t k = 0; k < after->records.size(); ++k) {
            world->SetHexRecord(vh::Hex::FromRecordNumber(static_cast<int>(k) + 1), after->records[k]);
        }
    }

    std::optional<vh::GameAges> ages;
    if (olderThan) {
        ages = vh::ReadGameAges(files[1], error);
        if (!ages) return trouble("the ages of " + files[1] + " cannot be read: " + error);
    }
    // The notes beside each side; where the database cannot be read the
    // records are still compared, and the listing says what it left out.
    std::vector<vh::FieldChange> noteChanges;
    {
        std::string whyBefore, whyAfter;
        const auto notesBefore = vh::ReadGameNotes(files[0], whyBefore);
        const auto notesAfter = vh::ReadGameNotes(files[1], whyAfter);
        if (notesBefore && notesAfter) {
            noteChanges = vh::CompareNotes(*before, *notesBefore, *after, *notesAfter);
        } else {
            std::cerr << "vh-compare: notes not compared: " << (notesBefore ? whyAfter : whyBefore) << "\n";
        }
    }
    const auto compared = vh::InRecordOrder(vh::CompareGames(*before, *after), std::move(noteChanges));
    const auto changes = ages ? vh::ChangesOlderThan(compared, *ages, *olderThan) : compared;
    if (world) {
        vh::Surface surface;
        const vh::AtlasLayout layout;
        vh::DrawAtlas(surface, layout, *world, vh::AtlasIcons::Shown);
        vh::OutlineAtlasHexes(surface, layout, vh::ChangedHexes(changes), vh::kMarkColour);
        if (!vh::WriteAtlasPicture(pictureName, surface, 1, error)) return trouble(error);
    }
    for (const auto& c : changes) std::cout << vh::FormatChange(c) << "\n";
    std::cout << vh::FormatSummary(changes) << "\n";
    std::cout.flush();
    if (!std::cout) return trouble("the listing could not be written");
    return changes.empty() ? 0 : 1;
}
