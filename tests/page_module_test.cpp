// The page's WebAssembly module: built where the toolchain is, and answering
// under node as the native code does: the movement model, the route, the map
// window as the program draws it and the whole map as vh-atlas draws it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "map_utility/main_loop.h"
#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "movement/movement_model.h"
#include "movement/route.h"
#include "records/hex_grid.h"
#include "records/world.h"
#include "support/game_dir.h"
#include "support/movement_fixture.h"
#include "surface/scripted_host.h"
#include "vh_atlas/atlas_drawing.h"

namespace vh {
namespace {

using testing::Options;

const std::filesystem::path kModule = VH_WASM_MODULE;

struct ModuleCase {
    bool route;
    int from, to;  // `to` only for a route
    MovementOptions options;
    int icons;
};

const ModuleCase kCases[] = {
    {false, 2012, 0, Options(kInfantry), 1},
    {false, 505, 0, Options(kCavalry, 1, 0, 1, 7, 7), 1},
    {false, 505, 0, Options(kCavalry, 1, 0, 1, 7, 7), 0},
    {false, 101, 0, Options(kShips), 1},
    {false, 101, 0, Options(kInfantry), 1},  // refused at sea
    {true, 505, 4130, Options(kCavalry), 1},
    {true, 2012, 2030, Options(kInfantry, 0, 1, 1, 2, 2), 1},
    {true, 101, 4439, Options(kShips), 1},
    {true, 101, 4130, Options(kShips, 0, 0, 1, 0, 2), 0},
    {true, 505, 101, Options(kCavalry), 1},   // never reached: the sea
    {true, 101, 2012, Options(kCavalry), 1},  // refused at sea
    {true, 2012, 2012, Options(kInfantry), 1},
};

struct DrawCase {
    int left, top, icons;
};
const DrawCase kDraws[] = {{1, 1, 1}, {1, 1, 0}, {14, 11, 1}, {31, 29, 1}, {20, 5, 0}};

// Pixels in the module's words: their FNV-1a hash and how many are not black.
std::string Hashed(std::span<const std::uint8_t> pixels) {
    std::uint32_t hash = 0x811c9dc5u;
    int lit = 0;
    for (const std::uint8_t p : pixels) {
        hash = (hash ^ p) * 0x01000193u;
        lit += p != 0 ? 1 : 0;
    }
    return std::to_string(hash) + " " + std::to_string(lit);
}

// The map window below the menu bar as the program draws it: rows 16 to 479.
std::string ProgramWindow(const DrawCase& c) {
    ScriptedHost host;
    MapState s(host, testing::BundledDataDir(), std::cout);
    s.Game = *GameId::FromFileName("1650.000");
    PrepareScreen(s);
    s.Window = MapWindow(c.left, c.top);
    s.ShowIcons = c.icons != 0;
    DrawMenuBar(s);
    RedrawMap(s);
    return Hashed(s.screen.Pixels().subspan(16 * 640));
}

// The native answer in the module's words: the call's answer, then the output.
std::string NativeAnswer(const ModuleCase& c, const MovementWorld& world) {
    std::vector<int> out;
    int answer = 0;
    if (!c.route) {
        out.assign(kHexCount, -1);
        const auto result = ComputeMovement(world, c.options, HexNumberColumn(c.from), HexNumberRow(c.from));
        answer = -1;
        if (result) {
            answer = 0;
            for (std::size_t i = 0; i < result->Hexes.size(); ++i) {
                const int hex = result->Hexes[i];
                if (hex == 0) continue;
                out[static_cast<std::size_t>(RecordNumber(HexNumberColumn(hex), HexNumberRow(hex)) - 1)] =
                    result->RemainingPoints[i];
                ++answer;
            }
        }
    } else {
        const Route route = ComputeRoute(world, c.options, c.from, c.to);
        answer = route.Outcome == RouteOutcome::StartRefused ? -1
                 : route.Outcome == RouteOutcome::NotReached ? -2
                                                             : route.Turns();
        for (const RouteLeg& leg : route.Legs) {
            out.push_back(leg.Turn);
            out.push_back(leg.PointsLeft);
            out.push_back(static_cast<int>(leg.Hexes.size()));
            out.insert(out.end(), leg.Hexes.begin(), leg.Hexes.end());
        }
    }
    std::string line = std::to_string(answer);
    for (const int n : out) line += " " + std::to_string(n);
    return line;
}

TEST(PageModule, IsBuiltWhereTheToolchainIs) {
    if (kModule.empty()) GTEST_SKIP() << "no wasm32-wasi toolchain: tools/install-deps.sh installs it";
    ASSERT_TRUE(std::filesystem::exists(kModule)) << kModule;
    // Nothing of the standard library's I/O comes along: a few tens of kilobytes.
    EXPECT_LT(std::filesystem::file_size(kModule), 128u * 1024u);
}

TEST(PageModule, AnswersAsTheNativeCodeUnderNode) {
    if (kModule.empty() || !std::filesystem::exists(kModule)) GTEST_SKIP() << "the module is not built";
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node on PATH";
    const std::filesystem::path data = testing::BundledDataDir();
    const testing::BundledRecords records;

    testing::GameDir dir;
    std::string cases;
    std::vector<std::string> expected;
    // First the whole map as vh-atlas draws it for another game's records,
    // which leaves the movement's own records (1650.000's) as they were.
    const World other = World::Read(data, "2950.000");
    for (const AtlasIcons icons : {AtlasIcons::Shown, AtlasIcons::Hidden}) {
        Surface picture;
        DrawAtlas(picture, AtlasLayout(), other, icons);
        cases += std::string("atlas ") + (icons == AtlasIcons::Shown ? "1 " : "0 ") + (data / "2950.000").string() + "\n";
        expected.push_back(Hashed(picture.Pixels()));
    }
    for (const ModuleCase& c : kCases) {
        const MovementWorld world = records.Run(c.icons);
        const MovementOptions& o = c.options;
        std::ostringstream line;
        line << (c.route ? "route " : "reach ") << c.from << " ";
        if (c.route) line << c.to << " ";
        line << o.UnitType << " " << o.ForceMarch << " " << o.Evasive << " " << o.Depleted << " " << o.StopAtForts
             << " " << o.StopAtArmies << " " << c.icons << "\n";
        cases += line.str();
        expected.push_back(NativeAnswer(c, world));
    }
    for (const DrawCase& c : kDraws) {
        cases += "draw " + std::to_string(c.left) + " " + std::to_string(c.top) + " " + std::to_string(c.icons) + "\n";
        expected.push_back(ProgramWindow(c));
    }
    {
        std::ofstream(dir / "cases") << cases;
    }
    const std::string command = "node " + std::string(VH_SOURCE_DIR) + "/tests/support/page_module.mjs '" +
                                kModule.string() + "' '" + (data / "Map.Dat").string() + "' '" +
                                (data / "1650.000").string() + "' < '" + (dir / "cases").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << out;

    std::istringstream lines(out);
    std::string line;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, expected[i]);
    }
    EXPECT_FALSE(std::getline(lines, line)) << "more answers than cases";
}

}  // namespace
}  // namespace vh
