#include "data_conversion/conversion.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data_conversion/conversion_dialogs.h"
#include "records/byte_codec.h"
#include "records/directory_lock.h"
#include "records/file_names.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh::data {

namespace {

constexpr std::string_view kScenarioList[] = {
    "      Select Game",
    "Varnholt, circa 1650",
    "Varnholt, circa 2950",
};
constexpr std::string_view kScenarioDigits[] = {"", "1650", "2950"};

const std::string kBlankLine(kTextColumns, ' ');

// Opens an input file for reading when it is at least `minimumLength` long.
// A missing file is only looked for, never created.
std::optional<RecordFile> OpenInput(const std::filesystem::path& dir, std::string_view name, std::size_t recordSize,
                                    std::int64_t minimumLength) {
    auto file = RecordFile::Open(dir, name, recordSize, RecordFile::Access::ReadOnly);
    if (file && file->Length() < minimumLength) file.reset();
    return file;
}

// A cleared light-grey-on-black screen with one line of text.
void FinalMessage(ConversionState& s, int row, std::string_view text) {
    s.screen.Color(7, 0);
    s.screen.Cls();
    if (row != 1) {
        s.screen.Locate(row, 1);
        s.screen.Print(kBlankLine);
    }
    s.screen.Locate(row, 1);
    s.screen.Print(text);
}

// Writes all records of the game file under a temporary name and renames it
// into place, so that the game appears whole or not at all; the signals that
// end a program wait meanwhile, so that the temporary file goes too. An
// existing game file that may not be written is left as it is. Returns the
// message to show when that failed, or nothing.
std::optional<std::string> WriteGameFile(ConversionState& s, const std::string& name, const RecordFile& hexFile,
                                         const RecordFile& mapFile) {
    const EndSignalsHeld held;
    WriteOutcome refusal = WriteOutcome::Failed;
    auto out = AtomicFileWriter::Begin(s.dir, name, kHexRecordSize, Replace::Existing, &refusal);
    if (!out && refusal == WriteOutcome::NotWritable) {
        return "Game file " + name + " could not be written; nothing was changed.";
    }
    if (!out) return "Game file " + name + " could not be created; nothing was written.";
    // The 1,716 records of each input with one read (bytes past the end of a
    // file read as 0), and the whole game file with one write.
    std::vector<std::uint8_t> oldRecords(static_cast<std::size_t>(kHexCount) * kOldHexRecordSize);
    std::vector<std::uint8_t> mapRecords(static_cast<std::size_t>(kHexCount) * kMapRecordSize);
    if (!hexFile.Read(1, oldRecords)) return std::string("Data file HEX.DAT could not be read; nothing was written.");
    if (!mapFile.Read(1, mapRecords)) return std::string("Data file MAP.DAT could not be read; nothing was written.");
    std::vector<std::uint8_t> game(static_cast<std::size_t>(kHexCount) * kHexRecordSize);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHexCount); ++k) {
        const HexRecordBytes record = ConvertHexRecord(
            std::span<const std::uint8_t, kOldHexRecordSize>(oldRecords.data() + k * kOldHexRecordSize, kOldHexRecordSize),
            std::span<const std::uint8_t, kMapRecordSize>(mapRecords.data() + k * kMapRecordSize, kMapRecordSize));
        std::copy(record.begin(), record.end(), game.begin() + static_cast<std::ptrdiff_t>(k * kHexRecordSize));
    }
    if (!out->Write(1, game) || !out->Commit()) {
        return "Game file " + name + " could not be written; nothing was changed.";
    }
    return std::nullopt;
}

ConversionOutcome Run(ConversionState& s) {
    TextScreen& screen = s.screen;
    screen.Color(3, 4);
    screen.Cls();
    screen.Color(0, 3);
    screen.Locate(1, 1);
    screen.Print(kBlankLine);
    screen.Locate(1, 21);
    screen.Print(kProgramTitle);
    RemoveLeftoverTemporaryFiles(s.dir);

    std::optional<RecordFile> hexFile =
        OpenInput(s.dir, kOldHexFileName, kOldHexRecordSize, kMinimumOldHexFileLength);
    std::optional<RecordFile> mapFile =
        OpenInput(s.dir, kConversionMapFileName, kMapRecordSize, kMinimumMapFileLength);
    std::string message;
    if (!hexFile) message += kHexFileMissing;
    if (!mapFile) message += kMapFileMissing;
    if (!message.empty()) {
        FinalMessage(s, kTextRows, message);
        s.console.Bell();
        return ConversionOutcome::MissingInput;
    }

    const int scenario = SelectList(s, 12, 29, 52, kScenarioList, 0);
    if (scenario == 0) return ConversionOutcome::Cancelled;

    screen.Color(0, 3);
    TextBox(s, 31, 50, 11, 13, kSingleLineStyle);
    BoxShadow(s, 31, 50, 11, 13);
    screen.Locate(12, 33);
    screen.Print("Game Number:    ");
    screen.Locate(12, 46);
    const std::optional<int> number = DigitField(s, 0, 3);
    // 0 is no number; F1 on the empty field ends the same way.
    if (!number || *number <= 0) return ConversionOutcome::Cancelled;

    std::string digits = NumberText(*number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    const std::string name = std::string(kScenarioDigits[scenario]) + "." + digits;
    // No other program writes the game directory from the keep to the
    // rename; one that keeps it for longer than a moment is waited for, then
    // told of.
    DirectoryLock::Refusal why = DirectoryLock::Refusal::Busy;
    const auto lock = DirectoryLock::Acquire(s.dir, kDirectoryLockWait, &why);
    if (!lock && why == DirectoryLock::Refusal::Busy) {
        FinalMessage(s, 1, "Game file " + name + " is in use by another program; nothing was changed.");
        s.console.Bell();
        return ConversionOutcome::WriteFailed;
    }
    // A game that is replaced is kept in varnholt.db first; when that cannot be
    // done, nothing is written.
    const auto kept = RegularFileExists(s.dir, name) ? GameHistory(s.dir, name).KeepGameFile(CurrentKeptTime()).outcome
                                                     : GameHistory::KeepOutcome::Kept;
    if (kept != GameHistory::KeepOutcome::Kept && kept != GameHistory::KeepOutcome::AlreadyKept) {
        FinalMessage(s, 1, "Game file " + name + " could not be written; nothing was changed.");
        s.console.Bell();
        return ConversionOutcome::WriteFailed;
    }
    if (auto failure = WriteGameFile(s, name, *hexFile, *mapFile)) {
        FinalMessage(s, 1, *failure);
        s.console.Bell();
        return ConversionOutcome::WriteFailed;
    }
    FinalMessage(s, 1, kConversionFinished);
    return ConversionOutcome::Converted;
}

}  // namespace

HexRecordBytes ConvertHexRecord(std::span<const std::uint8_t, kOldHexRecordSize> oldRecord,
                                std::span<const std::uint8_t, kMapRecordSize> mapRecord) {
    return EncodeHexRecord(
        HexRecordFromOld(DecodeOldHexRecord(oldRecord), DecodeMapRecord(mapRecord).OldBridges));
}

ConversionOutcome RunConversion(ConversionState& s) {
    ConversionOutcome outcome;
    try {
        outcome = Run(s);
    } catch (const ConsoleClosed&) {
        outcome = ConversionOutcome::ConsoleClosed;
    }
    s.screen.ShowCursor(false);
    s.console.Present(s.screen);
    return outcome;
}

}  // namespace vh::data
