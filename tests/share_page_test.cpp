// The page to send an ally, end to end through the built vh-page and
// vh-merge: what it holds and leaves out, its size, and the merge of it into
// another game with its preview, its write and the restore that undoes it.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <string>
#include <vector>

#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "share_data/share_data.h"
#include "support/game_dir.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::RunBuiltProgram;

constexpr const char* kGame = "2950.012";
// Every character a page might escape, and letters beyond ASCII.
const std::string kSecret = "Sturmheer <zieht> nach \"Norden\" & Osten, \u00fcber die Br\u00fccke \u2014 geheim";
const std::string kShared = "ford watched by the Free People";

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The text written as JSON's \u escapes of every UTF-16 unit, as a script
// could carry it.
std::string Utf16Escaped(const std::string& text, bool upper) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 7, n = 4;
        } else if (c >= 0xE0) {
            cp = c & 15, n = 3;
        } else if (c >= 0xC0) {
            cp = c & 31, n = 2;
        }
        for (std::size_t j = 1; j < n; ++j) cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 63);
        i += n;
        char unit[8];
        std::snprintf(unit, sizeof unit, upper ? "\\u%04X" : "\\u%04x", cp);
        out += unit;
    }
    return out;
}

// Every run of base64 characters of the page, decoded, where it decodes.
std::vector<std::vector<std::uint8_t>> Base64Runs(const std::string& page) {
    std::vector<std::vector<std::uint8_t>> out;
    const auto isBase64 = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'; };
    for (std::size_t i = 0; i < page.size();) {
        if (!isBase64(page[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < page.size() && isBase64(page[j])) ++j;
        std::size_t end = j;
        while (end < page.size() && page[end] == '=' && end - j < 2) ++end;
        if (j - i >= 16) {
            for (std::size_t skip = 0; skip < 4; ++skip) {
                // The run may start inside a longer word; try each alignment.
                std::string run = page.substr(i + skip, end - i - skip);
                run.resize(run.size() / 4 * 4);
                if (auto bytes = FromBase64(run)) out.push_back(std::move(*bytes));
            }
        }
        i = end;
    }
    return out;
}

std::vector<std::uint8_t> Inflated(const std::vector<std::uint8_t>& bytes) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::vector<std::uint8_t> out(8u << 20);
    std::size_t n = 0;
    const auto rc = libdeflate_deflate_decompress(d, bytes.data(), bytes.size(), out.data(), out.size(), &n);
    libdeflate_free_decompressor(d);
    out.resize(rc == LIBDEFLATE_SUCCESS ? n : 0);
    return out;
}

bool Holds(const std::vector<std::uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Where the page holds the text in any of its encodings: as it is, as JSON
// escapes, as base64 at each of the three offsets, inside any base64 run and
// inside any deflated one. Empty when nowhere.
std::string WhereHeld(const std::string& page, const std::string& text) {
    if (page.find(text) != std::string::npos) return "as UTF-8";
    for (const bool upper : {false, true}) {
        if (page.find(Utf16Escaped(text, upper)) != std::string::npos) return "as \\u escapes";
    }
    std::string escaped;
    for (const char c : text) {
        escaped += c == '<' ? std::string("\\u003c") : c == '>' ? std::string("\\u003e") : c == '&' ? std::string("\\u0026") : c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    if (page.find(escaped) != std::string::npos) return "as JSON";
    for (std::size_t offset = 0; offset < 3; ++offset) {
        const std::string encoded = Base64(BytesOf(std::string(offset, 'x') + text));
        // The characters that depend only on the text's own bytes.
        const std::string core = encoded.substr((offset * 8 + 5) / 6 + 1, encoded.size() - (offset * 8 + 5) / 6 - 5);
        if (page.find(core) != std::string::npos) return "as base64 at offset " + std::to_string(offset);
    }
    for (const auto& run : Base64Runs(page)) {
        if (Holds(run, text)) return "inside base64";
        if (Holds(Inflated(run), text)) return "inside deflated data";
    }
    return {};
}

std::vector<std::uint8_t> Changed(std::vector<std::uint8_t> bytes, int record, void (*change)(HexRecord&)) {
    const std::size_t at = static_cast<std::size_t>(record - 1) * kHexRecordSize;
    HexRecord r = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + at, kHexRecordSize));
    change(r);
    const auto b = EncodeHexRecord(r);
    std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// A game with a private and a shared note, and a kept version from when the
// private note said the same.
GameDir GameWithNotes() {
    GameDir dir = GameDir::WithBundledWorld();
    dir.CopyBundled("2950.000", kGame);
    const GameFacts facts(dir.Path(), kGame);
    const int hex = RecordNumber(14, 6);
    EXPECT_TRUE(facts.SetTurn(14).Written());
    EXPECT_TRUE(facts
                    .Replace({{hex, hex + 1},
                              std::vector<FactStamp>{{hex, FactGroup::DarkArmy, 14, ""}},
                              std::vector<HexNote>{{hex, kSecret, "eye", 14, false, ""},
                                                   {hex + 1, kShared, "flag", 13, true, ""}}})
                    .Written());
    EXPECT_EQ(GameHistory(dir.Path(), kGame).KeepGameFile(1800000000, "turn 14").outcome,
              GameHistory::KeepOutcome::Kept);
    dir.Write(kGame, Changed(dir.Bytes(kGame), hex, [](HexRecord& r) { r.DarkArmy = 1; }));
    return dir;
}

TEST(SharedPage, HoldsNoPrivateNoteInAnyEncoding) {
    // The search finds a text in each encoding it knows.
    const std::string probe = "probe <text> & \u00fc";
    EXPECT_EQ(WhereHeld("x" + probe, probe), "as UTF-8");
    EXPECT_EQ(WhereHeld("\"" + Utf16Escaped(probe, false) + "\"", probe), "as \\u escapes");
    for (int offset = 0; offset < 3; ++offset) {
        EXPECT_NE(WhereHeld("\"" + Base64(BytesOf(std::string(static_cast<std::size_t>(offset), 'q') + probe + "tail")) + "\"", probe), "");
    }

    const GameDir dir = GameWithNotes();
    for (const char* options : {"--share", "--share --history"}) {
        SCOPED_TRACE(options);
        const auto run = RunBuiltProgram(dir, "vh-page", std::string(options) + " " + kGame + " shared.html");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = Text(dir.Bytes("shared.html"));
        EXPECT_EQ(WhereHeld(page, kSecret), "");
        EXPECT_EQ(WhereHeld(page, "Sturmheer"), "");
        std::string error;
        const auto data = ReadShareElement(page, error);
        ASSERT_TRUE(data) << error;
        ASSERT_EQ(data->notes.size(), 1u);
        EXPECT_EQ(data->notes[0].text, kShared);
        EXPECT_EQ(data->turn, 14);
        EXPECT_EQ(data->stamps.size(), 1u);
        EXPECT_EQ(data->records[static_cast<std::size_t>(RecordNumber(14, 6) - 1)].DarkArmy, 1);
        // The kept versions only when asked for.
        const bool history = std::string(options).find("history") != std::string::npos;
        EXPECT_EQ(page.find("\"versions\":[]") == std::string::npos, history);
    }
    // The player's own page is no shared page.
    ASSERT_EQ(RunBuiltProgram(dir, "vh-page", std::string(kGame) + " own.html").status, 0);
    EXPECT_FALSE(HasShareElement(Text(dir.Bytes("own.html"))));
}

TEST(SharedPage, OfTheBundledWorldWithEveryHexStampedAnd200NotesStaysUnderAMegabyte) {
    GameDir dir = GameDir::WithBundledWorld();
    dir.CopyBundled("2950.000", kGame);
    FactReplacement all;
    all.stamps.emplace();
    all.notes.emplace();
    for (int k = 1; k <= kHexCount; ++k) {
        all.hexes.push_back(k);
        for (const FactGroup g : kFactGroups) all.stamps->push_back({k, g, 20 + k % 7, k % 3 == 0 ? "tovan" : ""});
        if (k % 8 == 0 && all.notes->size() < 200) {
            all.notes->push_back({k, "dark army seen moving north, about " + std::to_string(k) + " strong, turn 12",
                                  "eye,flag", 12, true, ""});
        }
    }
    ASSERT_EQ(all.notes->size(), 200u);
    ASSERT_TRUE(GameFacts(dir.Path(), kGame).Replace(all).Written());
    const auto run = RunBuiltProgram(dir, "vh-page", std::string("--share ") + kGame + " shared.html");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto size = dir.Bytes("shared.html").size();
    EXPECT_LT(size, 1000000u);
    RecordProperty("page_bytes", static_cast<int>(size));
    std::string error;
    const auto data = ReadShareElement(Text(dir.Bytes("shared.html")), error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->stamps.size(), static_cast<std::size_t>(kHexCount) * kFactGroups.size());
    EXPECT_EQ(data->notes.size(), 200u);
}

TEST(SharedPage, MergedByVhMergeWithAPreviewThatWritesNothing) {
    const GameDir dir = GameWithNotes();
    ASSERT_EQ(RunBuiltProgram(dir, "vh-page", std::string("--share --from elna ") + kGame + " elna.html").status, 0);
    dir.CopyBundled("2950.000", "2950.020");
    const auto before = dir.Bytes("2950.020");
    const auto listing = dir.Listing();
    const auto database = dir.Bytes("varnholt.db");

    const auto preview = RunBuiltProgram(dir, "vh-merge", "2950.020 elna.html");
    EXPECT_EQ(preview.status, 1) << preview.err;
    EXPECT_EQ(preview.out,
              "1406  Salthope              Dark Servants army: No \u2192 Yes  (turn 14, elna)\n"
              "1506  -                     Note: (none) \u2192 \"" + kShared + "\"  (turn 13, elna)\n"
              "1506  -                     Marks: (none) \u2192 flag  (turn 13, elna)\n"
              "3 changes in 2 hexes.\n"
              "No conflicts.\n");
    EXPECT_EQ(dir.Listing(), listing);
    EXPECT_EQ(dir.Bytes("2950.020"), before);
    EXPECT_EQ(dir.Bytes("varnholt.db"), database);

    const auto merged = RunBuiltProgram(dir, "vh-merge", "--write 2950.020 elna.html");
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, preview.out + "Merged into 2950.020; the game as it was is version 1 (vh-history 2950.020 --restore 1).\n");
    EXPECT_EQ(dir.Bytes("2950.020"), dir.Bytes(kGame));
    const auto facts = GameFacts(dir.Path(), "2950.020").Read().facts;
    EXPECT_EQ(facts.stamps, (std::vector<FactStamp>{{RecordNumber(14, 6), FactGroup::DarkArmy, 14, "elna"}}));
    EXPECT_EQ(facts.notes, (std::vector<HexNote>{{RecordNumber(14, 6) + 1, kShared, "flag", 13, true, "elna"}}));
    EXPECT_EQ(GameHistory(dir.Path(), "2950.020").List().versions.at(0).label, "before merging elna.html");

    // Again: nothing to merge.
    const auto again = RunBuiltProgram(dir, "vh-merge", "--write 2950.020 elna.html");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "No changes.\nNo conflicts.\n");
    // The restore undoes it, facts and all.
    EXPECT_EQ(RunBuiltProgram(dir, "vh-history", "2950.020 --restore 1").status, 0);
    EXPECT_EQ(dir.Bytes("2950.020"), before);
    EXPECT_EQ(GameFacts(dir.Path(), "2950.020").Read().facts, HexFacts{});
}

TEST(SharedPage, AFileFarLargerThanAnyPageIsNotRead) {
    const GameDir dir = GameDir::WithBundledWorld();
    dir.Write("huge.html", {});
    std::filesystem::resize_file(dir / "huge.html", std::uintmax_t{65} << 20);  // sparse: no room taken
    const auto run = RunBuiltProgram(dir, "vh-merge", "2950.000 huge.html");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vh-merge: huge.html: too large for a shared page or a game file\n");
}

}  // namespace
}  // namespace vh
