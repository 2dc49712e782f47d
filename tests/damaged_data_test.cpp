// Whole runs of the map utility over damaged and hostile data files and
// disk faults: every field of the records at the edges of its range, files
// of every length around the start-up limits, a game file that is a
// directory, a directory that cannot be written, files that vanish while the
// program runs. Each run tours every screen; nothing may crash or throw, and
// no file may change except as the program's own actions say.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "map_utility/startup.h"
#include "records/record_layouts.h"
#include "support/unprivileged.h"
#include "surface/scripted_host.h"
#include "support/game_dir.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;
using testing::RunWithoutPrivileges;

constexpr int kRecords = 1716;
constexpr std::size_t kMapBytes = kRecords * kMapRecordSize;
constexpr std::size_t kGameBytes = kRecords * kHexRecordSize;

// A host that runs `action` once, at the poll with number `atPoll`.
class ActingHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;
    void At(std::size_t atPoll, std::function<void()> action) {
        atPoll_ = atPoll;
        action_ = std::move(action);
    }
    void Pump(const PollState& poll) override {
        ScriptedHost::Pump(poll);
        if (action_ && Polls() >= atPoll_) {
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
    }

private:
    std::size_t atPoll_ = 0;
    std::function<void()> action_;
};

// --- The tour: every screen of the program, paced as a person types.

struct Tour {
    std::vector<ScriptStep> steps;
    Tour& key(Keystroke k) {
        steps.insert(steps.end(), {Key(k), Idle(), Idle()});
        return *this;
    }
    Tour& keys(std::initializer_list<Keystroke> ks) {
        for (auto k : ks) key(k);
        return *this;
    }
    Tour& type(const std::string& text) {
        for (char c : text) key(keys::Char(c));
        return *this;
    }
    // A click held for a few polls, so that every loop sees the button down.
    Tour& click(int x, int y, Button b = Button::Left) {
        steps.insert(steps.end(), {MoveTo(x, y), Idle(), Press(b), Idle(), Idle(), Idle(), Idle(), Idle(), Release(b),
                                   Idle(), Idle()});
        return *this;
    }
    Tour& bar(int x) { return click(x, 8); }
    Tour& idle(int n) {
        for (int i = 0; i < n; ++i) steps.push_back(Idle());
        return *this;
    }
};

// Title x pixels of the menu bar.
constexpr int kGameX = 16, kHexX = 68, kOptionsX = 130, kMovementX = 215, kHelpX = 287;

// Quiet polls after the closing F10: a run that ended through F10 leaves
// most of them unused, one that ran out of input used them all.
constexpr std::size_t kTailAfterExit = 30;
bool EndedThroughF10(std::size_t stepsLeft) { return stepsLeft >= kTailAfterExit - 4; }

std::vector<ScriptStep> TourOfEveryScreen() {
    using namespace keys;
    Tour t;
    t.key(kEnter);  // the title box
    t.keys({F(1), kEnter, F(2), kEnter, F(3), kEnter, F(4), kEnter});
    // Every window origin the arrows reach: columns 1, 14, 27, 31 on rows
    // 1, 11, 21, 29.
    for (int r = 0; r < 4; ++r) {
        t.keys({kRight, kRight, kRight, kLeft, kLeft, kLeft});
        if (r < 3) t.key(kDown);
    }
    // Hex information by right clicks all over the window, at the bottom
    // right of the map and after moving back to its top left.
    const int xs[] = {25, 130, 250, 330, 470, 600};
    const int ys[] = {45, 160, 290, 420, 470};
    for (int pass = 0; pass < 2; ++pass) {
        for (int x : xs)
            for (int y : ys) t.click(x, y, Button::Right).key(kEnter);
        t.keys({kUp, kUp, kUp, kRight, kRight, kRight});
    }
    // Left clicks move the window.
    t.click(300, 250).click(20, 40).click(600, 470);
    // Hex menu: Info On... for the corners and the middle, Go To..., Locate...
    for (const char* hex : {"0101", "4401", "0139", "4439", "2220"}) {
        t.bar(kHexX).keys({kDown, kEnter}).type(hex).keys({kEnter, kEnter});
    }
    t.bar(kHexX).key(kEnter).type("4439").key(kEnter);
    t.bar(kHexX).keys({kDown, kDown, kDown, kEnter}).type("a").keys({kEnter, kEnter, kEscape});
    // Movement: an army and a fleet model, the distance, the last result.
    t.bar(kHexX).key(kEnter).type("2220").key(kEnter);
    for (const char* hex : {"2220", "1917", "2523", "0505"}) {
        for (int unit = 0; unit < 2; ++unit) {
            t.bar(kMovementX).key(kEnter).type(hex).key(kEnter);
            if (unit == 1) t.key(kDown);
            t.keys({kDown, kEnter}).click(250, 327).click(220, 311).key(kEnter);
        }
    }
    t.bar(kMovementX).keys({kDown, kEnter}).key(kEnter).type("0101").key(kEnter);
    t.keys({kDown, kEnter}).type("4439").keys({kEnter, kDown, kDown, kEnter});
    t.key(F(5)).key(kEnter);
    // Options, Game and Help menus opened and closed; every Help item.
    t.bar(kOptionsX).key(kEscape).bar(kGameX).key(kEscape);
    for (int item = 0; item < 6; ++item) {
        t.bar(kHelpX);
        for (int i = 0; i < item; ++i) t.key(kDown);
        t.keys({kEnter, kEnter});
    }
    // Out of whatever is still open, then the orderly exit.
    t.keys({kEscape, kEscape, kEscape, kEnter}).key(F(10)).idle(kTailAfterExit);
    return t.steps;
}

// --- Directory snapshots.

using Listing = std::map<std::string, std::optional<std::vector<std::uint8_t>>>;  // nothing for a directory

Listing Snapshot(const GameDir& dir) {
    Listing out;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        if (e.is_directory()) {
            out[name] = std::nullopt;
        } else {
            out[name] = dir.Bytes(name);
        }
    }
    return out;
}

std::vector<std::string> Names(const Listing& l) {
    std::vector<std::string> names;
    for (const auto& [n, _] : l) names.push_back(n);
    return names;
}

// Everything but "MParams.Dat" is as it was.
void ExpectOnlyParamsChanged(const Listing& before, const Listing& after) {
    Listing b = before, a = after;
    b.erase("MParams.Dat");
    a.erase("MParams.Dat");
    EXPECT_EQ(Names(b), Names(a));
    for (const auto& [name, bytes] : b) {
        auto it = a.find(name);
        if (it == a.end()) continue;
        EXPECT_EQ(bytes.has_value(), it->second.has_value()) << name;
        if (bytes && it->second) {
            EXPECT_EQ(bytes->size(), it->second->size()) << name;
            EXPECT_TRUE(*bytes == *it->second) << name << " changed";
        }
    }
}

std::vector<int> ParamsWords(const GameDir& dir) {
    std::vector<int> words;
    if (!dir.Has("MParams.Dat")) return words;
    const auto bytes = dir.Bytes("MParams.Dat");
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

struct RunResult {
    int status = -1;
    bool threw = false;
    std::string what;
    std::string console;
    std::size_t stepsLeft = 0;
};

RunResult RunSession(const GameDir& dir, std::vector<ScriptStep> steps,
                     std::function<void(ActingHost&)> prepare = nullptr) {
    ActingHost host(std::move(steps));
    if (prepare) prepare(host);
    std::ostringstream console;
    RunResult r;
    try {
        r.status = RunMapUtility(host, dir.Path(), console);
    } catch (const std::exception& e) {
        r.threw = true;
        r.what = e.what();
    } catch (...) {
        r.threw = true;
        r.what = "unknown exception";
    }
    r.console = console.str();
    r.stepsLeft = host.StepsLeft();
    return r;
}

void WriteParams(const GameDir& dir, std::initializer_list<int> words) { dir.Write("MParams.Dat", testing::Words(words)); }

// Sets a 16-bit field in two of every three records to the values in turn
// (the other records keep their bundled values, so damaged hexes lie next
// to sound ones, and each value shows in many hexes).
std::vector<std::uint8_t> WithField(std::vector<std::uint8_t> bytes, std::size_t recordSize, std::size_t offset,
                                    const std::vector<int>& values) {
    std::size_t next = 0;
    for (std::size_t r = 0; (r + 1) * recordSize <= bytes.size(); ++r) {
        if (r % 3 == 2) continue;
        const int value = values[next++ % values.size()];
        bytes[r * recordSize + offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[r * recordSize + offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

// Runs the tour over `dir` and checks that it ended through F10 with only
// the parameters changed.
void TourAndCheck(const GameDir& dir) {
    const Listing before = Snapshot(dir);
    const std::vector<std::uint8_t> params = dir.Bytes("MParams.Dat");  // empty when missing
    const RunResult r = RunSession(dir, TourOfEveryScreen());
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft)) << "the run ended through F10";
    // Record 1 is written; what a longer file holds after it stays.
    const std::vector<std::uint8_t> saved = dir.Bytes("MParams.Dat");
    ASSERT_EQ(saved.size(), std::max<std::size_t>(params.size(), 10));
    EXPECT_TRUE(std::equal(saved.begin() + 10, saved.end(), params.begin() + std::min<std::size_t>(params.size(), 10)));
    ExpectOnlyParamsChanged(before, Snapshot(dir));
}

TEST(DamagedData, TheTourReachesTheExitOnSoundData) {
    GameDir dir = GameDir::WithBundledWorld();
    WriteParams(dir, {2000, 1, 1, 1, 0});
    const Listing before = Snapshot(dir);
    const RunResult r = RunSession(dir, TourOfEveryScreen());
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft)) << "the script was used up to the exit";
    ExpectOnlyParamsChanged(before, Snapshot(dir));
    // The tour ends at the window it moved to last and keeps the game.
    const auto words = ParamsWords(dir);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0], 2000);
    EXPECT_EQ(words[3], 1);
    EXPECT_EQ(words[4], 0);
}

// --- Every field at the edges of its range.

struct Field {
    const char* name;
    std::size_t offset;
    std::vector<int> pastRange;  // values just outside what the field may hold
};

constexpr int kEdges[] = {-32768, -1, 0, 1, 32767};
const std::vector<int> kHighSideBits = {64, 127, -64, 0x4000};

const Field kMapFields[] = {
    {"Terrain", 0, {8, 9}},          {"Coast", 2, kHighSideBits},     {"MajorRivers", 4, kHighSideBits},
    {"MinorRivers", 6, kHighSideBits}, {"OldBridges", 8, kHighSideBits}, {"Crossings", 10, kHighSideBits},
    {"Roads", 12, kHighSideBits},
};

const Field kHexFields[] = {
    {"Nation", 20, {26, 27}}, {"Alliance", 22, {4, 5}}, {"Size", 24, {6, 7}},
    {"Capital", 26, {2}},     {"Defenses", 28, {6, 7}}, {"Docks", 30, {3, 4}},
    {"Hidden", 32, {2}},      {"FreeArmy", 34, {2}},    {"DarkArmy", 36, {2}},
    {"NeutralArmy", 38, {2}}, {"Bridges", 40, kHighSideBits},
};

std::vector<int> ValuesOf(const Field& f) {
    std::vector<int> v(std::begin(kEdges), std::end(kEdges));
    v.insert(v.end(), f.pastRange.begin(), f.pastRange.end());
    return v;
}

TEST(DamagedData, MapFieldsAtTheEdgesOfTheirRanges) {
    for (const Field& f : kMapFields) {
        SCOPED_TRACE(f.name);
        GameDir dir = GameDir::WithBundledWorld();
        dir.Write("Map.Dat", WithField(dir.Bytes("Map.Dat"), kMapRecordSize, f.offset, ValuesOf(f)));
        WriteParams(dir, {2000, 1, 1, 1, 0});
        TourAndCheck(dir);
    }
}

TEST(DamagedData, HexFieldsAtTheEdgesOfTheirRanges) {
    for (const Field& f : kHexFields) {
        SCOPED_TRACE(f.name);
        GameDir dir = GameDir::WithBundledWorld();
        dir.Write("2950.000", WithField(dir.Bytes("2950.000"), kHexRecordSize, f.offset, ValuesOf(f)));
        WriteParams(dir, {2000, 1, 1, 1, 0});
        TourAndCheck(dir);
    }
}

// Each field at one value in all its records, for the values that matter
// most when a whole file is damaged alike.
TEST(DamagedData, WholeFilesOfOneValue) {
    for (int value : {-32768, -1, 32767}) {
        SCOPED_TRACE(value);
        GameDir dir = GameDir::WithBundledWorld();
        for (const Field& f : kMapFields) {
            dir.Write("Map.Dat", WithField(dir.Bytes("Map.Dat"), kMapRecordSize, f.offset, {value}));
        }
        for (const Field& f : kHexFields) {
            dir.Write("2950.000", WithField(dir.Bytes("2950.000"), kHexRecordSize, f.offset, {value}));
        }
        WriteParams(dir, {2000, 1, 1, 1, 0});
        TourAndCheck(dir);
    }
}

// The hex editor opened by right clicks on damaged hexes, every part of it
// looked at and left with Escape, so that nothing is written.
std::vector<ScriptStep> TourOfTheEditor() {
    using namespace keys;
    Tour t;
    t.key(kEnter);
    t.click(250, 250, Button::Right).keys({kEnter, kEscape});  // the base-data warning, then no part
    const int xs[] = {25, 130, 250, 330, 470, 590};
    const int ys[] = {45, 330};
    for (int x : xs) {
        for (int y : ys) {
            t.click(x, y, Button::Right).keys({kEnter, kEnter, kEscape});  // Army/Navy, toggle, cancel
            t.click(x, y, Button::Right).keys({kDown, kEnter});            // Population Center
            for (int item = 1; item <= 6; ++item) {
                for (int i = 0; i < item; ++i) t.key(kDown);
                t.keys({kEnter, kEscape});
            }
            t.key(kEscape);
            t.click(x, y, Button::Right).keys({kDown, kDown, kEnter, kEnter, kEscape});  // Bridges
            t.key(kEscape);
        }
    }
    t.keys({kEscape, kEscape}).key(F(10)).idle(kTailAfterExit);
    return t.steps;
}

// Every field damaged at once, each in its own share of the records: record
// r gets field r mod n (n fields) set by `pick`, every fourth record stays
// sound.
template <std::size_t N>
std::vector<std::uint8_t> WithEveryField(std::vector<std::uint8_t> bytes, std::size_t recordSize,
                                         const Field (&fields)[N], const std::function<int(const Field&)>& pick) {
    for (std::size_t r = 0; (r + 1) * recordSize <= bytes.size(); ++r) {
        if (r % 4 == 3) continue;
        const Field& f = fields[(r / 4 * 3 + r % 4) % N];
        const int value = pick(f);
        bytes[r * recordSize + f.offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[r * recordSize + f.offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

TEST(DamagedData, TheEditorOverDamagedFields) {
    struct Case {
        std::string what;
        std::function<int(const Field&)> pick;
    };
    std::vector<Case> cases;
    for (int edge : kEdges) cases.push_back({"every field " + std::to_string(edge), [edge](const Field&) { return edge; }});
    for (std::size_t k = 0; k < 2; ++k) {
        cases.push_back({"every field just past its range (" + std::to_string(k) + ")",
                         [k](const Field& f) { return f.pastRange[k % f.pastRange.size()]; }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir = GameDir::WithBundledWorld();
        dir.Write("Map.Dat", WithEveryField(dir.Bytes("Map.Dat"), kMapRecordSize, kMapFields, c.pick));
        dir.Write("2950.000", WithEveryField(dir.Bytes("2950.000"), kHexRecordSize, kHexFields, c.pick));
        WriteParams(dir, {2000, 14, 11, 1, 2});
        const Listing before = Snapshot(dir);
        const RunResult r = RunSession(dir, TourOfTheEditor());
        EXPECT_FALSE(r.threw) << r.what;
        EXPECT_TRUE(EndedThroughF10(r.stepsLeft)) << "the run ended through F10";
        ExpectOnlyParamsChanged(before, Snapshot(dir));
    }
}

TEST(DamagedData, NamesOfEveryByte) {
    // Names of control characters, bytes above 127 (which the inverted glyph
    // set does not hold), zero bytes and no blanks at all.
    const std::vector<std::uint8_t> fills[] = {
        std::vector<std::uint8_t>(20, 0x00), std::vector<std::uint8_t>(20, 0xFF), std::vector<std::uint8_t>(20, 0x80),
        std::vector<std::uint8_t>(20, 'A'),  std::vector<std::uint8_t>(20, 0x07), std::vector<std::uint8_t>(20, '\n'),
    };
    for (const auto& fill : fills) {
        SCOPED_TRACE("name bytes " + std::to_string(fill[0]));
        GameDir dir = GameDir::WithBundledWorld();
        auto bytes = dir.Bytes("2950.000");
        for (std::size_t r = 0; r < kRecords; r += 2) std::copy(fill.begin(), fill.end(), bytes.begin() + r * 42);
        dir.Write("2950.000", bytes);
        WriteParams(dir, {2000, 1, 1, 1, 0});
        TourAndCheck(dir);
    }
}

// --- The parameters file.

TEST(DamagedData, ParametersOfEveryKind) {
    const std::vector<std::vector<std::uint8_t>> files = {
        {},
        {0x07},
        testing::Words({1007}),
        [] {
            auto w = testing::Words({1007, 3, 3, 1, 0});
            w.pop_back();
            return w;
        }(),
        [] {
            auto w = testing::Words({1007, 3, 3, 1, 0});
            w.push_back(0x55);
            return w;
        }(),
        testing::Words({1007, 3, 3, 1, 0, 7, 7}),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("parameters file " + std::to_string(i) + " of " + std::to_string(files[i].size()) + " bytes");
        GameDir dir = GameDir::WithBundledWorld();
        dir.Write("MParams.Dat", files[i]);
        TourAndCheck(dir);
    }
    struct Case {
        std::vector<int> words;
    };
    const Case cases[] = {
        {{-32768, 1, 1, 1, 0}}, {{-1, 1, 1, 1, 0}},   {{1, 1, 1, 1, 0}},     {{999, 1, 1, 1, 0}},
        {{1999, 1, 1, 1, 0}},   {{2999, 1, 1, 1, 0}}, {{3000, 1, 1, 1, 0}},  {{32767, 1, 1, 1, 0}},
        {{2000, -32768, -32768, 1, 0}}, {{2000, -1, -1, 1, 0}}, {{2000, 32, 30, 1, 0}},
        {{2000, 32767, 32767, 1, 0}},   {{2000, 44, 39, 1, 0}}, {{2000, 1, 1, -1, 0}},
        {{2000, 1, 1, 32767, 0}},       {{2000, 1, 1, 1, -1}},  {{2000, 1, 1, 1, 3}},
        {{2000, 1, 1, 1, 32767}},       {{2000, 1, 1, 1, -32768}},
    };
    for (const Case& c : cases) {
        std::string what = "parameters";
        for (int w : c.words) what += " " + std::to_string(w);
        SCOPED_TRACE(what);
        GameDir dir = GameDir::WithBundledWorld();
        std::vector<std::uint8_t> bytes;
        for (int w : c.words) {
            bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
        }
        dir.Write("MParams.Dat", bytes);
        TourAndCheck(dir);
    }
}

// --- Files of every length around the start-up limits.

TEST(DamagedData, FileLengthsAroundTheLimits) {
    struct Case {
        const char* file;
        std::size_t length;
        bool accepted;
    };
    const Case cases[] = {
        {"Map.Dat", 0, false},          {"Map.Dat", 19999, false},      {"Map.Dat", 20000, true},
        {"Map.Dat", kMapBytes - 1, true}, {"Map.Dat", kMapBytes + 13, true},
        {"1650.000", 0, false},         {"1650.000", 59999, false},     {"1650.000", 60000, true},
        {"1650.000", kGameBytes - 1, true}, {"2950.000", 59999, false}, {"2950.000", 60000, true},
        {"2950.000", kGameBytes - 1, true}, {"2950.000", kGameBytes + 41, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.length) + " bytes");
        GameDir dir = GameDir::WithBundledWorld();
        auto bytes = dir.Bytes(c.file);
        bytes.resize(c.length, 0x21);
        dir.Write(c.file, bytes);
        if (c.accepted) {
            WriteParams(dir, {2000, 1, 1, 1, 0});
            TourAndCheck(dir);
        } else {
            const Listing before = Snapshot(dir);
            const RunResult r = RunSession(dir, TourOfEveryScreen());
            EXPECT_FALSE(r.threw) << r.what;
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.console.find("program terminated."), std::string::npos) << r.console;
            EXPECT_EQ(Snapshot(dir), before) << "a refused start changes nothing";
        }
    }
}

// The current game file of any length, including none at all.
TEST(DamagedData, CurrentGameFileOfAnyLength) {
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{41}, std::size_t{42}, std::size_t{43},
                               std::size_t{60000}, kGameBytes - 1, kGameBytes + 1}) {
        SCOPED_TRACE("1650.007 of " + std::to_string(length) + " bytes");
        GameDir dir = GameDir::WithBundledWorld();
        auto bytes = dir.Bytes("1650.000");
        bytes.resize(length, 0x5A);
        dir.Write("1650.007", bytes);
        WriteParams(dir, {1007, 1, 1, 1, 0});
        TourAndCheck(dir);
    }
    SCOPED_TRACE("no 1650.007 at all");
    GameDir dir = GameDir::WithBundledWorld();
    WriteParams(dir, {1007, 1, 1, 1, 0});
    TourAndCheck(dir);
    EXPECT_FALSE(dir.Has("1650.007")) << "looking at a missing game creates nothing";
}

// --- Directories where files should be.

TEST(DamagedData, GameFileThatIsADirectory) {
    GameDir dir = GameDir::WithBundledWorld();
    fs::create_directory(dir / "1650.007");
    WriteParams(dir, {1007, 1, 1, 1, 2});  // right clicks open the editor
    const Listing before = Snapshot(dir);
    Tour t;
    t.key(keys::kEnter);
    // An edit of the directory's "records": the army menu, toggle, save.
    t.click(250, 250, Button::Right).keys({keys::kEnter, keys::kEnter, keys::kDown, keys::kDown, keys::kDown,
                                           keys::kEnter, keys::kEscape});
    auto steps = t.steps;
    const auto tour = TourOfEveryScreen();
    steps.insert(steps.end(), tour.begin() + 3, tour.end());
    const RunResult r = RunSession(dir, steps);
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft)) << "the run ended through F10";
    EXPECT_EQ(ParamsWords(dir).size(), 5u);
    ExpectOnlyParamsChanged(before, Snapshot(dir));
    EXPECT_TRUE(fs::is_directory(dir / "1650.007"));
}

TEST(DamagedData, LoadGameOfADirectoryFindsNoGame) {
    GameDir dir = GameDir::WithBundledWorld();
    fs::create_directory(dir / "1650.008");
    Tour t;
    t.key(keys::kEnter).bar(kGameX).keys({keys::kDown, keys::kEnter, keys::kEnter}).type("8");
    t.keys({keys::kEnter, keys::kEnter}).key(keys::F(10)).idle(kTailAfterExit);
    const RunResult r = RunSession(dir, t.steps);
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft));
    EXPECT_EQ(ParamsWords(dir), (std::vector<int>{2000, 1, 1, 1, 0})) << "the current game stays";
}

// New Game over a directory of the game's name: the directory stays, no game
// is made current that cannot be read.
TEST(DamagedData, NewGameOverADirectoryLeavesItAlone) {
    GameDir dir = GameDir::WithBundledWorld();
    fs::create_directory(dir / "1650.008");
    Tour t;
    t.key(keys::kEnter).bar(kGameX).keys({keys::kEnter, keys::kEnter}).type("8");
    t.keys({keys::kEnter, keys::Char('y'), keys::kEnter, keys::kEnter, keys::kEscape}).key(keys::F(10));
    t.idle(kTailAfterExit);
    const RunResult r = RunSession(dir, t.steps);
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft));
    EXPECT_TRUE(fs::is_directory(dir / "1650.008"));
    EXPECT_TRUE(fs::is_empty(dir / "1650.008"));
    EXPECT_EQ(ParamsWords(dir), (std::vector<int>{2000, 1, 1, 1, 0})) << "the current game stays";
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"1650.000", "1650.008", "2950.000", "MParams.Dat", "Map.Dat"}));
}

TEST(DamagedData, DataFilesThatAreDirectories) {
    for (const char* name : {"Map.Dat", "1650.000", "2950.000"}) {
        SCOPED_TRACE(name);
        GameDir dir = GameDir::WithBundledWorld();
        fs::remove(dir / name);
        fs::create_directory(dir / name);
        const Listing before = Snapshot(dir);
        const RunResult r = RunSession(dir, TourOfEveryScreen());
        EXPECT_FALSE(r.threw) << r.what;
        EXPECT_NE(r.status, 0) << "a directory is no data file";
        EXPECT_EQ(Snapshot(dir), before);
    }
    SCOPED_TRACE("MParams.Dat");
    GameDir dir = GameDir::WithBundledWorld();
    fs::create_directory(dir / "MParams.Dat");
    const Listing before = Snapshot(dir);
    const RunResult r = RunSession(dir, TourOfEveryScreen());
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_EQ(Snapshot(dir), before);
}

// --- Files that vanish while the program runs.

TEST(DamagedData, FilesRemovedWhileTheProgramRuns) {
    struct Case {
        const char* removed;
        int gameId;
    };
    const Case cases[] = {{"Map.Dat", 2000}, {"2950.000", 2000}, {"1650.007", 1007}, {"MParams.Dat", 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + " removed after start-up");
        GameDir dir = GameDir::WithBundledWorld();
        dir.CopyBundled("1650.000", "1650.007");
        WriteParams(dir, {c.gameId, 1, 1, 1, 0});
        Listing expected = Snapshot(dir);
        expected.erase(c.removed);
        const std::string removed = c.removed;
        bool wasRemoved = false;
        const RunResult r = RunSession(dir, TourOfEveryScreen(), [&](ActingHost& host) {
            host.At(20, [&dir, &wasRemoved, removed] { wasRemoved = fs::remove(dir / removed); });
        });
        EXPECT_TRUE(wasRemoved) << "the file went away while the program ran";
        EXPECT_FALSE(r.threw) << r.what;
        EXPECT_TRUE(EndedThroughF10(r.stepsLeft)) << "the run ended through F10";
        EXPECT_EQ(ParamsWords(dir).size(), 5u);
        ExpectOnlyParamsChanged(expected, Snapshot(dir));
    }
}

// New Game when the base file went away after start-up: nothing is left
// half-made.
TEST(DamagedData, NewGameFromAVanishedBaseFile) {
    GameDir dir = GameDir::WithBundledWorld();
    Tour t;
    t.key(keys::kEnter).bar(kGameX).keys({keys::kEnter, keys::kEnter}).type("9");
    t.keys({keys::kEnter, keys::Char('y'), keys::kEnter, keys::kEscape}).key(keys::F(10)).idle(kTailAfterExit);
    bool wasRemoved = false;
    const RunResult r = RunSession(dir, t.steps, [&](ActingHost& host) {
        host.At(10, [&dir, &wasRemoved] { wasRemoved = fs::remove(dir / "1650.000"); });
    });
    EXPECT_TRUE(wasRemoved) << "the base file went away before New Game";
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft));
    EXPECT_FALSE(dir.Has("1650.009")) << "no game is made from a missing base file";
    EXPECT_EQ(ParamsWords(dir), (std::vector<int>{2000, 1, 1, 1, 0}));
}

// A parameters file that links to a full device: it reads as zeros, so the
// defaults apply; at exit the link is followed, and a device is not a file
// to be replaced, so the link and the device stay as they were.
TEST(DamagedData, ParametersLinkedToAFullDevice) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Without privileges, so that a writer that wrongly replaced the link's
    // target could not take the machine's /dev/full with it.
    RunWithoutPrivileges([] {
        GameDir dir = GameDir::WithBundledWorld();
        fs::create_symlink("/dev/full", dir / "MParams.Dat");
        const RunResult r = RunSession(dir, TourOfEveryScreen());
        EXPECT_FALSE(r.threw) << r.what;
        EXPECT_TRUE(EndedThroughF10(r.stepsLeft)) << "the run ended through F10";
        EXPECT_TRUE(fs::is_symlink(dir / "MParams.Dat"));
        EXPECT_EQ(fs::read_symlink(dir / "MParams.Dat"), "/dev/full");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
        EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"1650.000", "2950.000", "MParams.Dat", "Map.Dat"}))
            << "nothing left beside it";
    });
}

// Files named in another case, as they come from other systems: they are
// the program's files, read and written under the names they have.
TEST(DamagedData, FilesNamedInAnotherCase) {
    GameDir dir;
    dir.CopyBundled("Map.Dat", "MAP.DAT");
    dir.CopyBundled("1650.000", "1650.000");
    dir.CopyBundled("2950.000", "2950.000");
    dir.CopyBundled("1650.000", "1650.007");
    dir.Write("mparams.dat", testing::Words({1007, 3, 3, 1, 0}));
    Tour t;
    t.key(keys::kEnter).key(keys::kDown).key(keys::F(10)).idle(kTailAfterExit);
    const RunResult r = RunSession(dir, t.steps);
    EXPECT_FALSE(r.threw) << r.what;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(EndedThroughF10(r.stepsLeft));
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"1650.000", "1650.007", "2950.000", "MAP.DAT", "mparams.dat"}))
        << "no second parameters file";
    EXPECT_EQ(dir.Bytes("mparams.dat"), testing::Words({1007, 3, 13, 1, 0})) << "read and saved under its own name";
}

// --- A directory that cannot be written.

TEST(DamagedData, ReadOnlyDirectory) {
    RunWithoutPrivileges([] {
        GameDir dir = GameDir::WithBundledWorld();
        dir.CopyBundled("1650.000", "1650.007");
        WriteParams(dir, {1007, 1, 1, 1, 2});
        for (const char* name : {"MParams.Dat", "1650.007", "2950.000"}) ::chmod((dir / name).c_str(), 0444);
        ::chmod(dir.Path().c_str(), 0555);
        const Listing before = Snapshot(dir);
        Tour t;
        t.key(keys::kEnter);
        // The stored right-button action opens the editor on the read-only
        // game file (refused with a panel), then New Game in a read-only directory.
        t.click(250, 250, Button::Right).keys({keys::kEnter, keys::kEnter, keys::kDown, keys::kDown, keys::kDown,
                                               keys::kEnter, keys::kEscape, keys::kEnter});
        t.bar(kGameX).keys({keys::kEnter, keys::kEnter}).type("9").keys({keys::kEnter, keys::Char('y'), keys::kEnter});
        auto steps = t.steps;
        const auto tour = TourOfEveryScreen();
        steps.insert(steps.end(), tour.begin() + 3, tour.end());
        const RunResult r = RunSession(dir, steps);
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_FALSE(r.threw) << r.what;
        EXPECT_EQ(Snapshot(dir), before) << "nothing could be written, and nothing half-written is left";
        EXPECT_NE(r.console.find("MParams.Dat is read-only and was left as it is"), std::string::npos)
            << "the read-only parameters file is read, kept and reported at the exit";
    });
}

}  // namespace
}  // namespace vh
