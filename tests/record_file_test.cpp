#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "records/ascii_case.h"
#include "records/file_steps.h"
#include "records/record_file.h"
#include "records/world.h"
#include "support/game_dir.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

using testing::GameDir;
using testing::RunWithoutPrivileges;
using testing::Words;

// The hidden entries of a directory: temporary files, in these tests.
std::vector<std::string> HiddenEntries(const GameDir& dir) {
    // This relies on Listing() reporting dot names too; an empty result then means that no
    // temporary file was left.
    std::vector<std::string> hidden;
    for (const auto& name : dir.Listing()) {
        if (name.front() == '.') hidden.push_back(name);
    }
    return hidden;
}

// stat follows links, so a link gives the mode of its target. The mask drops the file type and
// keeps the permission, set-id and sticky bits. A file that can't be examined gives 0, the same as
// one with no permissions at all.
unsigned ModeOf(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Opening for output empties an existing file first, so exactly these bytes remain. The stream is
// a temporary and closes within the statement, which lets the caller change the mode straight
// afterwards.
void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// Reads through a link to its target. A file that can't be opened gives an empty vector, since the
// iterator of a failed stream equals the end iterator.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory every user may work in, as the unprivileged child needs.
GameDir OpenDir() {
    GameDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    return dir;
}

// Installs a file step hook for the life of the object.
struct StepHook {
    // Declare the object after the locals its hook captures by reference. Destruction runs in
    // reverse order, so the hook is gone before they are.
    explicit StepHook(FileStepHook hook) { SetFileStepHook(std::move(hook)); }
    // Also runs when a failed ASSERT returns early, so one test's hook can't reach the next test.
    ~StepHook() { SetFileStepHook({}); }
};

// Only A-Z and a-z meet: the codes next to them, digits and bytes above 127
// (a Latin-1 capital and its small letter) stay apart.
TEST(AsciiCase, OnlyTheLettersAToZFold) {
    struct Case { std::string_view a, b; bool equal; };
    constexpr Case kCases[] = {
        {"Map.Dat", "MAP.DAT", true}, {"map.dat", "Map.Dat", true}, {"2950.000", "2950.000", true},
        {"@", "`", false},            {"[", "{", false},            {"\xC9", "\xE9", false},
        {"Map.Dat", "Map.Da", false}, {"", "", true},
    };
    for (const auto& t : kCases) {
        SCOPED_TRACE(::testing::Message() << t.a << " / " << t.b);
        EXPECT_EQ(EqualIgnoringAsciiCase(t.a, t.b), t.equal);
    }
    EXPECT_EQ(LowerAscii("Hex.DAT \xC9@Z["), "hex.dat \xC9@z[");
}

TEST(RecordFile, NamesMatchWithoutCaseAndExactCaseWins) {
    GameDir dir;
    dir.Write("MAP.DAT", Words({1}));
    EXPECT_EQ(FindEntry(dir.Path(), "Map.Dat")->filename(), "MAP.DAT");
    EXPECT_EQ(FindEntry(dir.Path(), "map.dat")->filename(), "MAP.DAT");
    // Both spellings can stand side by side only on a file system that tells case apart.
    dir.Write("Map.Dat", Words({2}));
    EXPECT_EQ(FindEntry(dir.Path(), "Map.Dat")->filename(), "Map.Dat");
    EXPECT_EQ(FileLength(dir.Path(), "Map.Dat"), 2);
    // A name must match over its whole length; a leading part of it is not enough.
    EXPECT_FALSE(FindEntry(dir.Path(), "Map.Da").has_value());
}

TEST(RecordFile, NamesWithADirectoryPartAreRefused) {
    GameDir dir;
    dir.Write("x", Words({1}));
    EXPECT_FALSE(FindEntry(dir.Path(), "../x").has_value());
    // Tried with the access that may create a file, so the refusal must come from the name and not
    // from the file's absence.
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "sub/x", 2, RecordFile::Access::CreateReadWrite).has_value());
    // ".." holds no separator but still names a directory, so looking for slashes alone would let
    // it through.
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "..", 2, RecordFile::Access::ReadOnly).has_value());
}

TEST(RecordFile, ProbingAMissingFileCreatesNothing) {
    GameDir dir;
    // A length of 0 also stands for a missing file; RegularFileExists is what tells that from an
    // empty one.
    EXPECT_EQ(FileLength(dir.Path(), "1650.000"), 0);
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "1650.000", 42, RecordFile::Access::ReadOnly).has_value());
    // ReadWrite opens only what is there. Making a new file takes CreateReadWrite.
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "1650.000", 42, RecordFile::Access::ReadWrite).has_value());
    EXPECT_FALSE(RegularFileExists(dir.Path(), "1650.000"));
    EXPECT_TRUE(dir.Listing().empty());
}

TEST(RecordFile, ADirectoryIsNotAFile) {
    GameDir dir;
    std::filesystem::create_directory(dir / "1650.004");
    EXPECT_FALSE(RegularFileExists(dir.Path(), "1650.004"));
    EXPECT_EQ(FileLength(dir.Path(), "1650.004"), 0);
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "1650.004", 42, RecordFile::Access::CreateReadWrite).has_value());
    EXPECT_FALSE(RemoveFile(dir.Path(), "1650.004"));
    EXPECT_EQ(WriteFileAtomically(dir.Path(), "1650.004", Words({1}), Replace::Existing), WriteOutcome::NotWritable);
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"1650.004"}) << "no temporary file was begun";
}

TEST(RecordFile, ReadsRecordsAndZeroesPastTheEnd) {
    GameDir dir;
    dir.Write("f", Words({1, 2, 3, 4, 5}));  // 10 bytes: two 4-byte records and half a third
    auto file = RecordFile::Open(dir.Path(), "f", 4, RecordFile::Access::ReadOnly);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Length(), 10);
    std::array<std::uint8_t, 4> rec{};
    ASSERT_TRUE(file->Read(2, rec));
    EXPECT_EQ(rec, (std::array<std::uint8_t, 4>{3, 0, 4, 0}));
    ASSERT_TRUE(file->Read(3, rec));
    EXPECT_EQ(rec, (std::array<std::uint8_t, 4>{5, 0, 0, 0}));
    ASSERT_TRUE(file->Read(100, rec));
    EXPECT_EQ(rec, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(file->Read(0, rec));

    // A game file cut inside its third record: the world the map draws from
    // holds the bytes there are, as the editor's reading does.
    std::vector<std::uint8_t> game(2 * kHexRecordSize + 22, 0);
    for (std::size_t i = 0; i < game.size(); ++i) game[i] = static_cast<std::uint8_t>('A' + i % 26);
    dir.Write("1650.003", game);
    const Hex third = Hex::FromRecordNumber(3);
    const HexRecord seen = World::ReadGame(dir.Path(), "1650.003").HexRecordOf(third);
    const auto opened = GameFile::Open(dir.Path(), "1650.003");
    ASSERT_TRUE(opened);
    const auto edited = opened->Read(third);
    ASSERT_TRUE(edited);
    EXPECT_EQ(seen, *edited);
    EXPECT_EQ(NameText(seen.Name), "GHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(seen.Nation, 'A' | 'B' << 8);
    EXPECT_EQ(seen.Alliance, 0);
}

TEST(RecordFile, WritesRecordInPlace) {
    GameDir dir;
    dir.Write("f", Words({1, 2, 3, 4}));
    {
        // Opened as "F" although the file is "f": the listing below shows that no second file was
        // made. The block ends the handle's life before the bytes are compared.
        auto file = RecordFile::Open(dir.Path(), "F", 4, RecordFile::Access::ReadWrite);
        ASSERT_TRUE(file);
        const std::array<std::uint8_t, 4> rec{9, 9, 9, 9};
        ASSERT_TRUE(file->Write(2, rec));
    }
    EXPECT_EQ(dir.Bytes("f"), (std::vector<std::uint8_t>{1, 0, 2, 0, 9, 9, 9, 9}));
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"f"});
}

TEST(AtomicFileWriter, CommitReplacesTheFileOfAnyCase) {
    GameDir dir;
    dir.Write("MPARAMS.DAT", Words({7}));
    ASSERT_TRUE(WriteFileAtomically(dir.Path(), "MParams.Dat", Words({1, 2})));
    // The entry keeps the spelling it had on disk, not the one the caller passed, so other users
    // of the name still find it.
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"MPARAMS.DAT"});
    EXPECT_EQ(dir.Bytes("MPARAMS.DAT"), Words({1, 2}));
}

TEST(AtomicFileWriter, AbandonedWriteLeavesNothing) {
    GameDir dir;
    {
        // The writer goes out of scope without Commit, and that alone must remove its temporary
        // file and leave the target unmade.
        auto writer = AtomicFileWriter::Begin(dir.Path(), "1650.007", 42);
        ASSERT_TRUE(writer);
        const std::array<std::uint8_t, 42> rec{};
        ASSERT_TRUE(writer->Write(1, rec));
    }
    EXPECT_TRUE(dir.Listing().empty());
}

// A file whose owner may not write it counts as protected for the superuser
// too, who could write it anyway.
TEST(RecordFiles, WriteProtectionIsTheOwnersWriteBit) {
    GameDir dir;
    dir.Write("kept", Words({1}));
    dir.Write("open", Words({1}));
    std::filesystem::create_directory(dir / "folder");
    ::chmod((dir / "kept").c_str(), 0444);
    ::chmod((dir / "folder").c_str(), 0555);
    EXPECT_TRUE(IsWriteProtected(dir.Path(), "kept"));
    EXPECT_TRUE(IsWriteProtected(dir.Path(), "KEPT")) << "found in any case";
    EXPECT_FALSE(IsWriteProtected(dir.Path(), "open"));
    // A missing file does not count as protected, so a caller may go on to create it.
    EXPECT_FALSE(IsWriteProtected(dir.Path(), "missing"));
    // The folder lacks its owner's write bit as well, so here the type decides and not the mode.
    EXPECT_FALSE(IsWriteProtected(dir.Path(), "folder")) << "only a regular file";
    ::chmod((dir / "folder").c_str(), 0755);
}

TEST(AtomicFileWriter, ReadOnlyDirectoryFailsCleanly) {
    RunWithoutPrivileges([] {
        GameDir dir;
        dir.Write("keep", Words({1}));
        ::chmod(dir.Path().c_str(), 0555);
        // The new file starts as a temporary one in the same directory, and an entry can't be
        // added to a directory without write permission.
        EXPECT_FALSE(WriteFileAtomically(dir.Path(), "new", Words({1})));
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"keep"});
    });
}

// Each case as a user whom permissions bind: the file "f" before (absent,
// or of a mode, perhaps reached through the link "f" -> "real"), the umask,
// and what the write of "f" gives.
struct ModeCase {
    const char* what;
    int before;  // mode of the existing file, -1 when there is none
    // When true, the file is "real" and "f" is a link to it; `before` and `after` are then modes
    // of "real".
    bool throughLink;
    // Matters for a new file only; a replaced file keeps its mode whatever the umask.
    unsigned umask;
    WriteOutcome outcome;
    unsigned after;  // mode of the file afterwards
};

TEST(AtomicFileWriter, ModesAndPermissionsOfTheTarget) {
    // A new file gets 0666 less the umask bits: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    // An existing file keeps its own mode, even where the umask would cut it, as with 0640 under
    // 077 or 0666 under 022.
    const ModeCase cases[] = {
        {"new file, umask 022", -1, false, 022, WriteOutcome::Written, 0644},
        {"new file, umask 077", -1, false, 077, WriteOutcome::Written, 0600},
        {"new file, umask 002", -1, false, 002, WriteOutcome::Written, 0664},
        {"replaced 0600 file keeps its mode", 0600, false, 022, WriteOutcome::Written, 0600},
        {"replaced 0640 file keeps its mode under umask 077", 0640, false, 077, WriteOutcome::Written, 0640},
        {"replaced 0666 file keeps its mode", 0666, false, 022, WriteOutcome::Written, 0666},
        {"file behind a link is replaced, mode kept", 0660, true, 022, WriteOutcome::Written, 0660},
        {"read-only file is refused", 0444, false, 022, WriteOutcome::NotWritable, 0444},
        {"read-only file behind a link is refused", 0400, true, 022, WriteOutcome::NotWritable, 0400},
    };
    // Six old bytes against four new ones, so a write over the old file without truncation would
    // leave a tail that the comparison catches.
    const std::vector<std::uint8_t> oldBytes = Words({1, 2, 3});
    const std::vector<std::uint8_t> newBytes = Words({7, 8});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunWithoutPrivileges([&] {
            GameDir dir;
            const fs::path real = dir / (c.throughLink ? "real" : "f");
            if (c.before >= 0) {
                WriteBytes(real, oldBytes);
                // The mode is set after the bytes are written: creation would cut it by the umask,
                // and a 0444 file could not be opened for writing afterwards.
                ASSERT_EQ(::chmod(real.c_str(), static_cast<mode_t>(c.before)), 0);
            }
            // The target is relative, so it is looked up from the link's own directory and not
            // from the working directory.
            if (c.throughLink) fs::create_symlink("real", dir / "f");
            ::umask(static_cast<mode_t>(c.umask));
            // The umask was changed only now, after the old file was set up, so it bears on
            // nothing but this write.
            EXPECT_EQ(WriteFileAtomically(dir.Path(), "f", newBytes, Replace::Existing), c.outcome);
            EXPECT_EQ(ModeOf(real), c.after);
            // A refusal must leave the old bytes whole, not merely report an outcome.
            EXPECT_EQ(ReadBytes(real), c.outcome == WriteOutcome::Written ? newBytes : oldBytes);
            if (c.throughLink) {
                EXPECT_TRUE(fs::is_symlink(dir / "f")) << "the link stays a link";
                EXPECT_EQ(fs::read_symlink(dir / "f"), "real");
            }
            EXPECT_TRUE(HiddenEntries(dir).empty());
        });
    }
}

TEST(AtomicFileWriter, FileOfAnotherUserIsRefusedEvenInAWritableDirectory) {
    // As root the test owns the file while the child runs as someone else. An ordinary user can't
    // make a file that belongs to another.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
    // Anyone may add or rename entries here, so the system itself would let the child rename a new
    // file over this one. The refusal must therefore come from looking at the permissions of the
    // file.
    GameDir dir = OpenDir();
    dir.Write("2950.003", Words({5}));
    ::chmod((dir / "2950.003").c_str(), 0644);
    RunWithoutPrivileges([&] {
        EXPECT_EQ(WriteFileAtomically(dir.Path(), "2950.003", Words({6}), Replace::Existing), WriteOutcome::NotWritable);
    });
    EXPECT_EQ(dir.Bytes("2950.003"), Words({5}));
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"2950.003"});
}

TEST(AtomicFileWriter, NoReplaceWriteLeavesWhatIsThere) {
    GameDir dir;
    // fs::exists follows links and calls this name free, though the entry is there. Replace::Never
    // has to look at the entry itself.
    fs::create_symlink(dir / "elsewhere.png", dir / "snap0001.png");  // leads nowhere
    dir.Write("SNAP0002.PNG", Words({1}));
    EXPECT_EQ(WriteFileAtomically(dir.Path(), "snap0001.png", Words({2}), Replace::Never), WriteOutcome::NameTaken);
    // The name differs from the entry on disk only in case, and that counts as taken.
    EXPECT_EQ(WriteFileAtomically(dir.Path(), "snap0002.png", Words({2}), Replace::Never), WriteOutcome::NameTaken);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.png")) << "the link's target is not made";
    EXPECT_EQ(dir.Bytes("SNAP0002.PNG"), Words({1}));
    EXPECT_EQ(WriteFileAtomically(dir.Path(), "snap0003.png", Words({3}), Replace::Never), WriteOutcome::Written);
    EXPECT_EQ(dir.Bytes("snap0003.png"), Words({3}));
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"SNAP0002.PNG", "snap0001.png", "snap0003.png"}));
}

TEST(AtomicFileWriter, NoReplaceFailsWhenTheNameIsTakenMeanwhile) {
    // The second case appears in capitals. On a file system that tells case apart, a rename that
    // refuses to replace would not notice it, so the lookup in any case has to be made again after
    // the Rename step is announced.
    const struct {
        const char* appears;
        bool link;
    } cases[] = {{"snap0001.png", false}, {"SNAP0001.PNG", false}, {"snap0001.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appears);
        GameDir dir;
        StepHook hook([&](FileStep step, const fs::path&) {
            // Begin found the name free; the rival entry is made only when the Rename step is
            // reached, the last moment before the file takes its name. The hook then answers
            // Proceed, so the failure is due to the taken name and not to a staged fault.
            if (step != FileStep::Rename) return StepVerdict::Proceed;
            if (c.link) {
                fs::create_symlink("nowhere", dir / c.appears);
            } else {
                dir.Write(c.appears, Words({9}));
            }
            return StepVerdict::Proceed;
        });
        auto writer = AtomicFileWriter::Begin(dir.Path(), "snap0001.png", 2, Replace::Never);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->Write(1, Words({1})));
        EXPECT_FALSE(writer->Commit());
        EXPECT_EQ(writer->Outcome(), WriteOutcome::NameTaken);
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{c.appears}) << "no temporary file, nothing beside it";
        if (c.link) {
            // The last step must neither replace the link nor create a file where it points.
            EXPECT_TRUE(fs::is_symlink(dir / c.appears));
            EXPECT_FALSE(fs::exists(dir / "nowhere"));
        } else {
            EXPECT_EQ(dir.Bytes(c.appears), Words({9}));
        }
    }
}

// The temporary name is fresh and unguessable: links planted under the names
// a predictable scheme would use are never followed, and the file written is
// a new regular file of its own.
TEST(AtomicFileWriter, PlantedLinksAreNotFollowed) {
    GameDir dir;
    dir.Write("victim", Words({4, 4}));
    const std::string pid = std::to_string(::getpid());
    for (const std::string& planted :
         std::vector<std::string>{".out.png." + pid + ".part", ".out.png.XXXXXX", ".out.png." + pid, ".out.png.tmp",
                                  "out.png.part"}) {
        // The links lead to a file that exists, so a write through one would succeed and show up
        // as changed bytes in "victim".
        fs::create_symlink(dir / "victim", dir / planted);
    }
    std::vector<fs::path> temps;
    StepHook hook([&](FileStep step, const fs::path& file) {
        // The Write step passes the path of the temporary file. The size check below also fixes
        // that each whole-file write announces this step once.
        if (step == FileStep::Write) temps.push_back(file);
        return StepVerdict::Proceed;
    });
    // The first round creates out.png and the second replaces it, so the content at the end is the
    // word 1.
    for (int round = 0; round < 2; ++round) ASSERT_TRUE(WriteFileAtomically(dir.Path(), "out.png", Words({round})));
    ASSERT_EQ(temps.size(), 2u);
    EXPECT_NE(temps[0], temps[1]) << "each write has a name of its own";
    EXPECT_EQ(dir.Bytes("victim"), Words({4, 4}));
    EXPECT_EQ(dir.Bytes("out.png"), Words({1}));
    EXPECT_FALSE(fs::is_symlink(dir / "out.png"));
}

TEST(AtomicFileWriter, FaultsLeaveTheOldFileAndNoTemporaryFile) {
    for (FileStep failing : {FileStep::Write, FileStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        GameDir dir;
        dir.Write("MParams.Dat", Words({1, 2, 3, 4, 5}));
        StepHook hook([&](FileStep step, const fs::path&) {
            // One step fails in each round: either no content is written, or a finished temporary
            // file can't take the target's name. Both must end with the old bytes and a single
            // entry.
            return step == failing ? StepVerdict::Fail : StepVerdict::Proceed;
        });
        EXPECT_FALSE(WriteFileAtomically(dir.Path(), "MParams.Dat", Words({6, 7, 8, 9, 10})));
        EXPECT_EQ(dir.Bytes("MParams.Dat"), Words({1, 2, 3, 4, 5}));
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"MParams.Dat"});
    }
}

// --- Changes of several records.

std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(n);
    // The sum wraps modulo 256: seed 1 gives 1, 14, 27, 40. As 13 is odd, no value recurs within
    // 256 bytes, so records written at a wrong offset stand out.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

TEST(WriteRecords, OneRecordInPlaceSeveralAsAWholeNewFile) {
    GameDir dir;
    const auto before = Filled(4 * 10 + 3, 1);  // ten records and three bytes more
    dir.Write("g", before);
    ::chmod((dir / "g").c_str(), 0640);
    struct stat st{};
    ::stat((dir / "g").c_str(), &st);
    // Writing in place keeps the inode, while renaming a new file over the name brings in another
    // one. That is how the test tells the two ways apart.
    const ino_t inode = st.st_ino;

    // Record 4 is given the bytes 12 to 15 it already has, so only record 3 changes, and the call
    // counts as a change of one record.
    const std::vector<RecordWrite> one = {{3, {9, 9, 9, 9}}, {4, {before.begin() + 12, before.begin() + 16}}};
    ASSERT_TRUE(WriteRecords(dir.Path(), "g", 4, one));
    auto expected = before;
    // Record 3 starts at byte (3 - 1) * 4 = 8.
    std::fill_n(expected.begin() + 8, 4, 9);
    EXPECT_EQ(dir.Bytes("g"), expected);
    ::stat((dir / "g").c_str(), &st);
    EXPECT_EQ(st.st_ino, inode) << "a change of one record (the other is already there) is written in place";

    const std::vector<RecordWrite> several = {{1, {5, 5, 5, 5}}, {12, {6, 6, 6, 6}}};
    ASSERT_TRUE(WriteRecords(dir.Path(), "g", 4, several));
    std::fill_n(expected.begin(), 4, 5);
    // Record 12 covers bytes 44 to 47, so the file grows from 43 bytes to 48. The three odd bytes
    // at 40 to 42 stay, and byte 43, which no record write touches, is filled with zero.
    expected.resize(48, 0);
    std::fill_n(expected.begin() + 44, 4, 6);
    EXPECT_EQ(dir.Bytes("g"), expected) << "the bytes past the records stay, a record past the end extends";
    // The new file has to take over the old one's mode, 0640, instead of the default for new
    // files.
    EXPECT_EQ(ModeOf(dir / "g"), 0640u);
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"g"});
}

TEST(WriteRecords, ReadOnlyDirectoryTakesOneRecordAndRefusesSeveral) {
    RunWithoutPrivileges([] {
        GameDir dir;
        const auto before = Filled(40, 3);
        dir.Write("g", before);
        ::chmod(dir.Path().c_str(), 0555);
        const std::vector<RecordWrite> one = {{2, {1, 1, 1, 1}}};
        const std::vector<RecordWrite> several = {{1, {2, 2, 2, 2}}, {5, {3, 3, 3, 3}}};
        // A single record goes into the file that is already there and needs no new directory
        // entry. Several go through a temporary file, which this directory does not allow.
        EXPECT_TRUE(WriteRecords(dir.Path(), "g", 4, one));
        EXPECT_FALSE(WriteRecords(dir.Path(), "g", 4, several));
        auto expected = before;
        std::fill_n(expected.begin() + 4, 4, 1);
        // Only record 2, at bytes 4 to 7, has changed; neither record of the refused call got in.
        EXPECT_EQ(dir.Bytes("g"), expected);
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"g"});
        ::chmod(dir.Path().c_str(), 0755);
    });
}

TEST(WriteRecords, AFaultAnywhereChangesNothing) {
    const auto before = Filled(42 * 20, 7);
    const std::vector<RecordWrite> writes = {{2, std::vector<std::uint8_t>(42, 1)}, {19, std::vector<std::uint8_t>(42, 2)}};
    // The flush of the directory comes once the file is in place: from there
    // on a fault can no longer leave the file as it was.
    const auto beforeInPlace = [](FileStep step, const fs::path& file) {
        return !(step == FileStep::Sync && fs::is_directory(file));
    };
    int steps = 0;
    {
        GameDir dir;
        dir.Write("g", before);
        StepHook hook([&](FileStep s, const fs::path& f) {
            steps += beforeInPlace(s, f) ? 1 : 0;
            return StepVerdict::Proceed;
        });
        ASSERT_TRUE(WriteRecords(dir.Path(), "g", 42, writes));
    }
    ASSERT_GE(steps, 3);
    for (int failAt = 1; failAt <= steps; ++failAt) {
        SCOPED_TRACE(failAt);
        GameDir dir;
        dir.Write("g", before);
        int step = 0;
        StepHook hook([&](FileStep s, const fs::path& f) {
            return beforeInPlace(s, f) && ++step == failAt ? StepVerdict::Fail : StepVerdict::Proceed;
        });
        EXPECT_FALSE(WriteRecords(dir.Path(), "g", 42, writes));
        EXPECT_EQ(dir.Bytes("g"), before);
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"g"});
    }
}

// --- What ended processes left behind.

TEST(LeftoverTemporaryFiles, OnlyThoseOfEndedWritersGo) {
    GameDir dir;
    // The child serves only to supply the id of a process that has ended. It must be waited for,
    // since an ended child that nobody has collected still holds its id.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child);
    const std::string running = std::to_string(::getpid());
    // The names that go are made up of a dot, the target's name, the writer's process id, a random
    // part of eight letters and digits, and "part". A target name may hold dots itself, so the
    // fields have to be told apart from the end.
    const std::vector<std::string> gone = {"." + std::string("2950.005.") + ended + ".Ab3dE6gH.part",
                                           ".snap0001.png." + ended + ".q1w2e3r4.part",
                                           ".MParams.Dat." + ended + ".ZZZZZZZZ.part"};
    // Near misses, most of them one step away from the pattern above; the first fits it fully and
    // stays because its writer, this process, is running.
    const std::vector<std::string> kept = {
        ".2950.005." + running + ".Ab3dE6gH.part",  // a writer still at work
        ".notes.txt",
        ".x." + ended + ".part",           // no random part
        ".x." + ended + ".12345678.part",  // random part must start with a letter
        "2950.005." + ended + ".Ab3dE6gH.part",  // not hidden
        ".2950.005." + ended + ".Ab3dE6gH.partial",
        "." + ended + ".Ab3dE6gH.part",  // no target name
        "2950.005",
    };
    for (const auto& name : gone) dir.Write(name, Words({1}));
    for (const auto& name : kept) dir.Write(name, Words({1}));
    // Fits the pattern in name, but a directory is not a temporary file and has to stay.
    fs::create_directory(dir / (".dir." + ended + ".Ab3dE6gH.part"));
    // The result is the number of files removed, here the three in `gone`.
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(dir.Path()), 3);
    auto expected = kept;
    expected.push_back(".dir." + ended + ".Ab3dE6gH.part");
    // Listing() gives names in sorted order, so the expected names must be sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Listing(), expected);
}

}  // namespace
}  // namespace vh
