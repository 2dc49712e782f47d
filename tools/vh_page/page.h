// The whole game as one web page: the atlas picture of the map, the facts of
// every hex as the information panel words them, the search of Locate, the
// distance calculator and a movement model run, with its script and style
// inline so that it opens from a file with no request of any kind.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/game_history.h"
#include "records/hex_facts.h"
#include "records/world.h"
#include "surface/palette.h"
#include "vh_atlas/atlas.h"
#include "vh_page/reach.h"

namespace vh {

// The game file and Map.Dat of the game file's directory, taken from the
// lengths the map utility's start-up takes (ReadAtlasWorld otherwise).
std::optional<World> ReadPageWorld(const std::filesystem::path& gameFile, std::string& error);

// A kept version of the game and how the game differs from it now, in
// vh-compare's words. So that the page grows with the history and not with
// its square, a version holds only the hexes that differ between it and the
// next whole version (the game now after the newest): for every other hex
// the next version's lines of the listing are this one's too.
struct PageVersion {
    int number = 0;
    std::string title;          // number, time kept (local, as vh-history lists it) and label
    int turn = 0;               // the game's turn when it was kept; 0 when none was set
    std::string damage;         // what is wrong with a version that cannot be compared; empty when whole
    struct HexLines {
        int record = 0;                  // a hex that differs from the next version
        std::vector<std::string> lines;  // its lines of the listing against the game now; none when equal to it
        HexRecord hex;                   // the hex as this version holds it, for the replay's picture
    };
    std::vector<HexLines> steps;  // in record order
    std::string summary;          // of the whole listing against the game now
    int hexesDiffering = 0;       // from the game now
};

// Every kept version of the game file, oldest first, each whole one compared
// with `now`, the game file as it is. A damaged one comes with its damage
// and nothing else.
std::vector<PageVersion> ReadPageVersions(const std::filesystem::path& gameFile, const World& now);

// "version 3 is damaged and left out: 0003.dat is missing", the words
// of the page and of the warning on standard error.
std::string DamagedVersionText(const PageVersion& version);

// A version's whole listing against the game now, rebuilt from it and the
// versions after it (`versions` as ReadPageVersions gives them, `index` the
// one wanted): the lines in record order, and the hexes that differ.
std::vector<std::string> PageVersionChanges(const std::vector<PageVersion>& versions, std::size_t index,
                                            std::vector<int>* hexes = nullptr);

struct PageSource {
    std::string gameFileName;  // "2950.000": the scenario of the nation names
    // What the page tells of the age of the facts and of the notes: the
    // game's turn when one is set, its stamps (in hex, then group order) and
    // the notes to show, which the page shows exactly as given and nothing
    // else of the notes. A page to be sent to allies fills these three with
    // what it may share.
    std::optional<int> turn;
    std::vector<FactStamp> stamps;
    std::vector<HexNote> notes;
    std::optional<KeptTime> gameFileTime;  // when the game file was last written
    std::optional<KeptTime> madeAt;        // when the page was made
    const World* world = nullptr;
    AtlasIcons icons = AtlasIcons::Shown;
    const ReachResult* reach = nullptr;  // no movement run when null
    int showIcons = 1;                   // MParams.Dat's icons, deciding the page's own movement runs
    std::vector<PageVersion> versions;
};

// "Game 12, circa 2950"; "The set-up, circa 2950" for game 0; the file's
// own name for a name that is no game's.
std::string GameHeading(const std::string& gameFileName);

// The colour indices the terrain fills of the map use (the open sea's and
// those of the tiles), in index order.
std::vector<int> TerrainColourIndices();

// A choice of colours for the page's pictures: the program's own first, then
// ones whose terrain colours stay apart without full colour vision. Only the
// terrain colours differ between them.
struct PagePalette {
    std::string name;
    std::array<Rgb, 16> colours;
};
const std::vector<PagePalette>& PagePalettes();

// The page's HTML.
std::string BuildPage(const PageSource& source);

// The distance calculator's distances as one table, built from HexDistance:
// the entry of DistanceIndex(c1, r1, c2, r2) holds the distance between the
// two hexes. The page looks distances up in it.
inline constexpr int kDistanceColumnSpan = 2 * kMapColumns - 1;  // -43..43
inline constexpr int kDistanceRowSpan = 2 * kMapRows - 1;        // -38..38
int DistanceIndex(int column1, int row1, int column2, int row2);
std::vector<std::uint8_t> DistanceTable();

// The population-centre search: every text Locate could be given that finds
// something (folded to lower case as Locate folds it), with the record
// numbers of all names beginning with it, in record order.
std::vector<std::pair<std::string, std::vector<int>>> SearchIndex(const std::vector<HexRecord>& hexes);

// True when the name ends in ".html" in any case.
bool HasHtmlSuffix(const std::filesystem::path& path);

// Writes the page whole under a temporary name and renames it into place.
// False with the reason in `error`.
bool WritePage(const std::filesystem::path& path, const std::string& html, std::string& error);

}  // namespace vh
