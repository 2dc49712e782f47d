#include "support/game_dir.h"

#include <algorithm>

#include "records/game_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vh::testing {

namespace fs = std::filesystem;

GameDir::GameDir() {
    std::string pattern = (fs::temp_directory_path() / "vh-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
    // afterwards pattern holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

GameDir GameDir::WithBundledWorld() {
    GameDir dir;
    for (const char* name : {"Map.Dat", "1650.000", "2950.000"}) dir.CopyBundled(name, name);
    return dir;
}

// A moved-from path has no specified value, so it is cleared; otherwise both destructors might
// delete the same tree.
GameDir::GameDir(GameDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

GameDir::~GameDir() {
    if (path_.empty()) return;
    // The calls below report through ec rather than by throwing, since this is a destructor.
    std::error_code ec;
    // A test may have made the directory read-only.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

bool GameDir::Has(std::string_view name) const { return fs::exists(path_ / std::string(name)); }

std::vector<std::uint8_t> GameDir::Bytes(std::string_view name) const {
    // A file that cannot be opened gives an empty vector, the same as an empty file; Has tells the
    // two apart.
    std::ifstream in(path_ / std::string(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void GameDir::Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path_ / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void GameDir::CopyBundled(std::string_view bundledName, std::string_view asName) const {
    const fs::path from = BundledDataDir() / std::string(bundledName);
    if (!fs::exists(from)) throw std::runtime_error("bundled file missing: " + from.string());
    fs::copy_file(from, path_ / std::string(asName), fs::copy_options::overwrite_existing);
}

std::vector<std::string> GameDir::Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
fs::path& bundledDataDir() {
    static fs::path dir = VH_BUNDLED_DATA_DIR;
    return dir;
}
}  // namespace

fs::path BundledDataDir() { return bundledDataDir(); }

void UseBundledDataDir(const fs::path& dir) { bundledDataDir() = dir; }

std::vector<std::uint8_t> BundledBytes(std::string_view name) {
    std::ifstream in(BundledDataDir() / std::string(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path BuiltProgram(std::string_view program) { return fs::path(VH_BINARY_DIR) / "bin" / std::string(program); }

ProgramRun RunBuiltProgram(const GameDir& dir, std::string_view program, const std::string& arguments) {
    // What the program prints goes to a directory of its own, so that the
    // game directory holds only what the program leaves there.
    const GameDir capture;
    // The && keeps the program from running in the wrong place when cd fails. Empty standard input
    // means a program that reads it meets end of file instead of waiting.
    const std::string command = "cd '" + dir.Path().string() + "' && '" + BuiltProgram(program).string() + "' " +
                                arguments + " >'" + (capture / "out").string() + "' 2>'" + (capture / "err").string() +
                                "' </dev/null";
    const int status = std::system(command.c_str());
    const auto text = [&](std::string_view name) {
        const auto bytes = capture.Bytes(name);
        return std::string(bytes.begin(), bytes.end());
    };
    // system returns a wait status, not an exit code, so it has to be unpacked first.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text("out"), text("err")};
}

std::vector<std::uint8_t> Words(std::initializer_list<int> words) {
    std::vector<std::uint8_t> bytes;
    for (int w : words) {
        // Negative values wrap to 16 bits: -1 becomes FF FF, and 0x1234 becomes 34 12.
        const auto v = static_cast<std::uint16_t>(w);
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> KeptBytes(const GameDir& dir, std::string_view game, int number) {
    std::string error;
    return GameHistory(dir.Path(), std::string(game)).Read(number, error).value_or(std::vector<std::uint8_t>{});
}

bool DamageDatabaseAt(const GameDir& dir, std::string_view marker) {
    auto bytes = dir.Bytes("varnholt.db");
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    if (at == bytes.end()) return false;
    *at ^= 0x20;
    dir.Write("varnholt.db", bytes);
    return true;
}

}  // namespace vh::testing
