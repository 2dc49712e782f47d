#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "records/record_file.h"
#include "support/game_dir.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::RunWithoutPrivileges;
using testing::Words;

TEST(RecordFile, NamesMatchWithoutCaseAndExactCaseWins) {
    GameDir dir;
    dir.Write("MAP.DAT", Words({1}));
    EXPECT_EQ(FindEntry(dir.Path(), "Map.Dat")->filename(), "MAP.DAT");
    EXPECT_EQ(FindEntry(dir.Path(), "map.dat")->filename(), "MAP.DAT");
    dir.Write("Map.Dat", Words({2}));
    EXPECT_EQ(FindEntry(dir.Path(), "Map.Dat")->filename(), "Map.Dat");
    EXPECT_EQ(FileLength(dir.Path(), "Map.Dat"), 2);
    EXPECT_FALSE(FindEntry(dir.Path(), "Map.Da").has_value());
}

TEST(RecordFile, NamesWithADirectoryPartAreRefused) {
    GameDir dir;
    dir.Write("x", Words({1}));
    EXPECT_FALSE(FindEntry(dir.Path(), "../x").has_value());
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "sub/x", 2, RecordFile::Access::CreateReadWrite).has_value());
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "..", 2, RecordFile::Access::ReadOnly).has_value());
}

TEST(RecordFile, ProbingAMissingFileCreatesNothing) {
    GameDir dir;
    EXPECT_EQ(FileLength(dir.Path(), "1650.000"), 0);
    EXPECT_FALSE(RecordFile::Open(dir.Path(), "1650.000", 42, RecordFile::Access::ReadOnly).has_value());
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
}

TEST(RecordFile, WritesRecordInPlace) {
    GameDir dir;
    dir.Write("f", Words({1, 2, 3, 4}));
    {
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
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"MPARAMS.DAT"});
    EXPECT_EQ(dir.Bytes("MPARAMS.DAT"), Words({1, 2}));
}

TEST(AtomicFileWriter, AbandonedWriteLeavesNothing) {
    GameDir dir;
    {
        auto writer = AtomicFileWriter::Begin(dir.Path(), "1650.007", 42);
        ASSERT_TRUE(writer);
        const std::array<std::uint8_t, 42> rec{};
        ASSERT_TRUE(writer->Write(1, rec));
    }
    EXPECT_TRUE(dir.Listing().empty());
}

TEST(AtomicFileWriter, ReadOnlyDirectoryFailsCleanly) {
    RunWithoutPrivileges([] {
        GameDir dir;
        dir.Write("keep", Words({1}));
        ::chmod(dir.Path().c_str(), 0555);
        EXPECT_FALSE(WriteFileAtomically(dir.Path(), "new", Words({1})));
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"keep"});
    });
}

}  // namespace
}  // namespace vh
