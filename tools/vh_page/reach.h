// How far a unit gets from one hex, for the whole-map tools: the movement
// model's run options from the command line, the run itself on the records
// in memory, and the reached hexes shaded on an atlas picture.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "movement/movement_model.h"
#include "records/hex_grid.h"
#include "records/world.h"
#include "vh_atlas/atlas.h"

namespace CLI {
class App;
}

namespace vh {

// What --reach and its companions ask for. Left out, the options are the
// dialogs' own starting values: cavalry, supplied, normal conditions, normal
// strategy, nothing stops movement.
struct ReachRequest {
    int startHex = 0;  // 0: no --reach
    MovementOptions options;
    bool stopsGiven = false;  // --stop-at-forts or --stop-at-armies was given
};

// Whether `name` ("--unit", ...) is one of the reach options, and whether it
// takes a value.
enum class ReachOptionKind { None, Flag, Value };
ReachOptionKind ReachOptionKindOf(std::string_view name);

// Applies one reach option (its value empty for a flag); false with the
// reason in `error` for a value that is not understood.
bool SetReachOption(ReachRequest& request, std::string_view name, std::string_view value, std::string& error);

// The reach options on a CLI11 command line, each handed to SetReachOption.
void AddReachOptions(CLI::App& app, ReachRequest& request);
// The same without --reach: the unit's options alone, for a program that
// takes the start hex otherwise.
void AddMovementOptions(CLI::App& app, ReachRequest& request);

// Options that the dialogs would not let through together, or companions
// given without --reach; empty when the request is sound.
std::string ReachRequestProblem(const ReachRequest& request);

// Help text lines for the reach options, and for the unit's options alone.
extern const char* const kReachUsage;
extern const char* const kMovementUsage;

// A finished run: the points left on arriving in each reached hex (record
// order, -1 where the unit does not get), and what the run was.
struct ReachResult {
    int startHex = 0;
    MovementOptions options;
    int showIcons = 0;
    std::array<int, kHexCount> pointsLeft{};
    int reachedCount = 0;
};

// The icons' setting of MParams.Dat in `dir`, read without creating or
// changing the file, as the program takes it at start-up.
int ReadShowIcons(const std::filesystem::path& dir);

// Runs the movement model from the request's start hex over the world, with
// the icons' setting deciding, as in the program, whether the hex records
// (forts, armies, bridges, docks) count. Nothing, with the reason in `error`,
// when the unit may not start there.
std::optional<ReachResult> ComputeReach(const World& world, int showIcons, const ReachRequest& request,
                                        std::string& error);

// Inverts the inside of every reached hex, as the map window shows the
// movement model's result.
void ShadeReach(Surface& g, const AtlasLayout& layout, const ReachResult& reach);

// "Cavalry", "Infantry", "Ships" and the other choices in the dialogs' words.
std::string DescribeReach(const ReachResult& reach);
// "Cavalry from 1010, supplied, evasive": the unit, its start and its options.
std::string DescribeMovement(int startHex, const MovementOptions& options, int showIcons);

}  // namespace vh
