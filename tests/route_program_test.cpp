// vh-route and vh-atlas --route, run as built, on a small world: plains with
// a Dark Servants fort in every hex of column 20, one sea hex at 0101 and one
// at 4439.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "map_test_fixture.h"
#include "map_view/map_drawing.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "surface/png_writer.h"
#include "vh_atlas/atlas.h"
#include "vh_route/route_report.h"

namespace vh {
namespace {

void FortWallWorld(testing::MapFixture& f) {
    for (auto& m : f.map) m.Terrain = kPlains;
    f.Map(1, 1).Terrain = kOpenSea;
    f.Map(44, 39).Terrain = kOpenSea;
    for (int r = 1; r <= kMapRows; ++r) {
        f.Hex(20, r).Alliance = kDarkServants;
        f.Hex(20, r).Defenses = 1;
    }
    f.WriteFiles();
}

void WriteIcons(const testing::GameDir& dir, int icons) {
    ParamsRecord p;
    p.CurrentGameId = 2000;
    p.ViewLeftColumn = 3;
    p.ViewTopRow = 4;
    p.ShowIcons = static_cast<std::int16_t>(icons);
    const auto b = EncodeParamsRecord(p);
    dir.Write("MParams.Dat", {b.begin(), b.end()});
}

struct RouteRun {
    const char* arguments;
    int icons;  // -1: no MParams.Dat (the icons on)
    int status;
    const char* out;  // nullptr: only the status and an empty output are checked
};

const RouteRun kRuns[] = {
    {"2950.000 1810 2310", -1, 0,
     "Turn 1: 1810 to 2310, 2 points left\n"
     "Cavalry from 1810, supplied: 2310 in 1 turn, 2 points left\n"},
    {"--stop-at-forts dark 2950.000 1810 2310", -1, 0,
     "Turn 1: 1810 to 2010, 0 points left\n"
     "Turn 2: 2010 to 2310, 6 points left\n"
     "Cavalry from 1810, supplied, stops at forts of dark: 2310 in 2 turns, 6 points left\n"},
    {"--json --stop-at-forts dark 2950.000 1810 2310", -1, 0,
     "{\"from\": 1810, \"to\": 2310, \"turns\": 2, \"legs\": ["
     "{\"turn\": 1, \"from\": 1810, \"to\": 2010, \"hexes\": [1810, 1910, 2010], \"points_left\": 0}, "
     "{\"turn\": 2, \"from\": 2010, \"to\": 2310, \"hexes\": [2010, 2110, 2210, 2310], \"points_left\": 6}]}\n"},
    {"--stop-at-forts dark 2950.000 1810 2310", 0, 0,
     "Turn 1: 1810 to 2310, 2 points left\n"
     "Cavalry from 1810, supplied (icons off: no forts, armies, bridges or docks count): 2310 in 1 turn, 2 points left\n"},
    {"--unit infantry --evasive 2950.000 1810 1810", -1, 0,
     "Infantry from 1810, supplied, evasive: 1810 is the start, 0 turns\n"},
    {"--json 2950.000 1810 1810", -1, 0, "{\"from\": 1810, \"to\": 1810, \"turns\": 0, \"legs\": []}\n"},
    {"--unit infantry 2950.000 0101 2310", -1, 1, "Infantry from 0101, supplied: the unit cannot start in hex 0101\n"},
    {"2950.000 1810 4439", -1, 1, "Cavalry from 1810, supplied: 4439 is never reached from 1810\n"},
    {"--json 2950.000 1810 4439", -1, 1,
     "{\"from\": 1810, \"to\": 4439, \"turns\": null, \"legs\": [], \"reason\": \"4439 is never reached from 1810\"}\n"},
    {"", -1, 2, nullptr},
    {"2950.000 1810", -1, 2, nullptr},
    {"2950.000 1810 2310 4439", -1, 2, nullptr},
    {"2950.000 1810 4540", -1, 2, nullptr},
    {"2950.000 18 2310", -1, 2, nullptr},
    {"--unit horses 2950.000 1810 2310", -1, 2, nullptr},
    {"--unit ships --force-march 2950.000 0101 4439", -1, 2, nullptr},
    {"--json=1 2950.000 1810 2310", -1, 2, nullptr},
    {"--reach 1810 2950.000 1810 2310", -1, 2, nullptr},
    {"--stop-at-forts orcs 2950.000 1810 2310", -1, 2, nullptr},
    {"2950.009 1810 2310", -1, 2, nullptr},
};

TEST(RouteProgram, TextJsonAndStatuses) {
    if (!std::filesystem::exists(testing::BuiltProgram("vh-route"))) GTEST_SKIP() << "vh-route is not built";
    testing::MapFixture f;
    FortWallWorld(f);
    for (const RouteRun& r : kRuns) {
        SCOPED_TRACE(r.arguments);
        if (r.icons >= 0) {
            WriteIcons(f.dir, r.icons);
        } else {
            std::filesystem::remove(f.dir / "MParams.Dat");
        }
        const testing::ProgramRun run = testing::RunBuiltProgram(f.dir, "vh-route", r.arguments);
        EXPECT_EQ(run.status, r.status) << run.err;
        if (r.out != nullptr) {
            EXPECT_EQ(run.out, r.out);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("vh-route: "), std::string::npos) << run.err;
        }
    }
    const testing::ProgramRun help = testing::RunBuiltProgram(f.dir, "vh-route", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--stop-at-armies LIST"), std::string::npos);
}

// The picture is the atlas with the route's hexes inverted and each turn's
// number on the hex where it ends; a route that cannot be drawn writes nothing.
TEST(RouteProgram, TheAtlasDrawsTheRoute) {
    if (!std::filesystem::exists(testing::BuiltProgram("vh-atlas"))) GTEST_SKIP() << "vh-atlas is not built";
    testing::MapFixture f;
    FortWallWorld(f);
    ASSERT_EQ(testing::RunBuiltProgram(f.dir, "vh-atlas",
                                       "--region 1505-2515 --route 1810 2310 --stop-at-forts dark 2950.000 r.png")
                  .status,
              0);
    const auto png = ReadPng(f.dir / "r.png");
    ASSERT_TRUE(png);

    std::string error;
    const auto world = ReadAtlasWorld(f.dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const AtlasLayout layout(AtlasRegion{15, 5, 25, 15});
    Surface plain;
    DrawAtlas(plain, layout, *world, AtlasIcons::Shown);
    ASSERT_EQ(png->width, plain.Width());
    ASSERT_EQ(png->height, plain.Height());
    // A pixel just inside each hex's top corner is inverted on the route only;
    // the middle of a turn's end carries its digit, unlike the hexes passed.
    const auto at = [&](int hex, int dy) {
        const int x = layout.HexX(HexNumberColumn(hex), HexNumberRow(hex));
        const int y = layout.HexY(HexNumberRow(hex)) + dy;
        return std::pair{png->IndexAt(x, y), static_cast<int>(plain.At(x, y))};
    };
    for (const int hex : {1810, 1910, 2010, 2110, 2210, 2310}) {
        const auto [shaded, drawn] = at(hex, 8);
        EXPECT_EQ(shaded, drawn ^ 15) << hex;
    }
    for (const int hex : {1710, 1809, 2410, 2011}) {
        const auto [shaded, drawn] = at(hex, 8);
        EXPECT_EQ(shaded, drawn) << hex;
    }
    Surface expected;
    DrawAtlas(expected, layout, *world, AtlasIcons::Shown);
    ReachRequest request;
    ASSERT_TRUE(SetReachOption(request, "--reach", "1810", error));
    ASSERT_TRUE(SetReachOption(request, "--stop-at-forts", "dark", error));
    const RouteReport report = ComputeRouteReport(*world, 1, request, 2310);
    ASSERT_EQ(report.route.Turns(), 2);
    ShadeRoute(expected, layout, report.route);
    int digitPixels = 0;
    for (int y = 0; y < png->height; ++y) {
        for (int x = 0; x < png->width; ++x) {
            ASSERT_EQ(png->IndexAt(x, y), expected.At(x, y)) << x << "," << y;
        }
    }
    for (const int end : {2010, 2310}) {
        const int x0 = layout.HexX(HexNumberColumn(end), HexNumberRow(end)) - 4;
        const int y0 = layout.HexY(HexNumberRow(end)) + 19;
        for (int y = y0; y < y0 + 16; ++y) {
            for (int x = x0; x < x0 + 8; ++x) digitPixels += png->IndexAt(x, y) != (plain.At(x, y) ^ 15) ? 1 : 0;
        }
    }
    EXPECT_GT(digitPixels, 20);

    const auto files = f.dir.Listing();
    for (const char* arguments : {"--route 1810 4439 2950.000 n.png", "--route 0101 2310 2950.000 n.png",
                                  "--route 1810 2950.000 n.png", "--route 1810 2310 --reach 1810 2950.000 n.png"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(testing::RunBuiltProgram(f.dir, "vh-atlas", arguments).status, 2);
        EXPECT_EQ(f.dir.Listing(), files);
    }
}

}  // namespace
}  // namespace vh
