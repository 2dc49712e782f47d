// The world compiler: reads the readable sources of the Varnholt world (the
// terrain picture, the hexside features and one table per scenario), checks
// them and turns them into the delivered data files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vh::world {

// One source file: the name used in messages and its whole text.
struct SourceText {
    std::string name;
    std::string text;
};

// The file names inside a world source folder.
inline constexpr const char* kTerrainSourceName = "terrain.txt";
inline constexpr const char* kFeaturesSourceName = "features.txt";
inline constexpr std::array<const char*, 2> kScenarioSourceNames = {"scenario-1650.txt", "scenario-2950.txt"};

struct WorldSources {
    SourceText terrain;
    SourceText features;
    std::array<SourceText, 2> scenarios;  // scenario code 1 (1650) and 2 (2950)
};

// A refusal: the file and line it is about, and what is wrong there.
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
    // "file:line: message"
    std::string Text() const;
};

inline constexpr int kNationCount = 25;

struct WorldFiles {
    std::vector<std::uint8_t> mapDat;                // "Map.Dat"
    std::array<std::vector<std::uint8_t>, 2> bases;  // "1650.000", "2950.000"
    std::vector<std::uint8_t> oldHexDat;             // "hex.dat": the 2950 scenario, older layout
    std::array<std::array<std::string, kNationCount>, 2> nationNames;
};

struct CompileResult {
    std::optional<WorldFiles> files;      // set only when there is no diagnostic
    std::vector<Diagnostic> diagnostics;  // in source order, file by file
};

// Checks the sources and, when nothing is wrong, builds every file.
CompileResult CompileWorld(const WorldSources& sources);

// Reads the four sources of a folder; messages then name the files by their
// path as given. Nothing on a read failure, with the reason in `error`.
std::optional<WorldSources> ReadWorldSources(const std::filesystem::path& dir, std::string& error);

// Writes Map.Dat, 1650.000, 2950.000 and hex.dat into `dir`. False on failure.
bool WriteWorldFiles(const WorldFiles& files, const std::filesystem::path& dir);

// C++ source defining vh::NationNameOf over the two nation-name tables.
std::string NationNamesSource(const WorldFiles& files);

}  // namespace vh::world
