// A temporary directory that plays the part of the player's game directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vh::testing {

class GameDir {
public:
    // An empty directory, removed again when the object goes.
    GameDir();
    // A directory holding a copy of the bundled Map.Dat, 1650.000 and 2950.000.
    static GameDir WithBundledWorld();
    GameDir(GameDir&& other) noexcept;
    GameDir(const GameDir&) = delete;
    ~GameDir();

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

    bool Has(std::string_view name) const;
    std::vector<std::uint8_t> Bytes(std::string_view name) const;
    void Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    void CopyBundled(std::string_view bundledName, std::string_view asName) const;
    // Names of all entries, sorted.
    std::vector<std::string> Listing() const;

private:
    std::filesystem::path path_;
};

// The folder the build writes the bundled world into, unless this process
// was given another one to read it from.
std::filesystem::path BundledDataDir();
// Reads the bundled world from `dir` from now on in this process: the
// unprivileged child of a test run as root (see unprivileged.h) reads a copy,
// since the build tree may lie in a folder only root can enter.
void UseBundledDataDir(const std::filesystem::path& dir);
// Bytes of a bundled data file.
std::vector<std::uint8_t> BundledBytes(std::string_view name);

// A run of one of the built programs (build/bin/PROGRAM) in a game
// directory: its exit status (-1 when it did not exit) and what it printed.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};
std::filesystem::path BuiltProgram(std::string_view program);
// `arguments` go to the shell as they are, so that tests can quote.
ProgramRun RunBuiltProgram(const GameDir& dir, std::string_view program, const std::string& arguments);

// The bytes of version `number` of `game` kept in the directory's database,
// empty when it cannot be read.
std::vector<std::uint8_t> KeptBytes(const GameDir& dir, std::string_view game, int number);
// Flips a bit of the first run of `marker` in the directory's database file,
// as a bad disk block would: the file keeps its size.
bool DamageDatabaseAt(const GameDir& dir, std::string_view marker);

// Little-endian words, for writing small fixtures.
std::vector<std::uint8_t> Words(std::initializer_list<int> words);

}  // namespace vh::testing
