// vh-page and the movement runs of the whole-map tools, without a browser:
// the tables the page looks things up in, the programs' statuses and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "map_utility/hex_menu.h"
#include "map_view/map_drawing.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "support/game_dir.h"
#include "surface/png_writer.h"
#include "surface/scripted_host.h"
#include "vh_atlas/atlas.h"
#include "vh_page/page.h"
#include "vh_page/reach.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::ProgramRun;
using testing::RunBuiltProgram;

TEST(PageTables, TheDistanceTableHoldsTheCalculatorsDistanceForEveryPairOfHexes) {
    const auto table = DistanceTable();
    int wrong = 0;
    for (int k1 = 1; k1 <= kHexCount; ++k1) {
        const int c1 = RecordColumn(k1), r1 = RecordRow(k1);
        for (int k2 = 1; k2 <= kHexCount; ++k2) {
            const int c2 = RecordColumn(k2), r2 = RecordRow(k2);
            const auto at = static_cast<std::size_t>(DistanceIndex(c1, r1, c2, r2));
            ASSERT_LT(at, table.size());
            if (table[at] != HexDistance({c1, r1}, {c2, r2}) && ++wrong < 5) {
                ADD_FAILURE() << HexNumberText(c1, r1) << " to " << HexNumberText(c2, r2);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The corners, as the calculator gives them.
    EXPECT_EQ(table[static_cast<std::size_t>(DistanceIndex(1, 1, 44, 39))], HexDistance({1, 1}, {44, 39}));
    EXPECT_EQ(table[static_cast<std::size_t>(DistanceIndex(44, 1, 1, 39))], HexDistance({44, 1}, {1, 39}));
}

// Builds kHexCount records in record order and names the ones given. Record numbers start at 1 and
// the vector at 0, so record 3 goes into element 2; a number outside 1..kHexCount is not caught
// here.
std::vector<HexRecord> NamedHexes(std::initializer_list<std::pair<int, const char*>> names) {
    std::vector<HexRecord> hexes(kHexCount);
    for (const auto& [k, name] : names) hexes[static_cast<std::size_t>(k - 1)].Name = PaddedName(name);
    return hexes;
}

// The index pairs a lower-case text with the records whose names begin with it. The names are
// chosen to tell prefixes apart: "carr" keeps records 3 and 7 but drops 90, and its leading blank
// keeps record 91 out of "car". The same records then go into a game file, where LocateName has to
// agree.
TEST(PageTables, TheSearchListsEveryNameLocateWouldTakeAndLocateFindsTheFirst) {
    const auto hexes = NamedHexes({{3, "Carrow"}, {7, "carrick"}, {90, "CARN"}, {91, " Carfax"}, {400, "Barrow"},
                                   {1716, "Car\xe9 Ford"}});
    const auto index = SearchIndex(hexes);
    // Gives an empty list for a text the index lacks. An entry with an empty list would look the
    // same, so the loop further down asserts that there is none.
    const auto lookUp = [&index](const std::string& text) {
        const auto it = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == text; });
        return it == index.end() ? std::vector<int>{} : it->second;
    };
    EXPECT_EQ(lookUp("car"), (std::vector<int>{3, 7, 90, 1716}));
    EXPECT_EQ(lookUp("carr"), (std::vector<int>{3, 7}));
    EXPECT_EQ(lookUp("carrow"), std::vector<int>{3});
    // Six letters and 14 blanks make 20 characters: the blanks that pad a name count as text to
    // match.
    EXPECT_EQ(lookUp("carrow" + std::string(14, ' ')), std::vector<int>{3});
    EXPECT_EQ(lookUp("car\xe9"), std::vector<int>{1716});
    EXPECT_TRUE(lookUp("CAR").empty()) << "texts are kept folded to lower case";
    EXPECT_TRUE(lookUp(" car").empty());
    EXPECT_TRUE(lookUp("carf").empty());

    // Locate, given any text of the index, finds its first hex; given a text
    // the index lacks, nothing.
    GameDir dir;
    std::vector<std::uint8_t> bytes;
    for (const HexRecord& h : hexes) {
        const auto b = EncodeHexRecord(h);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    dir.Write("2950.000", bytes);
    ScriptedHost host;
    MapState s(host, dir.Path(), std::cerr);
    s.Game = *GameId::FromFileName("2950.000");
    for (const auto& [text, records] : index) {
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(LocateName(s, text), records.front()) << text;
    }
    // Zero means not found and cannot be mistaken for a hex, as record numbers start at 1.
    // "barrows" fails because Barrow has a blank where the text has its last letter.
    for (const char* text : {"carf", " car", "x", "barrows"}) EXPECT_EQ(LocateName(s, text), 0) << text;
}

// The exit status of a built program run in the directory.
int RunProgram(const GameDir& dir, std::string_view program, const std::string& arguments) {
    return RunBuiltProgram(dir, program, arguments).status;
}

// The refusals come first, so the listing taken at the start still describes the directory when
// the one successful run adds its page.
TEST(PageProgram, WritesOnePageThatNeedsNothingElseOrRefusesWithoutWritingAnything) {
    const GameDir dir = GameDir::WithBundledWorld();
    const auto files = dir.Listing();
    // Status 2 goes with refused arguments, status 1 with a well-formed command whose game cannot
    // be read or whose page cannot be written. The sea hex 0101 gives 2, although it is the
    // world's data that rules it out.
    struct Refusal {
        const char* arguments;
        int status;
    };
    for (const Refusal& r : {
             Refusal{"", 2},
             Refusal{"2950.000", 2},
             Refusal{"2950.000 a.html b.html", 2},
             Refusal{"--bogus 2950.000 a.html", 2},
             Refusal{"2950.000 1650.000", 2},
             Refusal{"2950.000 a.htm", 2},
             Refusal{"2950.000 .html", 2},
             Refusal{"--reach 4540 2950.000 a.html", 2},
             Refusal{"--reach 12 2950.000 a.html", 2},
             Refusal{"--reach 1010 --unit horse 2950.000 a.html", 2},
             Refusal{"--reach 1010 --unit ships --force-march 2950.000 a.html", 2},
             Refusal{"--reach 1010 --stop-at-forts free,elves 2950.000 a.html", 2},
             Refusal{"--unit infantry 2950.000 a.html", 2},
             Refusal{"--reach 0101 2950.000 a.html", 2},  // open sea: no army starts there
             Refusal{"2950.009 a.html", 1},
             Refusal{"2950.000 nowhere/a.html", 1},
         }) {
        SCOPED_TRACE(r.arguments);
        EXPECT_EQ(RunProgram(dir, "vh-page", r.arguments), r.status);
        EXPECT_EQ(dir.Listing(), files);
    }
    const ProgramRun help = RunBuiltProgram(dir, "vh-page", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--stop-at-armies"), std::string::npos) << help.out;
    const ProgramRun version = RunBuiltProgram(dir, "vh-page", "--version");
    EXPECT_EQ(version.status, 0);
    // With position 0, rfind can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(version.out.rfind("vh-page ", 0), 0u) << version.out;

    ASSERT_EQ(RunProgram(dir, "vh-page", "--reach 1010 --unit infantry --stop-at-armies dark,neutral 2950.000 World.HTML"), 0);
    auto withPage = files;
    withPage.push_back("World.HTML");
    std::sort(withPage.begin(), withPage.end());
    EXPECT_EQ(dir.Listing(), withPage) << "one file and nothing else, MParams.Dat not made";
    const auto bytes = dir.Bytes("World.HTML");
    const std::string page(bytes.begin(), bytes.end());
    std::cout << "bundled world's page: " << bytes.size() << " bytes\n";
    EXPECT_LE(bytes.size(), 1'000'000u);
    // Every address in it is data held in the page itself.
    int addresses = 0;
    for (const std::string attribute : {"src=", "href=", "action="}) {
        for (auto at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
            ++addresses;
            // Six characters are the opening quote plus "data:"; an address without quotes would
            // fail as well.
            const std::string value = page.substr(at + attribute.size(), 6);
            EXPECT_TRUE(value == "\"data:" || value == "'data:") << page.substr(at, 60);
        }
    }
    // Without a lower bound, the loop above would also pass on a page in which it found nothing.
    EXPECT_GE(addresses, 2);
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("@import"), std::string::npos);
}

TEST(Reach, TheIconsSettingOfMParamsDecidesWhetherArmiesStopTheUnit) {
    GameDir dir = GameDir::WithBundledWorld();
    std::string error;
    auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    ReachRequest request;
    ASSERT_TRUE(SetReachOption(request, "--reach", "1010", error));
    ASSERT_TRUE(SetReachOption(request, "--stop-at-armies", "Dark", error));
    // A dark army on every hex: with the icons on the unit stops in each hex
    // next to the start it can afford; with them off the armies do not count.
    for (int k = 1; k <= kHexCount; ++k) {
        HexRecord h = world->HexRecordOf(Hex::FromRecordNumber(k));
        h.DarkArmy = 1;
        world->SetHexRecord(Hex::FromRecordNumber(k), h);
    }
    const auto on = ComputeReach(*world, 1, request, error);
    const auto off = ComputeReach(*world, 0, request, error);
    ASSERT_TRUE(on && off);
    EXPECT_LT(on->reachedCount, off->reachedCount);
    // The run says what counted: no stops where the icons are off.
    EXPECT_EQ(DescribeReach(*on), "Cavalry from 1010, supplied, stops at armies of dark: " +
                                      std::to_string(on->reachedCount) + " hexes");
    EXPECT_EQ(DescribeReach(*off), "Cavalry from 1010, supplied (icons off: no forts, armies, bridges or docks count): " +
                                       std::to_string(off->reachedCount) + " hexes");
    for (int k = 1; k <= kHexCount; ++k) {
        const int left = on->pointsLeft[static_cast<std::size_t>(k - 1)];
        if (left < 0 || k == RecordNumber(10, 10)) continue;
        EXPECT_EQ(left, 0) << "reached " << HexNumberText(RecordColumn(k), RecordRow(k)) << " with points left";
        EXPECT_EQ(HexDistance({10, 10}, Hex::FromRecordNumber(k)), 1);
    }

    // No file or a file never written means the icons on; a written one says.
    EXPECT_EQ(ReadShowIcons(dir.Path()), 1);
    const auto params = [&dir](int left, int top, int icons) {
        ParamsRecord p;
        p.CurrentGameId = 2000;
        p.ViewLeftColumn = static_cast<std::int16_t>(left);
        p.ViewTopRow = static_cast<std::int16_t>(top);
        p.ShowIcons = static_cast<std::int16_t>(icons);
        const auto b = EncodeParamsRecord(p);
        dir.Write("MParams.Dat", {b.begin(), b.end()});
    };
    params(3, 4, 0);
    EXPECT_EQ(ReadShowIcons(dir.Path()), 0);
    params(0, 0, 0);
    EXPECT_EQ(ReadShowIcons(dir.Path()), 1);
    params(3, 4, 1);
    EXPECT_EQ(ReadShowIcons(dir.Path()), 1);
}

// The stop lists: alliances by name in any case and order, or all or none;
// anything else, an empty item too, is refused.
TEST(Reach, StopListsNameAlliances) {
    struct Case {
        const char* list;
        std::optional<int> bits;
    };
    const Case cases[] = {
        {"all", 7},           {"None", 0},         {"free", 1},          {"Dark,NEUTRAL", 6},
        {"neutral,free", 5},  {"free,dark,neutral", 7},                  {"free,", std::nullopt},
        {"", std::nullopt},   {",dark", std::nullopt},                   {"free,,dark", std::nullopt},
        {"all,free", std::nullopt},                {"elves", std::nullopt},
    };
    for (const Case& c : cases) {
        for (const bool forts : {true, false}) {
            SCOPED_TRACE(std::string(forts ? "--stop-at-forts " : "--stop-at-armies ") + "\"" + c.list + "\"");
            ReachRequest request;
            std::string error;
            const bool taken = SetReachOption(request, forts ? "--stop-at-forts" : "--stop-at-armies", c.list, error);
            ASSERT_EQ(taken, c.bits.has_value()) << error;
            if (!taken) {
                EXPECT_NE(error.find(std::string("\"") + c.list + "\""), std::string::npos) << error;
                continue;
            }
            EXPECT_EQ(forts ? request.options.StopAtForts : request.options.StopAtArmies, *c.bits);
            EXPECT_EQ(forts ? request.options.StopAtArmies : request.options.StopAtForts, 0);
            EXPECT_TRUE(request.stopsGiven);
        }
    }
}

TEST(Reach, VhAtlasShadesExactlyTheHexesThePageShades) {
    const GameDir dir = GameDir::WithBundledWorld();
    ASSERT_EQ(RunProgram(dir, "vh-atlas", "2950.000 plain.png"), 0);
    ASSERT_EQ(RunProgram(dir, "vh-atlas", "--reach=1010 --unit Infantry --force-march --stop-at-forts all 2950.000 reach.png"), 0);
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    ReachRequest request;
    for (const auto& [name, value] : {std::pair{"--reach", "1010"}, {"--unit", "Infantry"}, {"--force-march", ""},
                                      {"--stop-at-forts", "all"}}) {
        ASSERT_TRUE(SetReachOption(request, name, value, error)) << error;
    }
    const auto reach = ComputeReach(*world, ReadShowIcons(dir.Path()), request, error);
    ASSERT_TRUE(reach) << error;
    ASSERT_GT(reach->reachedCount, 1);

    const auto plain = ReadPng(dir / "plain.png");
    const auto shaded = ReadPng(dir / "reach.png");
    ASSERT_TRUE(plain && shaded);
    const AtlasLayout layout;
    for (int k = 1; k <= kHexCount; ++k) {
        const int x = layout.HexX(RecordColumn(k), RecordRow(k));
        const int y = layout.HexY(RecordRow(k)) + 27;
        const bool reached = reach->pointsLeft[static_cast<std::size_t>(k - 1)] >= 0;
        // Inverted inside: colour c becomes 15 - c.
        EXPECT_EQ(shaded->IndexAt(x, y), reached ? 15 - plain->IndexAt(x, y) : plain->IndexAt(x, y))
            << HexNumberText(RecordColumn(k), RecordRow(k));
    }
    EXPECT_EQ(RunProgram(dir, "vh-atlas", "--reach 1010 --force-march --unit ships 2950.000 x.png"), 2);
    EXPECT_EQ(RunProgram(dir, "vh-atlas", "--evasive 2950.000 x.png"), 2);
    EXPECT_EQ(RunProgram(dir, "vh-atlas", "--stop-at-forts all 2950.000 x.png"), 2);
    EXPECT_EQ(RunProgram(dir, "vh-atlas", "--depleted=1 --reach 1010 2950.000 x.png"), 2);
    EXPECT_FALSE(dir.Has("x.png"));
    EXPECT_FALSE(dir.Has("MParams.Dat"));
}

}  // namespace
}  // namespace vh
