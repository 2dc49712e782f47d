#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "records/file_steps.h"

namespace vh::fuzz {

namespace fs = std::filesystem;

namespace {

// Empty until FreshDirectory has made the directory, which is what the exit handler tests before
// it removes anything.
fs::path& fuzzDirectory() {
    static fs::path dir;
    return dir;
}

// The run's directory goes when the fuzzer ends normally; after a crash it
// stays, holding the files of the input that crashed.
void removeFuzzDirectory() {
    // The error code keeps a failed removal from throwing while the process exits.
    std::error_code ec;
    if (!fuzzDirectory().empty()) fs::remove_all(fuzzDirectory(), ec);
}

}  // namespace

const fs::path& FreshDirectory() {
    // Runs once per process. The process id in the name keeps fuzzers running side by side out of
    // each other's files.
    static const fs::path dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("vh-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        fuzzDirectory() = d;
        // Registered after the path above was set: exit handlers and static destructors run in
        // reverse order, so the handler still finds the path alive.
        std::atexit(removeFuzzDirectory);
        return d;
    }();
    std::error_code ec;
    // Owner rights come back first, because without them the entries could be neither listed nor
    // deleted.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    return dir;
}

// Reads a file once and keeps its bytes. The reference points into a vector that may move its
// elements when a new name is added, so use it before asking for another file. A file that can't
// be opened gives empty bytes, and these are cached too.
const std::vector<std::uint8_t>& Bundled(const std::string& name) {
    static std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cache;
    for (const auto& [n, bytes] : cache)
        if (n == name) return bytes;
    std::ifstream in(fs::path(VH_BUNDLED_DATA_DIR) / name, std::ios::binary);
    cache.emplace_back(name, std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
    return cache.back().second;
}

std::vector<std::uint8_t> MutatedFile(FuzzedDataProvider& in, const std::vector<std::uint8_t>& base, bool& present) {
    // 0 means no file, 1 a shortened file, and other values the full length. An input with no
    // bytes left gives 0.
    const std::uint8_t shape = in.ConsumeIntegral<std::uint8_t>();
    present = shape != 0;
    if (!present) return {};
    std::vector<std::uint8_t> bytes = base;
    // The upper bound is size - 1, so this shape loses at least one byte and may lose them all.
    if (shape == 1 && !bytes.empty()) bytes.resize(in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1));
    const int changes = in.ConsumeIntegralInRange<int>(0, 24);
    // The size test keeps bytes.size() / 2 - 1 from wrapping around on a file of less than one
    // word.
    for (int i = 0; i < changes && bytes.size() >= 2; ++i) {
        // Offsets are even, so whole words change: 7 bytes allow 0, 2 and 4, and the odd last byte
        // stays as it was.
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() / 2 - 1) * 2;
        // Words at the edges of their ranges find the most faults.
        static constexpr std::int16_t kInteresting[] = {-32768, -1, 0, 1, 2, 3, 5, 6, 7, 8, 25, 26, 31, 32, 63, 64, 32767};
        const std::int16_t value = in.ConsumeBool() ? kInteresting[in.ConsumeIntegralInRange<std::size_t>(0, 16)]
                                                    : in.ConsumeIntegral<std::int16_t>();
        // Low byte first: 26 is stored as 1A 00 and -32768 as 00 80.
        bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(value) >> 8) & 0xFF);
    }
    return bytes;
}

// Writes through a plain stream, without the file steps, so planned faults don't touch the files
// laid out here. Empty bytes still create an empty file.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string CaseVariant(FuzzedDataProvider& in, const std::string& name) {
    // A name of digits has no other case, and takes nothing from the input.
    if (std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isalpha(c) != 0; })) return name;
    std::string out = name;
    // 0 keeps the spelling, 1 makes it upper case, 2 lower case: "Map.Dat" may become "MAP.DAT" or
    // "map.dat".
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 1:
            for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        case 2:
            for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
        default: break;
    }
    return out;
}

// One draw in four lengthens the file by 1 to 600 bytes of a single value, so that readers meet
// more data than they expect.
std::vector<std::uint8_t> Grown(FuzzedDataProvider& in, std::vector<std::uint8_t> bytes) {
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
        const std::size_t more = in.ConsumeIntegralInRange<std::size_t>(1, 600);
        bytes.resize(bytes.size() + more, in.ConsumeIntegral<std::uint8_t>());
    }
    return bytes;
}

void WriteMutatedBundled(FuzzedDataProvider& in, const fs::path& dir, const std::string& bundledName,
                         const std::string& asName) {
    // For an absent file nothing is written, and neither its name nor its growth takes input.
    bool present = false;
    auto bytes = MutatedFile(in, Bundled(bundledName), present);
    if (present) WriteFile(dir / CaseVariant(in, asName), Grown(in, bytes));
}

std::vector<std::string> WriteGameFiles(FuzzedDataProvider& in, const fs::path& dir) {
    std::vector<std::string> names;
    const int count = in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < count; ++i) {
        const char* digits = in.ConsumeBool() ? "1650" : "2950";
        // Numbers start at 1, so the names run from ".001" to ".012" and don't collide with the
        // bundled ".000". The same name may be drawn twice; the later file then replaces the
        // earlier, and the list holds the name twice.
        const int number = in.ConsumeIntegralInRange<int>(1, 12);
        char name[16];
        std::snprintf(name, sizeof name, "%s.%03d", digits, number);
        bool present = false;
        auto bytes = MutatedFile(in, Bundled(std::string(digits) + ".000"), present);
        // A game that was counted must exist, so the "absent" shape falls back to the unchanged
        // bundled file.
        if (!present) bytes = Bundled(std::string(digits) + ".000");
        WriteFile(dir / name, Grown(in, bytes));
        names.emplace_back(name);
    }
    return names;
}

namespace {

// `seen` counts file steps of every kind, not just writes, and `n` has no effect in mode 3.
struct FaultPlan {
    int mode = 0;  // 0 none, 1 one write, 2 every n-th step, 3 every rename
    int n = 0;
    int seen = 0;
};

FaultPlan& faultPlan() {
    static FaultPlan plan;
    return plan;
}

}  // namespace

void InjectFileFaults(FuzzedDataProvider& in) {
    FaultPlan& plan = faultPlan();
    // Mode and n are both drawn even when no fault follows, so the amount of input taken doesn't
    // depend on the mode. The count restarts at 0 for the new run.
    plan = FaultPlan{in.ConsumeIntegralInRange<int>(0, 3), in.ConsumeIntegralInRange<int>(1, 40), 0};
    if (plan.mode == 0) {
        SetFileStepHook({});
        return;
    }
    SetFileStepHook([](FileStep step, const fs::path&) {
        FaultPlan& p = faultPlan();
        ++p.seen;
        // Mode 1 fails the n-th step only if that step is a write. Mode 2 divides by n + 1, so n =
        // 1 fails steps 2, 4 and 6, and no plan fails every step.
        const bool fail = (p.mode == 1 && step == FileStep::Write && p.seen == p.n) ||
                          (p.mode == 2 && p.seen % (p.n + 1) == 0) || (p.mode == 3 && step == FileStep::Rename);
        return fail ? StepVerdict::Fail : StepVerdict::Proceed;
    });
}

void ClearFileFaults() { SetFileStepHook({}); }

std::vector<ScriptStep> FuzzedScript(FuzzedDataProvider& in, std::size_t maxSteps) {
    std::vector<ScriptStep> steps;
    // A key as a person types it: the program has polled twice before the
    // next one, so menus that drop keys typed while a button is up see it.
    auto paced = [&steps](Keystroke k) { steps.insert(steps.end(), {Key(k), Idle(), Idle()}); };
    while (in.remaining_bytes() > 0 && steps.size() < maxSteps) {
        switch (in.ConsumeIntegralInRange<int>(0, 14)) {
            case 14: steps.push_back(HoldShift(in.ConsumeBool())); break;  // Shift with the clicks that follow
            case 10: {
                // A menu-bar title held long enough for the loop to follow it.
                static constexpr int kTitleX[] = {16, 68, 130, 215, 287, 516, 556, 596, 636};
                const int x = kTitleX[in.ConsumeIntegralInRange<std::size_t>(0, 8)];
                steps.insert(steps.end(), {MoveTo(x, 8), Idle(), Press(Button::Left), Idle(), Idle(), Idle(),
                                           Idle(), Release(Button::Left), Idle(), Idle()});
                break;
            }
            case 11: {
                // A hex number, on the map or just off it, and Enter.
                const int column = in.ConsumeIntegralInRange<int>(0, 45);
                const int row = in.ConsumeIntegralInRange<int>(0, 40);
                const std::string digits = std::to_string(column * 100 + row + 10000).substr(1);
                for (char c : digits) paced(keys::Char(c));
                paced(keys::kEnter);
                break;
            }
            case 12: {
                // Down a few times and Enter: an item of a pop-up menu.
                const int downs = in.ConsumeIntegralInRange<int>(0, 8);
                for (int i = 0; i < downs; ++i) paced(keys::kDown);
                paced(keys::kEnter);
                break;
            }
            case 13:
                // Quiet polls, and now and then the window's close button,
                // which ends the run from whatever dialog is open.
                if (in.ConsumeIntegralInRange<int>(0, 15) == 0) {
                    steps.push_back(CloseWindow());
                } else {
                    for (int i = in.ConsumeIntegralInRange<int>(1, 6); i > 0; --i) steps.push_back(Idle());
                }
                break;
            case 0: steps.push_back(Key(keys::Char(static_cast<char>(in.ConsumeIntegralInRange<int>(32, 126))))); break;
            case 1: steps.push_back(Key(keys::kEnter)); break;
            case 2: steps.push_back(Key(keys::kEscape)); break;
            case 3: {
                static constexpr Keystroke kExtended[] = {keys::kUp, keys::kDown, keys::kLeft, keys::kRight,
                                                          keys::kHome, keys::kEnd, keys::F(1), keys::F(2),
                                                          keys::F(3), keys::F(4), keys::F(5), keys::kBackspace,
                                                          keys::F(10), keys::F(12), keys::F(6), keys::F(8)};
                steps.push_back(Key(kExtended[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kExtended) - 1)]));
                break;
            }
            case 4: steps.push_back(Key(static_cast<char>(in.ConsumeIntegralInRange<int>('0', '9')))); break;
            case 5:
                steps.push_back(MoveTo(in.ConsumeIntegralInRange<int>(0, 639), in.ConsumeIntegralInRange<int>(0, 479)));
                break;
            case 6: steps.push_back(Press(in.ConsumeBool() ? Button::Left : Button::Right)); break;
            case 7: steps.push_back(Release(in.ConsumeBool() ? Button::Left : Button::Right)); break;
            case 8: steps.push_back(AltPress()); break;
            default: {
                const auto click = Click(in.ConsumeIntegralInRange<int>(0, 639), in.ConsumeIntegralInRange<int>(0, 479),
                                         in.ConsumeBool() ? Button::Left : Button::Right);
                steps.insert(steps.end(), click.begin(), click.end());
                break;
            }
        }
    }
    return steps;
}

}  // namespace vh::fuzz
