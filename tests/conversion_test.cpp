#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_conversion/conversion.h"
#include "data_conversion/conversion_dialogs.h"
#include "data_conversion/scripted_console.h"
#include "records/game_history.h"
#include "support/game_dir.h"

namespace vh::data {
namespace {

using vh::testing::GameDir;
namespace fs = std::filesystem;

constexpr std::size_t kOldHexFileSize = 1716 * 38;  // 65,208
constexpr std::size_t kMapFileSize = 1716 * 14;     // 24,024
// This is 1716 records of 42 bytes: the 38 old ones plus two words, Capital at offset 26 and
// Bridges at offset 40.
constexpr std::size_t kGameFileSize = 72072;

std::uint8_t ByteAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Reading past the end gives 0, which lets ExpectConverted() treat a short input like a full
    // one.
    return offset < bytes.size() ? bytes[offset] : 0;
}

int WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // The low byte comes first, and the cast makes values from 32768 up negative: FF FF reads as
    // -1. A word cut in half by the end of the data keeps its low byte and gets 0 for the high
    // one.
    return static_cast<std::int16_t>(ByteAt(bytes, offset) | (ByteAt(bytes, offset + 1) << 8));
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, int value) {
    // Only the low 16 bits are stored, so 42884 reads back through WordAt() as 42884 - 65536 =
    // -22652. The offset is not checked, so the caller must have room for both bytes.
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// An old "hex.dat": every field of every record differs from its neighbours,
// some words are negative, and the names are short with all sorts of bytes
// after them (zeros, line characters, letters) where a careless copy would
// put blanks.
std::vector<std::uint8_t> OldHexFile(std::size_t length = kOldHexFileSize) {
    // The full 1716 records are built first and cut to length at the end, so a short file equals
    // the front of a full one even where the cut falls inside a record.
    std::vector<std::uint8_t> bytes(kOldHexFileSize);
    for (int k = 1; k <= 1716; ++k) {
        const std::size_t at = static_cast<std::size_t>(k - 1) * 38;
        const std::string name = "Holm " + std::to_string(k);
        for (std::size_t i = 0; i < 20; ++i) {
            // The name takes at most 9 of the 20 bytes, as in "Holm 1716". In record 1 the filler
            // starts at byte 6 with (13 + 174) % 256 = 187, so a copy that trimmed or padded the
            // name would be caught.
            bytes[at + i] = i < name.size() ? static_cast<std::uint8_t>(name[i])
                                            : static_cast<std::uint8_t>((k * 13 + static_cast<int>(i) * 29) % 256);
        }
        // Nine words from offset 20 end at byte 37, the last of the record. Record 1 holds 11,
        // 3012, 6013 and so on; in record 1716 the last word is 18876 + 24008 = 42884, which is
        // negative as a 16-bit word.
        for (int f = 0; f < 9; ++f) PutWord(bytes, at + 20 + 2 * static_cast<std::size_t>(f), k * 11 + f * 3001);
    }
    bytes.resize(length, 0x5A);
    return bytes;
}

// A "map.dat" whose seven words all differ, so that the wrong one shows.
std::vector<std::uint8_t> MapFile(std::size_t length = kMapFileSize) {
    std::vector<std::uint8_t> bytes(kMapFileSize);
    for (int k = 1; k <= 1716; ++k) {
        const std::size_t at = static_cast<std::size_t>(k - 1) * 14;
        // The conversion takes word 4, at offset 8. In record 1 that is 7 + 20012 + 1 = 20020,
        // while its neighbours are 15017 and 25023.
        for (int w = 0; w < 7; ++w) PutWord(bytes, at + 2 * static_cast<std::size_t>(w), k * 7 + w * 5003 + 1);
    }
    bytes.resize(length, 0xA5);
    return bytes;
}

// Checks every record of a converted game file against its inputs; input
// bytes past the end of a short file count as 0.
void ExpectConverted(const std::vector<std::uint8_t>& game, const std::vector<std::uint8_t>& hex,
                     const std::vector<std::uint8_t>& map) {
    // A wrong size ends the check here, because the name bytes of the game file are read below
    // without a bounds check. Only this helper ends; the calling test goes on.
    ASSERT_EQ(game.size(), kGameFileSize);
    struct Moved { std::size_t from, to; };
    // The first three words keep their offsets. The other six move up by two bytes to make room
    // for Capital at 26, and the last of them ends just before Bridges at 40.
    constexpr Moved kWords[] = {{20, 20}, {22, 22}, {24, 24}, {26, 28}, {28, 30},
                                {30, 32}, {32, 34}, {34, 36}, {36, 38}};
    // Three bad records are enough to show a pattern; a shifted layout would otherwise report
    // failures for all 1716.
    int wrongRecords = 0;
    for (int k = 1; k <= 1716 && wrongRecords < 3; ++k) {
        SCOPED_TRACE(::testing::Message() << "record " << k);
        const std::size_t g = static_cast<std::size_t>(k - 1) * 42;
        const std::size_t h = static_cast<std::size_t>(k - 1) * 38;
        const std::size_t m = static_cast<std::size_t>(k - 1) * 14;
        bool ok = true;
        for (std::size_t i = 0; i < 20; ++i) ok = ok && game[g + i] == ByteAt(hex, h + i);
        EXPECT_TRUE(ok) << "name bytes differ";
        for (const auto& w : kWords) {
            const bool same = WordAt(game, g + w.to) == WordAt(hex, h + w.from);
            EXPECT_TRUE(same) << "old offset " << w.from << " at new offset " << w.to;
            ok = ok && same;
        }
        EXPECT_EQ(WordAt(game, g + 26), 0) << "Capital";
        // Bridges comes from the map file, not from the old record, and is 0 where a short map
        // file has ended.
        EXPECT_EQ(WordAt(game, g + 40), WordAt(map, m + 8)) << "Bridges";
        ok = ok && WordAt(game, g + 26) == 0 && WordAt(game, g + 40) == WordAt(map, m + 8);
        if (!ok) ++wrongRecords;
    }
}

// Holds copies of everything, because the console and the state are gone once RunProgram()
// returns.
struct RunResult {
    ConversionOutcome outcome;
    TextScreen screen;
    std::vector<TextScreen> presented;
    std::vector<ToneCall> tones;
    int bells;
    std::size_t keysLeft;
};

RunResult RunProgram(const GameDir& dir, std::vector<Keystroke> keys) {
    ScriptedConsole console(std::move(keys));
    ConversionState s(console, dir.Path());
    const ConversionOutcome outcome = RunConversion(s);
    return {outcome, s.screen, console.Presented(), console.Tones(), console.Bells(), console.KeysLeft()};
}

// Choose scenario 1 or 2 in the list, type the number and press Enter.
std::vector<Keystroke> Pick(int scenario, std::string_view number) {
    std::vector<Keystroke> keys;
    // The bar starts on the first scenario, so the second needs one Down. Pick(2, "12") gives
    // Down, Enter, 1, 2, Enter.
    if (scenario == 2) keys.push_back(keys::kDown);
    keys.push_back(keys::kEnter);
    for (const Keystroke key : TypedKeys(number)) keys.push_back(key);
    keys.push_back(keys::kEnter);
    return keys;
}

std::string Padded(std::string_view text) {
    std::string line(text);
    // RowText() returns all 80 columns, so the expected text is filled with blanks and whole rows
    // can be compared.
    line.resize(kTextColumns, ' ');
    return line;
}

void ExpectOnlyLine(const TextScreen& screen, int row, std::string_view text) {
    for (int r = 1; r <= kTextRows; ++r) {
        SCOPED_TRACE(::testing::Message() << "row " << r);
        EXPECT_EQ(screen.RowText(r), Padded(r == row ? text : ""));
        for (int column = 1; column <= kTextColumns; ++column) {
            // Checking the colours of blank cells as well catches remains of the title bar, the
            // red screen or a dialog that hold no characters.
            EXPECT_EQ(screen.Cell(r, column).fg, 7);
            EXPECT_EQ(screen.Cell(r, column).bg, 0);
        }
    }
}

TEST(Conversion, NeitherInputPresentJoinsBothMessagesAndCreatesNothing) {
    GameDir dir;
    // The Enter is there only to be left over: had the program asked for a key, keysLeft would be
    // 0.
    const RunResult run = RunProgram(dir, {keys::kEnter});
    EXPECT_EQ(run.outcome, ConversionOutcome::MissingInput);
    // The second message follows the first directly on the same row; at 30 characters each they
    // fit into the 80 columns.
    ExpectOnlyLine(run.screen, 25, "Data file HEX.DAT not found...Data file MAP.DAT not found...");
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(run.keysLeft, 1u) << "no key may be asked for";
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{});
    ASSERT_FALSE(run.presented.empty());
    // The message must also have been shown on the console before the run ended, not just drawn on
    // the state's screen.
    EXPECT_TRUE(run.presented.back().Page() == run.screen.Page());
}

TEST(Conversion, InputsThatAreMissingOrShortEndWithTheirMessages) {
    // Length 0 stands for a file that is not created at all, as opposed to one that is too short.
    constexpr std::size_t kMissing = 0;
    struct Case {
        const char* what;
        std::size_t hexLength, mapLength;
        std::string_view message;
    };
    // The least lengths accepted are 50,000 bytes for hex.dat and 20,000 for map.dat, well below
    // the full sizes, so 49,999 and 19,999 are the nearest failures. A file that is there but too
    // short gets the same message as a missing one.
    const Case cases[] = {
        {"hex.dat of 40,000 bytes", 40000, kMapFileSize, "Data file HEX.DAT not found..."},
        {"hex.dat one byte short", 49999, kMapFileSize, "Data file HEX.DAT not found..."},
        {"no hex.dat", kMissing, kMapFileSize, "Data file HEX.DAT not found..."},
        {"map.dat of 10,000 bytes", kOldHexFileSize, 10000, "Data file MAP.DAT not found..."},
        {"map.dat one byte short", kOldHexFileSize, 19999, "Data file MAP.DAT not found..."},
        {"no map.dat", kOldHexFileSize, kMissing, "Data file MAP.DAT not found..."},
        {"both short", 100, 100, "Data file HEX.DAT not found...Data file MAP.DAT not found..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        if (c.hexLength != kMissing) dir.Write("hex.dat", OldHexFile(c.hexLength));
        if (c.mapLength != kMissing) dir.Write("map.dat", MapFile(c.mapLength));
        const std::vector<std::string> before = dir.Listing();
        const RunResult run = RunProgram(dir, Pick(1, "1"));
        EXPECT_EQ(run.outcome, ConversionOutcome::MissingInput);
        ExpectOnlyLine(run.screen, 25, c.message);
        EXPECT_EQ(run.bells, 1);
        // No game file may appear, and an input found too short must be left in place with its
        // bytes unchanged.
        EXPECT_EQ(dir.Listing(), before);
        if (c.hexLength != kMissing) {
            EXPECT_EQ(dir.Bytes("hex.dat"), OldHexFile(c.hexLength));
        }
        if (c.mapLength != kMissing) {
            EXPECT_EQ(dir.Bytes("map.dat"), MapFile(c.mapLength));
        }
    }
}

TEST(Conversion, TwelveInTheSecondScenarioMakesItsGameFile) {
    // Both spellings mean game 12: the typed text is read as a number and padded to three digits
    // again for the file name.
    for (const std::string_view typed : {"12", "012"}) {
        SCOPED_TRACE(typed);
        GameDir dir;
        dir.Write("hex.dat", OldHexFile());
        dir.Write("map.dat", MapFile());
        const RunResult run = RunProgram(dir, Pick(2, typed));
        EXPECT_EQ(run.outcome, ConversionOutcome::Converted);
        EXPECT_EQ(run.keysLeft, 0u);
        // The listing is compared as a whole, so a leftover temporary file would show, as would a
        // history directory, which a new game does not need.
        EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"2950.012", "hex.dat", "map.dat"}));
        EXPECT_EQ(fs::file_size(dir / "2950.012"), kGameFileSize);
        ExpectConverted(dir.Bytes("2950.012"), OldHexFile(), MapFile());
        ExpectOnlyLine(run.screen, 1, "Conversion finished.");
        EXPECT_TRUE(run.tones.empty());
        EXPECT_EQ(run.bells, 0);
        // The inputs are only read.
        EXPECT_EQ(dir.Bytes("hex.dat"), OldHexFile());
        EXPECT_EQ(dir.Bytes("map.dat"), MapFile());
    }
}

TEST(Conversion, TheFirstScenarioAndOtherNumbersNameTheFile) {
    struct Case { int scenario; std::string_view typed; std::string_view file; };
    // For "0050" the number field takes 005 and ignores the fourth digit, which gives game 5 and
    // the file 2950.005.
    constexpr Case kCases[] = {
        {1, "7", "1650.007"}, {1, "999", "1650.999"}, {2, "100", "2950.100"}, {2, "0050", "2950.005"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        GameDir dir;
        dir.Write("hex.dat", OldHexFile());
        dir.Write("map.dat", MapFile());
        std::vector<Keystroke> keys = Pick(c.scenario, c.typed);
        const RunResult run = RunProgram(dir, keys);
        EXPECT_EQ(run.outcome, ConversionOutcome::Converted);
        EXPECT_TRUE(dir.Has(c.file));
        EXPECT_EQ(dir.Listing().size(), 3u);
        EXPECT_EQ(dir.Bytes(c.file).size(), kGameFileSize);
    }
}

TEST(Conversion, FindsItsInputsWhateverTheirCase) {
    GameDir dir;
    // The two names differ in case from each other and from the other tests. The listing below
    // shows that the inputs keep their names after the run.
    dir.Write("HEX.DAT", OldHexFile());
    dir.Write("Map.Dat", MapFile());
    const RunResult run = RunProgram(dir, Pick(1, "3"));
    EXPECT_EQ(run.outcome, ConversionOutcome::Converted);
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"1650.003", "HEX.DAT", "Map.Dat"}));
    ExpectConverted(dir.Bytes("1650.003"), OldHexFile(), MapFile());
}

TEST(Conversion, InputsJustLongEnoughAreConvertedWithZerosPastTheirEnd) {
    GameDir dir;
    // 50,000 bytes hold 1315 whole records and the first 30 bytes of record 1316: its name and
    // five words. The four remaining words of that record, and all fields taken from hex.dat after
    // it, must be 0.
    dir.Write("hex.dat", OldHexFile(50000));
    // 20,000 bytes end 8 bytes into record 1429, just before the word that Bridges is taken from,
    // so Bridges is 0 from that record on.
    dir.Write("map.dat", MapFile(20000));
    const RunResult run = RunProgram(dir, Pick(2, "1"));
    EXPECT_EQ(run.outcome, ConversionOutcome::Converted);
    const std::vector<std::uint8_t> game = dir.Bytes("2950.001");
    ExpectConverted(game, OldHexFile(50000), MapFile(20000));
    // The last record lies past the end of both inputs.
    EXPECT_EQ(std::vector<std::uint8_t>(game.end() - 42, game.end()), std::vector<std::uint8_t>(42, 0));
}

TEST(Conversion, ReplacesAnExistingGameOfThatNumber) {
    GameDir dir;
    dir.Write("hex.dat", OldHexFile());
    dir.Write("map.dat", MapFile());
    const std::vector<std::uint8_t> longer(100000, 0xEE), other(72072, 0x11);
    dir.Write("2950.012", longer);
    dir.Write("2950.011", other);
    const RunResult run = RunProgram(dir, Pick(2, "12"));
    EXPECT_EQ(run.outcome, ConversionOutcome::Converted);
    EXPECT_EQ(run.keysLeft, 0u) << "no question may be asked";
    ExpectConverted(dir.Bytes("2950.012"), OldHexFile(), MapFile());
    EXPECT_EQ(dir.Bytes("2950.011"), other);
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"2950.011", "2950.012", "hex.dat", "map.dat", "varnholt.db"}));
    // The replaced game was kept first, as far as its records go, and can be
    // put back.
    const std::vector<std::uint8_t> records(longer.begin(), longer.begin() + 72072);
    EXPECT_EQ(testing::KeptBytes(dir, "2950.012", 1), records);
    std::string error;
    ASSERT_TRUE(GameHistory(dir.Path(), "2950.012").WriteBack(1, error)) << error;
    EXPECT_EQ(dir.Bytes("2950.012"), records);
}

// When the game to be replaced cannot be kept, nothing is written; a new game
// needs no keeping.
TEST(Conversion, AGameThatCannotBeKeptIsNotReplaced) {
    GameDir dir;
    dir.Write("hex.dat", OldHexFile());
    dir.Write("map.dat", MapFile());
    std::filesystem::create_directory(dir / "varnholt.db-journal");  // the database cannot be made
    const std::vector<std::uint8_t> game(72072, 0x11);
    dir.Write("2950.012", game);
    const RunResult run = RunProgram(dir, Pick(2, "12"));
    EXPECT_EQ(run.outcome, ConversionOutcome::WriteFailed);
    ExpectOnlyLine(run.screen, 1, "Game file 2950.012 could not be written; nothing was changed.");
    EXPECT_EQ(dir.Bytes("2950.012"), game);

    EXPECT_EQ(RunProgram(dir, Pick(2, "13")).outcome, ConversionOutcome::Converted);
    ExpectConverted(dir.Bytes("2950.013"), OldHexFile(), MapFile());
}

TEST(Conversion, CancellingWritesNothing) {
    struct Case { const char* what; std::vector<Keystroke> keys; };
    // There is no game 0, so any way of arriving at 0 counts as cancelling: Enter on the empty
    // field, "0", "000", or a digit that is typed and taken back. Escape in the list and F1 in the
    // empty number field end the same way.
    const Case cases[] = {
        {"Escape in the list", {keys::kEscape}},
        {"Escape after moving", {keys::kDown, keys::kEscape}},
        {"Enter on the empty number", {keys::kEnter, keys::kEnter}},
        {"0", Pick(2, "0")},
        {"000", Pick(1, "000")},
        {"typed and taken back", Pick(2, std::string_view("5\b"))},
        {"F1 on the empty number", {keys::kDown, keys::kEnter, keys::F(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        dir.Write("hex.dat", OldHexFile());
        dir.Write("map.dat", MapFile());
        // An existing game with known bytes shows a stray write that a new file name in the
        // listing would not reveal.
        dir.Write("2950.012", std::vector<std::uint8_t>(72072, 0x33));
        const std::vector<std::string> before = dir.Listing();
        const RunResult run = RunProgram(dir, c.keys);
        EXPECT_EQ(run.outcome, ConversionOutcome::Cancelled);
        EXPECT_EQ(run.keysLeft, 0u);
        EXPECT_EQ(dir.Listing(), before);
        EXPECT_EQ(dir.Bytes("2950.012"), std::vector<std::uint8_t>(72072, 0x33));
        EXPECT_EQ(run.bells, 0);
        // No finishing message: the program just ends.
        for (int row = 1; row <= kTextRows; ++row) {
            EXPECT_EQ(run.screen.RowText(row).find("finished"), std::string::npos) << row;
        }
    }
}

TEST(Conversion, ShowsTheTitleBarTheListAndTheNumberBox) {
    GameDir dir;
    dir.Write("hex.dat", OldHexFile());
    dir.Write("map.dat", MapFile());
    const RunResult run = RunProgram(dir, Pick(2, "4"));
    ASSERT_EQ(run.outcome, ConversionOutcome::Converted);
    // Pick(2, "4") is four keys, with one snapshot before each: the list, the list after Down, the
    // empty number box, and the box with the 4 in it. Further screens may follow, so the count is
    // a minimum.
    ASSERT_GE(run.presented.size(), 4u);

    // While the list waits: cyan title bar, red screen, the list.
    const TextScreen& list = run.presented[0];
    EXPECT_EQ(list.RowText(1), Padded("                    Varnholt Map Utility Data Conversion"));
    for (int column = 1; column <= kTextColumns; ++column) {
        EXPECT_TRUE(list.Cell(1, column).fg == 0 && list.Cell(1, column).bg == 3) << column;
        // Row 25 shows that the colour 3 on 4 reaches the bottom of the screen and all 80 columns.
        EXPECT_TRUE(list.Cell(25, column) == (TextCell{' ', 3, 4})) << column;
    }
    EXPECT_TRUE(list.Cell(2, 1) == (TextCell{' ', 3, 4}));
    // The six blanks belong to the title text, because the list itself prints a title from column
    // 29 without centring it.
    EXPECT_EQ(list.RowText(10).substr(28, 17), "      Select Game");
    EXPECT_EQ(list.RowText(12).substr(28, 20), "Varnholt, circa 1650");
    EXPECT_EQ(list.RowText(13).substr(28, 20), "Varnholt, circa 2950");
    EXPECT_EQ(list.CharAt(9, 27), 218);
    EXPECT_FALSE(list.CursorVisible());

    // While the number is typed: the list is gone, the box is up.
    const TextScreen& box = run.presented[2];
    // These two cells held the frame's corner and the start of the first item. Both lie outside
    // the number box, so they show that the list was taken away and not merely covered.
    EXPECT_TRUE(box.Cell(9, 27) == (TextCell{' ', 3, 4}));
    EXPECT_TRUE(box.Cell(12, 29) == (TextCell{' ', 3, 4}));
    struct CharAt { int row, column; std::uint8_t ch; };
    constexpr CharAt kBox[] = {
        {11, 31, 218}, {11, 32, 196}, {11, 49, 196}, {11, 50, 191}, {12, 31, 179}, {12, 50, 179},
        {13, 31, 192}, {13, 40, 196}, {13, 50, 217}, {12, 32, ' '}, {12, 49, ' '},
    };
    for (const auto& c : kBox) EXPECT_EQ(box.CharAt(c.row, c.column), c.ch) << c.row << "," << c.column;
    // The label starts in column 33 and takes 13 characters with its blank, which puts the first
    // digit in column 46.
    EXPECT_EQ(box.RowText(12).substr(32, 16), "Game Number:    ");
    EXPECT_TRUE(box.Cell(12, 33) == (TextCell{'G', 0, 3}));
    // The shadow of a box over columns 31 to 50 and rows 11 to 13 starts at column 33 below it and
    // at row 12 beside it, so cells 14, 32 and 11, 51 still have the screen's colours.
    EXPECT_TRUE(box.Cell(14, 33).fg == 8 && box.Cell(14, 33).bg == 0);
    EXPECT_TRUE(box.Cell(14, 32) == (TextCell{' ', 3, 4}));
    EXPECT_TRUE(box.Cell(12, 52).fg == 8 && box.Cell(12, 52).bg == 0);
    EXPECT_TRUE(box.Cell(11, 51) == (TextCell{' ', 3, 4}));
    EXPECT_TRUE(box.CursorVisible());
    EXPECT_EQ(box.CursorRow(), 12);
    EXPECT_EQ(box.CursorColumn(), 46);
    // The digit appears in the box's own colours, 0 on 3, at the place where the cursor stood.
    EXPECT_TRUE(run.presented[3].Cell(12, 46) == (TextCell{'4', 0, 3}));
}

TEST(Conversion, AGameFileThatCannotBeWrittenIsNotReportedAsFinished) {
    GameDir dir;
    dir.Write("hex.dat", OldHexFile());
    dir.Write("map.dat", MapFile());
    // A directory where the game file should go: the rename over it fails.
    fs::create_directory(dir / "2950.012");
    const RunResult run = RunProgram(dir, Pick(2, "12"));
    EXPECT_EQ(run.outcome, ConversionOutcome::WriteFailed);
    // The message must name the file that failed, and the text that reports success must not
    // appear with it.
    EXPECT_NE(run.screen.RowText(1).find("2950.012"), std::string::npos);
    EXPECT_EQ(run.screen.RowText(1).find(kConversionFinished), std::string::npos);
    EXPECT_EQ(run.bells, 1);
    // The directory in the way must survive the failed write, with nothing put inside it.
    EXPECT_TRUE(fs::is_directory(dir / "2950.012"));
    EXPECT_TRUE(fs::is_empty(dir / "2950.012"));
    // No temporary file is left behind.
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"2950.012", "hex.dat", "map.dat"}));
}

TEST(Conversion, InputThatEndsWritesNothing) {
    GameDir dir;
    dir.Write("hex.dat", OldHexFile());
    dir.Write("map.dat", MapFile());
    // With no keys the input ends in the list; with Down and Enter it ends in the number box. Both
    // runs use the same directory, so a file left by the first would also fail the second.
    for (const std::vector<Keystroke>& keys : {std::vector<Keystroke>{}, std::vector<Keystroke>{keys::kDown, keys::kEnter}}) {
        const RunResult run = RunProgram(dir, keys);
        // Input that ends is reported apart from cancelling, although neither writes a file.
        EXPECT_EQ(run.outcome, ConversionOutcome::ConsoleClosed);
        EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"hex.dat", "map.dat"}));
    }
}

TEST(Conversion, ConvertsTheBundledWorld) {
    const fs::path data = vh::testing::BundledDataDir();
    // The names are looked up in exactly this case, which matters on file systems that tell
    // HEX.DAT from hex.dat. Without the data the test is skipped rather than failed.
    if (!fs::exists(data / "hex.dat") || !fs::exists(data / "Map.Dat")) {
        GTEST_SKIP() << "no bundled hex.dat and Map.Dat in " << data;
    }
    GameDir dir;
    dir.CopyBundled("hex.dat", "hex.dat");
    dir.CopyBundled("Map.Dat", "Map.Dat");
    const RunResult run = RunProgram(dir, Pick(1, "21"));
    ASSERT_EQ(run.outcome, ConversionOutcome::Converted);
    // The expected values come from the copied inputs themselves, so this checks the layout on
    // real records without fixed numbers in the test.
    ExpectConverted(dir.Bytes("1650.021"), dir.Bytes("hex.dat"), dir.Bytes("Map.Dat"));
}

}  // namespace
}  // namespace vh::data
