// vh-page as a program: what it takes on its command line and in the game
// directory, and what it says about what it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "support/game_dir.h"
#include "surface/palette.h"
#include "vh_compare/game_compare.h"
#include "vh_history/history_command.h"
#include "vh_page/page.h"
#include "world/nation_names.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::ProgramRun;
using testing::RunBuiltProgram;

std::string PageText(const GameDir& dir, const std::string& name) {
    const auto bytes = dir.Bytes(name);
    return {bytes.begin(), bytes.end()};
}

TEST(PageCommandLine, NamesTheOptionOrValueItCannotUse) {
    const GameDir dir = GameDir::WithBundledWorld();
    struct Case {
        const char* arguments;
        const char* message;
    };
    for (const Case& c : {
             Case{"--frobnicate", "vh-page: unknown option --frobnicate\n"},
             Case{"--frobnicate 2950.000 a.html", "vh-page: unknown option --frobnicate\n"},
             Case{"--reach 1010 --reach 1111 2950.000 a.html", "vh-page: --reach may be given only once\n"},
             Case{"--unit ships --reach=1010 --unit=infantry 2950.000 a.html",
                  "vh-page: --unit may be given only once\n"},
             Case{"--no-icons=1 2950.000 a.html", "vh-page: --no-icons takes no value\n"},
             Case{"2950.000 a.html --reach", "vh-page: --reach needs a value\n"},
             Case{"--unit horse --reach 1010 2950.000 a.html",
                  "vh-page: unit \"horse\" is not cavalry, infantry or ships\n"},
             Case{"", "vh-page: GAMEFILE is required"},
             Case{"2950.000", "vh-page: OUTPUT is required"},
             Case{"2950.000 a.html b.html", "vh-page: one game file and one page are taken, not also b.html\n"},
         }) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = RunBuiltProgram(dir, "vh-page", c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_FALSE(dir.Has("a.html"));
    }
}

// The map utility's start-up takes game files from 60,000 bytes and Map.Dat
// from 20,000; the records a short file lacks are all zeros.
TEST(PageCommandLine, TakesTheShortFilesTheMapUtilityTakes) {
    struct Case {
        const char* file;
        std::size_t length;
        int status;
    };
    for (const Case& c : {Case{"2950.000", 60'000, 0}, Case{"2950.000", 72'071, 0}, Case{"2950.000", 59'999, 1},
                          Case{"Map.Dat", 20'000, 0}, Case{"Map.Dat", 24'023, 0}, Case{"Map.Dat", 19'999, 1}}) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.length));
        const GameDir dir = GameDir::WithBundledWorld();
        auto bytes = dir.Bytes(c.file);
        bytes.resize(c.length);
        dir.Write(c.file, bytes);
        const ProgramRun run = RunBuiltProgram(dir, "vh-page", "2950.000 page.html");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(dir.Has("page.html"), c.status == 0);
        if (c.status != 0) {
            EXPECT_NE(run.err.find("at least"), std::string::npos) << run.err;
        }
    }
}

TEST(PageHistory, ADamagedVersionIsNamedOnStandardErrorAndInThePageAndTimesAreLocalAsVhHistoryListsThem) {
    const GameDir dir = GameDir::WithBundledWorld();
    const GameHistory history(dir.Path(), "2950.000");
    const KeptTime kept = 1'798'797'240;  // 2027-01-01 09:54 UTC
    ASSERT_EQ(history.KeepGameFile(kept, "turn 1").outcome, GameHistory::KeepOutcome::Kept);
    auto bytes = dir.Bytes("2950.000");
    const auto original = bytes;
    // Version 2 alone holds these bytes: the database is damaged there.
    const std::string marker = "Zqxv";
    std::copy(marker.begin(), marker.end(), bytes.begin() + 100);
    dir.Write("2950.000", bytes);
    ASSERT_EQ(history.KeepGameFile(kept + 60).outcome, GameHistory::KeepOutcome::Kept);
    std::copy(original.begin() + 100, original.begin() + 104, bytes.begin() + 100);
    bytes[200] ^= 1;
    dir.Write("2950.000", bytes);
    ASSERT_EQ(history.KeepGameFile(kept + 120).outcome, GameHistory::KeepOutcome::Kept);
    ASSERT_TRUE(testing::DamageDatabaseAt(dir, marker));

    const ProgramRun run = RunBuiltProgram(dir, "vh-page", "2950.000 page.html");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("vh-page: 2950.000: version 2 is damaged and left out: its bytes do not match their checksum"),
              std::string::npos)
        << run.err;
    const std::string page = PageText(dir, "page.html");
    EXPECT_NE(page.find("version 2 is damaged and left out: its bytes do not match their checksum"), std::string::npos);
    for (const KeptTime t : {kept, kept + 120}) {
        EXPECT_NE(page.find(ListedTime(t)), std::string::npos) << ListedTime(t);
        EXPECT_EQ(page.find(KeptTimeText(t)), std::string::npos) << KeptTimeText(t);
    }

    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto versions = ReadPageVersions(dir / "2950.000", *world);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].title, "1  " + ListedTime(kept) + "  turn 1");
    std::vector<int> hexes;
    PageVersionChanges(versions, 0, &hexes);
    EXPECT_EQ(hexes.size(), 1u);
    EXPECT_TRUE(versions[1].steps.empty());
    EXPECT_EQ(versions[1].damage, "its bytes do not match their checksum");
    EXPECT_TRUE(versions[2].damage.empty());
    EXPECT_EQ(versions[2].summary, "No changes.");
}

// Each version holds only what differs from the next one, yet its listing
// rebuilt from them is vh-compare's listing against the game now, line for
// line, through changes made and undone, names given and taken away and a
// damaged version between.
TEST(PageHistory, EveryVersionsListingIsVhComparesAgainstTheGameNow) {
    const GameDir dir = GameDir::WithBundledWorld();
    const GameHistory history(dir.Path(), "2950.000");
    auto bytes = dir.Bytes("2950.000");
    const auto edit = [&bytes](int record, auto change) {
        const std::size_t at = static_cast<std::size_t>(record - 1) * kHexRecordSize;
        HexRecord h = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + at, kHexRecordSize));
        change(h);
        const auto b = EncodeHexRecord(h);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    const auto keep = [&](int turn) {
        dir.Write("2950.000", bytes);
        ASSERT_EQ(history.KeepGameFile(1'798'797'240 + turn).outcome, GameHistory::KeepOutcome::Kept);
    };
    keep(1);
    edit(5, [](HexRecord& h) {
        h.FreeArmy = 1;
        h.Name = PaddedName("Sella Ford");
    });
    keep(2);
    edit(5, [](HexRecord& h) { h.FreeArmy = 0; });  // undone
    edit(900, [](HexRecord& h) { h.Size = 3; });
    // Version 3 alone has this name: the database is damaged there.
    const auto before3 = DecodeHexRecord(
        std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + 1199 * kHexRecordSize, kHexRecordSize)).Name;
    edit(1200, [](HexRecord& h) { h.Name = PaddedName("Zqxv"); });
    keep(3);
    edit(1200, [&](HexRecord& h) { h.Name = before3; });
    edit(900, [](HexRecord& h) {
        h.Size = 4;
        h.DarkArmy = 1;
    });
    keep(4);
    edit(1716, [](HexRecord& h) { h.Defenses = 2; });
    keep(5);
    edit(5, [](HexRecord& h) { h.Name = PaddedName(""); });  // the name goes again
    edit(1, [](HexRecord& h) { h.Alliance = 2; });
    dir.Write("2950.000", bytes);
    ASSERT_TRUE(testing::DamageDatabaseAt(dir, "Zqxv"));

    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto versions = ReadPageVersions(dir / "2950.000", *world);
    ASSERT_EQ(versions.size(), 5u);
    const auto now = ReadGameFile(dir / "2950.000", error);
    ASSERT_TRUE(now) << error;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        SCOPED_TRACE("version " + std::to_string(i + 1));
        if (i == 2) {
            EXPECT_FALSE(versions[i].damage.empty());
            continue;
        }
        const auto then = ReadGameFile((dir / "2950.000").string() + "@" + std::to_string(i + 1), error);
        ASSERT_TRUE(then) << error;
        const auto changes = CompareGames(*then, *now);
        std::vector<std::string> expected;
        for (const FieldChange& c : changes) expected.push_back(FormatChange(c));
        ASSERT_FALSE(expected.empty());
        std::vector<int> hexes, expectedHexes;
        EXPECT_EQ(PageVersionChanges(versions, i, &hexes), expected);
        for (int hex : ChangedHexes(changes)) {
            expectedHexes.push_back(RecordNumber(HexNumberColumn(hex), HexNumberRow(hex)));
        }
        EXPECT_EQ(hexes, expectedHexes);
        EXPECT_EQ(versions[i].summary, FormatSummary(changes));
    }
}

// The turn the game is at and the turn each version was kept at, as the
// directory's database holds them, go into the page's data; a version kept
// before any turn was set has none.
TEST(PageHistory, TheGamesTurnAndEachVersionsComeFromTheDatabase) {
    const GameDir dir = GameDir::WithBundledWorld();
    const GameHistory history(dir.Path(), "2950.000");
    const GameFacts facts(dir.Path(), "2950.000");
    auto bytes = dir.Bytes("2950.000");
    ASSERT_EQ(history.KeepGameFile(1'798'797'240).outcome, GameHistory::KeepOutcome::Kept);
    ASSERT_TRUE(facts.SetTurn(4).Written());
    bytes[100] ^= 1;
    dir.Write("2950.000", bytes);
    ASSERT_EQ(history.KeepGameFile(1'798'797'300).outcome, GameHistory::KeepOutcome::Kept);
    ASSERT_TRUE(facts.SetTurn(5).Written());

    const ProgramRun run = RunBuiltProgram(dir, "vh-page", "2950.000 page.html");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = PageText(dir, "page.html");
    const std::string open = "<script id=\"data\" type=\"application/json\">";
    const auto from = page.find(open);
    ASSERT_NE(from, std::string::npos);
    const auto to = page.find("</script>", from);
    const auto data = nlohmann::json::parse(page.substr(from + open.size(), to - from - open.size()));
    EXPECT_EQ(data["turn"], 5);
    ASSERT_EQ(data["versions"].size(), 2u);
    EXPECT_FALSE(data["versions"][0].contains("turn"));
    EXPECT_EQ(data["versions"][1]["turn"], 4);
}

// The nation names are the game's scenario's, as GameId reads the file name:
// a name that is no game's gives numbers alone.
TEST(PageFacts, NationNamesComeFromTheScenarioOfTheGamesFileName) {
    for (const auto& [name, scenario] : {std::pair{"1650.004", 1}, {"2950.012", 2}, {"1950.000", 0}, {"2x.000", 0}}) {
        SCOPED_TRACE(name);
        GameDir dir = GameDir::WithBundledWorld();
        std::vector<HexRecord> hexes(kHexCount);
        hexes[0].Nation = 4;
        hexes[0].Size = 1;
        std::vector<std::uint8_t> bytes;
        for (const HexRecord& h : hexes) {
            const auto b = EncodeHexRecord(h);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        dir.Write(name, bytes);
        std::string error;
        const auto world = ReadPageWorld(dir / name, error);
        ASSERT_TRUE(world) << error;
        PageSource source;
        source.gameFileName = name;
        source.world = &*world;
        const std::string page = BuildPage(source);
        for (int s : {1, 2}) {
            const std::string nation = "Nation: " + std::string(NationNameOf(s, 4));
            EXPECT_EQ(page.find(nation) != std::string::npos, s == scenario) << nation;
        }
    }
}

// A colour as a dichromat sees it (Machado, Oliveira and Fernandes 2009, at
// full severity, on linear RGB), in CIELAB under D65.
struct Lab {
    double l, a, b;
};
using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix kFullVision = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

Lab SeenAs(const Rgb& colour, const Matrix& m) {
    const auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double in[3] = {linear(colour.r), linear(colour.g), linear(colour.b)};
    double s[3];
    for (int i = 0; i < 3; ++i) s[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    const double x = (0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2]) / 0.95047;
    const double y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
    const double z = (0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 (Sharma, Wu and Dalal 2005).
double DeltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    const auto rad = [](double d) { return d * kPi / 180; };
    const auto deg = [](double r) { return r * 180 / kPi; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cBar = (c1 + c2) / 2;
    const double g = 0.5 * (1 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    const auto hue = [&](double b, double a) {
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = c1p == 0 ? 0 : hue(p.b, a1), h2 = c2p == 0 ? 0 : hue(q.b, a2);
    double dh = 0;
    if (c1p * c2p != 0) dh = h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 < -180 ? h2 - h1 + 360 : h2 - h1;
    const double dL = q.l - p.l, dC = c2p - c1p, dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lBar = (p.l + q.l) / 2, cBarP = (c1p + c2p) / 2;
    double hBar = h1 + h2;
    if (c1p * c2p != 0) {
        hBar = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2 : h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hBar - 30)) + 0.24 * std::cos(rad(2 * hBar)) +
                     0.32 * std::cos(rad(3 * hBar + 6)) - 0.20 * std::cos(rad(4 * hBar - 63));
    const double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
    const double sc = 1 + 0.045 * cBarP, sh = 1 + 0.015 * cBarP * t;
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// The closest two of the terrain colours of a palette, for each way of seeing.
double ClosestTerrainPair(const std::array<Rgb, 16>& colours, const Matrix& vision) {
    const auto terrain = TerrainColourIndices();
    double closest = 1e9;
    for (std::size_t i = 0; i < terrain.size(); ++i) {
        for (std::size_t j = i + 1; j < terrain.size(); ++j) {
            closest = std::min(closest, DeltaE2000(SeenAs(colours[static_cast<std::size_t>(terrain[i])], vision),
                                                   SeenAs(colours[static_cast<std::size_t>(terrain[j])], vision)));
        }
    }
    return closest;
}

TEST(PagePalettes, TheOwnColoursComeFirstAndTheOtherKeepsEveryTerrainPairApartForDichromats) {
    // A known pair: CIEDE2000's own test data (Sharma et al., pair 1).
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    const auto& palettes = PagePalettes();
    ASSERT_GE(palettes.size(), 2u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(palettes[0].colours[i].r, kVgaPalette[i].r);
        EXPECT_EQ(palettes[0].colours[i].g, kVgaPalette[i].g);
        EXPECT_EQ(palettes[0].colours[i].b, kVgaPalette[i].b);
    }
    const auto terrain = TerrainColourIndices();
    EXPECT_GE(terrain.size(), 8u);
    EXPECT_LT(ClosestTerrainPair(palettes[0].colours, kDeuteranopia), 10) << "the program's own colours are not";
    for (std::size_t p = 1; p < palettes.size(); ++p) {
        SCOPED_TRACE(palettes[p].name);
        for (const auto& [name, vision] : {std::pair{"protanopia", kProtanopia},
                                           {"deuteranopia", kDeuteranopia},
                                           {"tritanopia", kTritanopia},
                                           {"full colour vision", kFullVision}}) {
            EXPECT_GE(ClosestTerrainPair(palettes[p].colours, vision), 10) << name;
        }
        // Only terrain colours differ.
        for (int i = 0; i < 16; ++i) {
            if (std::find(terrain.begin(), terrain.end(), i) != terrain.end()) continue;
            EXPECT_EQ(palettes[p].colours[static_cast<std::size_t>(i)].r, kVgaPalette[static_cast<std::size_t>(i)].r)
                << i;
        }
    }
}

// The page's data, as its script reads it.
nlohmann::json PageData(const std::string& page) {
    const std::string open = "<script id=\"data\" type=\"application/json\">";
    const auto from = page.find(open);
    if (from == std::string::npos) return {};
    const auto to = page.find("</script>", from);
    return nlohmann::json::parse(page.substr(from + open.size(), to - from - open.size()), nullptr, false);
}

// vh-page takes the turn, the stamps and the notes from the game directory's
// database, and the bands from the stamps; a database it cannot read leaves
// them out and says so, and the page is written all the same.
TEST(PageProgram, TheTurnStampsAndNotesComeFromTheDirectorysDatabase) {
    GameDir dir = GameDir::WithBundledWorld();
    const GameFacts facts(dir.Path(), "2950.000");
    ASSERT_TRUE(facts.SetTurn(14).Written());
    const std::vector<FactStamp> stamps{{5, FactGroup::Centre, 14, ""}, {6, FactGroup::FreeArmy, 12, "Ostmark"},
                                        {7, FactGroup::Bridges, 9, ""}, {8, FactGroup::DarkArmy, 2, ""}};
    const std::vector<HexNote> notes{{6, "camp by the ford", "flag", 13, false, ""},
                                     {9, "", "tower,skull", 14, true, "Ostmark"}};
    ASSERT_TRUE(facts.Replace({{5, 6, 7, 8, 9}, stamps, notes}).Written());
    ASSERT_EQ(RunBuiltProgram(dir, "vh-page", "2950.000 page.html").status, 0);
    const auto data = PageData(PageText(dir, "page.html"));
    ASSERT_TRUE(data.is_object());
    EXPECT_EQ(data["turn"], 14);
    const std::string bands = data["ages"]["bands"];
    ASSERT_EQ(bands.size(), static_cast<std::size_t>(kHexCount));
    EXPECT_EQ(bands.substr(3, 6), "401234") << "hexes 4 to 9";
    EXPECT_EQ(data["ages"]["stamps"], nlohmann::json::parse(R"([[5,0,14,""],[6,1,12,"Ostmark"],[7,4,9,""],[8,2,2,""]])"));
    EXPECT_EQ(data["notes"], nlohmann::json::parse(
                                 R"([[6,"camp by the ford","flag",13,0,""],[9,"","tower,skull",14,1,"Ostmark"]])"));

    // Without a database: turn unknown, nothing stamped, no notes.
    std::filesystem::remove(dir / "varnholt.db");
    ASSERT_EQ(RunBuiltProgram(dir, "vh-page", "2950.000 page.html").status, 0);
    const auto bare = PageData(PageText(dir, "page.html"));
    EXPECT_EQ(bare["turn"], nullptr);
    EXPECT_EQ(bare["ages"]["bands"], std::string(kHexCount, '4'));
    EXPECT_TRUE(bare["notes"].empty());

    dir.Write("varnholt.db", std::vector<std::uint8_t>(4096, 'x'));
    const ProgramRun damaged = RunBuiltProgram(dir, "vh-page", "2950.000 page.html");
    EXPECT_EQ(damaged.status, 0);
    EXPECT_NE(damaged.err.find("2950.000: the turn, the ages and the notes are left out"), std::string::npos)
        << damaged.err;
    EXPECT_TRUE(PageData(PageText(dir, "page.html"))["notes"].empty());
}

}  // namespace
}  // namespace vh
