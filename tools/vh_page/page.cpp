#include "vh_page/page.h"

#include <algorithm>
#include <cctype>
#include <libdeflate.h>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>

#include "hex_texts/hex_texts.h"
#include "map_view/key_screens.h"
#include "map_view/map_drawing.h"
#include "records/ascii_case.h"
#include "records/game_history.h"
#include "records/record_file.h"
#include "records/record_layouts.h"
#include "surface/glyphs.h"
#include "surface/palette.h"
#include "surface/png_writer.h"
#include "share_data/share_data.h"
#include "vh_history/history_command.h"
#include "vh_compare/game_compare.h"
#include "world/nation_names.h"

namespace vh {

// The page's HTML with its script and style, from page.html at build time.
extern const std::string_view kPageTemplate;
// The movement model and the route as WebAssembly; empty in a build without
// the toolchain.
extern const std::span<const std::uint8_t> kPageModule;

namespace fs = std::filesystem;

namespace {

// BuildPage looks for these two texts in the template and replaces the first place where each is
// found. Changing one here means changing it in page.html as well.
constexpr std::string_view kDataMark = "/*VH_DATA*/";
constexpr std::string_view kMapMark = "VH_MAP_PNG";


// Raw DEFLATE, by default at the strongest level, as the page's
// DecompressionStream ("deflate-raw") takes it back: the module and the
// records shrink to a third.
std::vector<std::uint8_t> deflated(std::span<const std::uint8_t> bytes, int level = 12) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor, bytes.size()));
    out.resize(libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// The length of the UTF-8 sequence starting at `at`, or 0 when the bytes
// there are not one.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The range of the second byte, narrowed below for four lead bytes: after E0 and F0 a lower
    // one would be an overlong form, after ED a higher one a surrogate, and after F4 a higher one
    // a code above U+10FFFF. The leads C0 and C1 are refused outright because they could start
    // nothing but overlong forms.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its later bytes are read.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// A JSON string. The programs' own texts are UTF-8 and go as they are; any
// other byte (a name's byte above 126, as stored in a record) stands for the
// Latin-1 character of its code, the one Locate's search compares it with.
// "<" and ">" are escaped so that nothing in the data can close the script
// element it sits in.
std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 32 || c == 127 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 127) {
            out += ch;
        } else if (const std::size_t n = utf8Length(text, i); n != 0) {
            out.append(text.substr(i, n));
            // The loop adds one more, so this steps past the whole sequence. Without it the
            // continuation bytes would be looked at again and written a second time as Latin-1
            // characters.
            i += n - 1;
        } else {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + "\"";
}

// The callback appends one item to the string it is handed, and the commas are set here. Arrays
// nest by calling jsonArray again inside the callback; an empty list gives "[]".
template <typename T, typename Write>
void jsonArray(std::string& out, const T& items, Write write) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ',';
        first = false;
        write(out, item);
    }
    out += ']';
}

void jsonInt(std::string& out, int v) { out += std::to_string(v); }

// Strings shared between hexes are written once and referred to by number.
class StringTable {
public:
    // A new text gets the present length of texts_ as its number, which is the place where
    // push_back then puts it. A repeated text gets the number of its first use, and the list does
    // not grow.
    int Add(const std::string& text) {
        const auto [it, added] = index_.try_emplace(text, static_cast<int>(texts_.size()));
        if (added) texts_.push_back(text);
        return it->second;
    }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    std::unordered_map<std::string, int> index_;
    std::vector<std::string> texts_;
};

// The scenario of the nation names: the game's, as its file name gives it;
// 0 when the name is none of a game.
int scenarioOf(const std::string& gameFileName) {
    const auto game = GameId::FromFileName(gameFileName);
    return game ? game->GetScenario().code : 0;
}

// The facts of one hex: the lines of the information panel, then the fields
// the panel leaves out, worded as vh-compare words them.
std::vector<std::string> hexFacts(const PageSource& source, const MapRecord& m, const HexRecord& h, int column,
                                  int row) {
    const int scenario = scenarioOf(source.gameFileName);
    // The name is looked up for nations 1 to 25 of a known scenario; anything else hands
    // DescribeHexInfo an empty text.
    const std::string nation = h.Nation >= 1 && h.Nation <= 25 && scenario != 0
                                   ? std::string(NationNameOf(scenario, h.Nation))
                                   : std::string();
    const HexInfoTexts info = DescribeHexInfo(m, h, column, row, nation);
    std::vector<std::string> lines = {info.hex, info.terrain};
    lines.insert(lines.end(), info.values.begin(), info.values.end());
    std::vector<std::string> more;
    // Of the fields HexFieldTexts gives, those whose names end in "army" and the bridges are kept.
    // A renamed field would drop out of the page without an error.
    for (const auto& [field, text] : HexFieldTexts(h, scenario)) {
        if (field.ends_with("army") || field == "Bridges") more.push_back(field + ": " + text);
    }
    more.push_back("Major rivers: " + SidesText(m.MajorRivers));
    more.push_back("Minor rivers: " + SidesText(m.MinorRivers));
    more.push_back("Roads: " + SidesText(m.Roads));
    more.push_back("Crossings: " + SidesText(m.Crossings));
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// BuildPage puts this count in front of a hex's fact numbers. 2 covers the hex and terrain lines
// that hexFacts puts first, 10 the eight lines after them too, so the order of the lines there
// matters.
int panelLineCount(const HexRecord& h) {
    return h.Size + h.Defenses != 0 ? 10 : 2;
}

// One of the program's key screens as it shows it, cut to its panel: drawn on
// a black graphics screen with the program's glyphs and terrain tiles.
std::string keyScreenPng(MapKeyScreen key) {
    GlyphSets glyphs;
    FindRomGlyphs(glyphs);
    MakeInvertedGlyphs(glyphs);
    Surface screen;
    screen.EnterGraphicsScreen();
    screen.SetForegroundColour(Colour::LightCyan);
    DrawKeyScreen(screen, key, glyphs.InvertedGlyphTable, TerrainTilePatterns());
    const auto frame = screen.Pixels();
    const int w = screen.Width();
    if (w <= 0) return {};
    const int h = static_cast<int>(frame.size()) / w;
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (frame[static_cast<std::size_t>(y) * w + x] == 0) continue;
            x1 = std::min(x1, x);
            x2 = std::max(x2, x);
            y1 = std::min(y1, y);
            y2 = std::max(y2, y);
        }
    }
    if (x2 < 0) return {};
    std::vector<std::uint8_t> cut;
    for (int y = y1; y <= y2; ++y) {
        const auto* line = frame.data() + static_cast<std::size_t>(y) * w;
        cut.insert(cut.end(), line + x1, line + x2 + 1);
    }
    const auto png = EncodePng(x2 - x1 + 1, y2 - y1 + 1, cut);
    return png ? Base64(*png) : std::string();
}

// Left and right ends of the hex mask's rows that hold any of it, as offsets
// from the centre line, and the first of those rows below the top corner.
struct MaskSpans {
    int top = 0;
    std::vector<std::pair<int, int>> rows;
};
MaskSpans maskSpans() {
    Surface g(64, 64);
    g.PutImage(0, 0, HexMask(), PutMode::Or);
    MaskSpans out;
    for (int y = 0; y < 64; ++y) {
        int left = 64, right = -1;
        for (int x = 0; x < 64; ++x) {
            if (g.Pixels()[static_cast<std::size_t>(y) * 64 + x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (right < 0) continue;
        if (out.rows.empty()) out.top = y;
        out.rows.emplace_back(left - 21, right - 21);
    }
    return out;
}

std::string colourText(int index) {
    const Rgb c = kVgaPalette[static_cast<std::size_t>(index)];
    // Room for "#", six hex digits and the closing null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The age of the facts and the notes. Each hex's band comes from HexAge,
// and the bands' patterns as tiles of colour indices (-1 clear) from
// AgePatternAt, so that the page draws the age view as vh-atlas --age does
// without working out either itself.
constexpr int kAgeTilePeriod = 12;  // every band's pattern repeats within 12 x 12 pixels

// The signs of the page's notes drawn as vh-atlas --notes draws them, kept
// as the pixels they set: rectangles of colour indices, one hex digit per
// pixel row by row, each different rectangle once in "pictures" and "at"
// holding x, y, width and the picture of each in turn (a mark repeats on
// many hexes). A pixel set by a sign is one that comes out the same over a
// black and a white picture, whatever its colour.
void appendNoteSigns(std::string& data, std::span<const HexNote> notes) {
    const AtlasLayout layout;
    const int width = layout.Width(), height = layout.Height();
    Surface overBlack(width, height), overWhite(width, height);
    overBlack.FillBox(0, 0, width - 1, height - 1, Colour::Black);
    overWhite.FillBox(0, 0, width - 1, height - 1, Colour::White);
    DrawAtlasNoteSigns(overBlack, layout, notes, AtlasNotes::All);
    DrawAtlasNoteSigns(overWhite, layout, notes, AtlasNotes::All);
    struct Block {
        int x, y, width, lastRow;
        std::string indices;
    };
    std::vector<Block> blocks;
    std::map<std::pair<int, int>, std::size_t> open;  // (x, width) of the blocks that reach the row above
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (overBlack.At(x, y) != overWhite.At(x, y)) {
                ++x;
                continue;
            }
            const int left = x;
            std::string run;
            for (; x < width && overBlack.At(x, y) == overWhite.At(x, y); ++x) run += kDigits[overBlack.At(x, y) & 15];
            const auto key = std::make_pair(left, x - left);
            const auto it = open.find(key);
            if (it != open.end() && blocks[it->second].lastRow == y - 1) {
                blocks[it->second].indices += run;
                blocks[it->second].lastRow = y;
            } else {
                open[key] = blocks.size();
                blocks.push_back({left, y, x - left, y, std::move(run)});
            }
        }
    }
    StringTable pictures;
    std::vector<int> at;
    for (const Block& b : blocks) at.insert(at.end(), {b.x, b.y, b.width, pictures.Add(b.indices)});
    data += ",\"noteSigns\":{\"pictures\":";
    jsonArray(data, pictures.Texts(), [](std::string& out, const std::string& t) { out += jsonString(t); });
    data += ",\"at\":";
    jsonArray(data, at, jsonInt);
    data += '}';
}

void appendFacts(std::string& data, const PageSource& source) {
    const int turn = source.turn.value_or(0);
    data += ",\"ages\":{\"bands\":\"";
    for (const AgeBand band : HexAgeBands(source.stamps, turn)) data += static_cast<char>('0' + static_cast<int>(band));
    data += "\",\"names\":";
    jsonArray(data, kAgeBands, [](std::string& out, AgeBand b) { out += jsonString(AgeBandName(b)); });
    data += ",\"period\":" + std::to_string(kAgeTilePeriod) + ",\"tiles\":";
    jsonArray(data, kAgeBands, [](std::string& out, AgeBand b) {
        std::vector<int> tile;
        for (int y = 0; y < kAgeTilePeriod; ++y) {
            for (int x = 0; x < kAgeTilePeriod; ++x) {
                const auto colour = AgePatternAt(b, x, y);
                tile.push_back(colour ? Index(*colour) : -1);
            }
        }
        jsonArray(out, tile, jsonInt);
    });
    data += ",\"groups\":";
    jsonArray(data, kFactGroups, [](std::string& out, FactGroup g) { out += jsonString(FactGroupName(g)); });
    data += ",\"stamps\":";
    jsonArray(data, source.stamps, [](std::string& out, const FactStamp& st) {
        out += '[' + std::to_string(st.hex) + ',' + std::to_string(static_cast<int>(st.group)) + ',' +
               std::to_string(st.turn) + ',' + jsonString(st.source) + ']';
    });
    data += "},\"notes\":";
    jsonArray(data, source.notes, [](std::string& out, const HexNote& n) {
        out += '[' + std::to_string(n.hex) + ',' + jsonString(n.text) + ',' + jsonString(n.marks) + ',' +
               std::to_string(n.turn) + ',' + (n.shared ? "1" : "0") + ',' + jsonString(n.source) + ']';
    });
    appendNoteSigns(data, source.notes);
}

}  // namespace

std::optional<World> ReadPageWorld(const fs::path& gameFile, std::string& error) {
    return ReadAtlasWorld(gameFile, error, WorldFileMinimum{kBaseFileMinimum, kMapFileMinimum});
}

std::vector<PageVersion> ReadPageVersions(const fs::path& gameFile, const World& now) {
    std::vector<PageVersion> out;
    const fs::path dir = gameFile.has_parent_path() ? gameFile.parent_path() : fs::path(".");
    const std::string name = gameFile.filename().string();
    const GameHistory history(dir, name);
    const HistoryListing listing = history.List();
    if (listing.versions.empty()) return out;
    ComparedGame current;
    current.records = now.HexRecords();
    current.scenarioCode = scenarioOf(name);
    // The hex records of every whole version, read in turn.
    std::vector<std::vector<HexRecord>> kept(listing.versions.size());
    for (std::size_t i = 0; i < listing.versions.size(); ++i) {
        const KeptVersion& v = listing.versions[i];
        PageVersion page;
        page.number = v.number;
        page.turn = v.turn;
        page.title = std::to_string(v.number) + "  " + ListedTime(v.keptAt) + (v.label.empty() ? "" : "  " + v.label);
        std::string error;
        const auto bytes = v.Whole() ? history.Read(v.number, error) : std::nullopt;
        if (!bytes) {
            // The history names the version and the game; the page names the
            // version itself.
            const std::string named = "version " + std::to_string(v.number) + " of " + name + " is damaged: ";
            page.damage = !v.Whole() ? v.damage : error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
        } else {
            kept[i].resize(kHexCount);
            for (std::size_t k = 0; k < kept[i].size() && (k + 1) * kHexRecordSize <= bytes->size(); ++k) {
                kept[i][k] = DecodeHexRecord(
                    std::span<const std::uint8_t, kHexRecordSize>(bytes->data() + k * kHexRecordSize, kHexRecordSize));
            }
        }
        out.push_back(std::move(page));
    }
    // Newest first: each whole version against the next, and the lines of
    // the hexes that differ against the game now; the counts of the whole
    // listing kept up as the hexes' lines are replaced.
    const std::vector<HexRecord>* next = &current.records;
    std::vector<int> linesOf(kHexCount, 0);
    std::size_t lines = 0, hexes = 0;
    for (std::size_t i = out.size(); i-- > 0;) {
        if (!out[i].damage.empty()) continue;
        ComparedGame then;
        then.scenarioCode = current.scenarioCode;
        then.records = current.records;
        std::vector<int> differing;
        for (std::size_t k = 0; k < kHexCount; ++k) {
            if (kept[i][k] == (*next)[k]) continue;
            differing.push_back(static_cast<int>(k) + 1);
            then.records[k] = kept[i][k];
        }
        const auto changes = CompareGames(then, current);
        std::size_t at = 0;
        for (int record : differing) {
            PageVersion::HexLines step{record, {}, kept[i][static_cast<std::size_t>(record - 1)]};
            while (at < changes.size() && RecordNumber(changes[at].column, changes[at].row) == record) {
                step.lines.push_back(FormatChange(changes[at++]));
            }
            int& count = linesOf[static_cast<std::size_t>(record - 1)];
            lines += step.lines.size() - static_cast<std::size_t>(count);
            hexes += (step.lines.empty() ? 0 : 1) - (count == 0 ? 0 : 1);
            count = static_cast<int>(step.lines.size());
            out[i].steps.push_back(std::move(step));
        }
        out[i].summary = FormatSummary(lines, hexes);
        out[i].hexesDiffering = static_cast<int>(hexes);
        next = &kept[i];
    }
    return out;
}

std::vector<std::string> PageVersionChanges(const std::vector<PageVersion>& versions, std::size_t index,
                                            std::vector<int>* hexes) {
    std::map<int, const std::vector<std::string>*> byHex;
    for (std::size_t i = versions.size(); i-- > index;) {
        for (const auto& step : versions[i].steps) byHex[step.record] = &step.lines;
    }
    std::vector<std::string> out;
    for (const auto& [record, lines] : byHex) {
        if (lines->empty()) continue;
        if (hexes != nullptr) hexes->push_back(record);
        out.insert(out.end(), lines->begin(), lines->end());
    }
    return out;
}

std::string DamagedVersionText(const PageVersion& version) {
    return "version " + std::to_string(version.number) + " is damaged and left out: " + version.damage;
}

// The steps are shifted so that the most negative becomes 0. On the map of 44 columns and 39 rows,
// a hex to itself in row 1 gives dc = 43 and dr = 38, so (38 * 87 + 43) * 2 + 1 = 6699. The
// largest index is 13397, the last of the table's 13398 entries. Both hexes must lie within a
// map's width and height of each other.
int DistanceIndex(int column1, int row1, int column2, int row2) {
    const int dc = column2 - column1 + (kMapColumns - 1);
    const int dr = row2 - row1 + (kMapRows - 1);
    return (dr * kDistanceColumnSpan + dc) * 2 + (row1 % 2 != 0 ? 1 : 0);
}

std::vector<std::uint8_t> DistanceTable() {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(kDistanceColumnSpan) * kDistanceRowSpan * 2, 0);
    // The distance depends only on the steps between the hexes and whether
    // the first row is odd; each entry is worked out on a pair of hexes of
    // the map where there is one.
    for (int r1 = 1; r1 <= 2; ++r1) {
        for (int dr = -(kMapRows - 1); dr <= kMapRows - 1; ++dr) {
            int from = r1;
            while (from + dr < 1) from += 2;
            for (int dc = -(kMapColumns - 1); dc <= kMapColumns - 1; ++dc) {
                const int c1 = dc < 0 ? kMapColumns : 1;
                const int d = HexDistance({c1, from}, {c1 + dc, from + dr});
                table[static_cast<std::size_t>(DistanceIndex(c1, from, c1 + dc, from + dr))] =
                    static_cast<std::uint8_t>(d);
            }
        }
    }
    return table;
}

std::vector<std::pair<std::string, std::vector<int>>> SearchIndex(const std::vector<HexRecord>& hexes) {
    std::vector<int> named;
    for (std::size_t i = 0; i < hexes.size(); ++i) {
        if (static_cast<unsigned char>(hexes[i].Name[0]) > 32) named.push_back(static_cast<int>(i) + 1);
    }
    // Every beginning of every name, folded as Locate folds the text it is
    // given; those are all the texts that find anything.
    std::map<std::string, std::vector<int>> index;
    for (int k : named) {
        const auto& name = hexes[static_cast<std::size_t>(k - 1)].Name;
        std::string prefix;
        for (std::size_t n = 0; n < kNameSize; ++n) {
            const char c = name[n];
            prefix += LowerAscii(c);
            index.try_emplace(prefix);
        }
    }
    for (auto& [text, records] : index) {
        for (int k : named) {
            if (NameBeginsWith(hexes[static_cast<std::size_t>(k - 1)].Name, text)) records.push_back(k);
        }
    }
    return {index.begin(), index.end()};
}

std::vector<int> TerrainColourIndices() {
    std::array<bool, 16> used{};
    for (int terrain = kOpenSea; terrain <= kForest + 1; ++terrain) {
        // One past the last terrain stands for the shore's tile: plains on a coast.
        Surface g(64, 64);
        g.EnterGraphicsScreen();
        g.SetForegroundColour(Colour::LightCyan);  // the outlines' colour, as start-up leaves it
        FillHexTerrain(g, terrain > kForest ? kPlains : terrain, terrain > kForest ? 1 : 0, 0, 21, 0);
        for (int y = 0; y < HexMask().Rows(); ++y) {
            for (int x = 0; x < HexMask().Width(); ++x) {
                if (HexMask().At(x, y) != 0) used[g.Pixels()[static_cast<std::size_t>(y) * 64 + x] & 15] = true;
            }
        }
    }
    std::vector<int> out;
    for (int i = 0; i < 16; ++i) {
        if (used[static_cast<std::size_t>(i)]) out.push_back(i);
    }
    return out;
}

const std::vector<PagePalette>& PagePalettes() {
    static const std::vector<PagePalette> palettes = [] {
        std::vector<PagePalette> out;
        std::array<Rgb, 16> own{};
        std::copy(kVgaPalette.begin(), kVgaPalette.end(), own.begin());
        out.push_back({"the program's own", own});
        std::array<Rgb, 16> apart = own;
        // Each pair of the terrain colours is at least 13 apart (CIEDE2000)
        // for protanopes, deuteranopes, tritanopes and full colour vision
        // alike, and each stays near the program's own.
        for (const auto& [index, colour] : std::initializer_list<std::pair<int, Rgb>>{
                 {2, {0x09, 0xab, 0x03}},
                 {4, {0x88, 0x03, 0x00}},
                 {6, {0xa0, 0x51, 0x02}},
                 {12, {0xeb, 0x6e, 0x7a}},
                 {14, {0xda, 0xff, 0xc0}},
             }) {
            apart[static_cast<std::size_t>(index)] = colour;
        }
        out.push_back({"distinguishable without full colour vision", apart});
        return out;
    }();
    return palettes;
}

std::string GameHeading(const std::string& gameFileName) {
    const auto game = GameId::FromFileName(gameFileName);
    if (!game) return gameFileName;
    const std::string_view scenario = game->GetScenario().menuText;
    const auto circa = scenario.find("circa");
    const std::string when(circa == std::string_view::npos ? scenario : scenario.substr(circa));
    return (game->IsBaseSetup() ? std::string("The set-up") : "Game " + std::to_string(game->Number())) + ", " + when;
}

std::string BuildPage(const PageSource& source) {
    const World& world = *source.world;
    const std::vector<MapRecord> mapRecords = world.MapRecords();
    const std::vector<HexRecord> hexRecords = world.HexRecords();
    Surface picture;
    const AtlasLayout layout;
    DrawAtlas(picture, layout, world, source.icons);
    const auto png = EncodePng(picture.Width(), picture.Height(), picture.Pixels());

    std::string data = "{";
    data += "\"width\":" + std::to_string(layout.Width()) + ",\"height\":" + std::to_string(layout.Height());
    data += ",\"columns\":" + std::to_string(kMapColumns) + ",\"rows\":" + std::to_string(kMapRows);
    data +=
        ",\"game\":" + jsonString(source.gameFileName) + ",\"heading\":" + jsonString(GameHeading(source.gameFileName));
    data += ",\"turn\":" + (source.turn ? std::to_string(*source.turn) : std::string("null"));
    data +=
        ",\"fileTime\":" + (source.gameFileTime ? jsonString(ListedTime(*source.gameFileTime)) : std::string("null"));
    data += ",\"made\":" + (source.madeAt ? jsonString(ListedTime(*source.madeAt)) : std::string("null"));

    std::vector<int> xs, ys;
    for (int k = 1; k <= kHexCount; ++k) {
        xs.push_back(layout.HexX(RecordColumn(k), RecordRow(k)));
        ys.push_back(layout.HexY(RecordRow(k)));
    }
    data += ",\"hexX\":";
    jsonArray(data, xs, jsonInt);
    data += ",\"hexY\":";
    jsonArray(data, ys, jsonInt);
    const MaskSpans mask = maskSpans();
    data += ",\"maskTop\":" + std::to_string(mask.top) + ",\"mask\":";
    jsonArray(data, mask.rows, [](std::string& out, const std::pair<int, int>& span) {
        out += '[' + std::to_string(span.first) + ',' + std::to_string(span.second) + ']';
    });

    StringTable strings;
    std::vector<std::vector<int>> facts;
    for (int k = 1; k <= kHexCount; ++k) {
        const int column = RecordColumn(k);
        const int row = RecordRow(k);
        const MapRecord& m = mapRecords[static_cast<std::size_t>(k - 1)];
        const HexRecord& h = hexRecords[static_cast<std::size_t>(k - 1)];
        std::vector<int> line = {panelLineCount(h)};
        for (const std::string& text : hexFacts(source, m, h, column, row)) line.push_back(strings.Add(text));
        facts.push_back(std::move(line));
    }
    data += ",\"facts\":";
    jsonArray(data, facts, [](std::string& out, const std::vector<int>& line) { jsonArray(out, line, jsonInt); });
    data += ",\"strings\":";
    jsonArray(data, strings.Texts(), [](std::string& out, const std::string& t) { out += jsonString(t); });

    data += ",\"names\":{";
    bool first = true;
    for (std::size_t i = 0; i < hexRecords.size(); ++i) {
        if (static_cast<unsigned char>(hexRecords[i].Name[0]) <= 32) continue;
        data += (first ? "\"" : ",\"") + std::to_string(i + 1) + "\":" + jsonString(NameText(hexRecords[i].Name));
        first = false;
    }
    // The population centres with their nation and alliance, and the armies
    // of each alliance, for the lists of the page.
    const int scenario = scenarioOf(source.gameFileName);
    StringTable groups;
    std::vector<std::vector<int>> centres, armies;
    for (std::size_t i = 0; i < hexRecords.size(); ++i) {
        const HexRecord& h = hexRecords[i];
        const bool named = static_cast<unsigned char>(h.Name[0]) > 32;
        const bool centre = named && h.Size + h.Defenses != 0;
        std::vector<int> army = {static_cast<int>(i) + 1};
        std::string nation, alliance;
        for (const auto& [field, text] : HexFieldTexts(h, scenario)) {
            if (field == "Nation") nation = text;
            if (field == "Alliance") alliance = text;
            if (field.ends_with(" army") && text == "Yes") {
                army.push_back(groups.Add(field.substr(0, field.size() - 5)));
            }
        }
        if (centre) centres.push_back({static_cast<int>(i) + 1, groups.Add(nation), groups.Add(alliance)});
        if (army.size() > 1) armies.push_back(std::move(army));
    }
    data += "},\"groups\":";
    jsonArray(data, groups.Texts(), [](std::string& out, const std::string& t) { out += jsonString(t); });
    data += ",\"centres\":";
    jsonArray(data, centres, [](std::string& out, const std::vector<int>& c) { jsonArray(out, c, jsonInt); });
    data += ",\"armies\":";
    jsonArray(data, armies, [](std::string& out, const std::vector<int>& a) { jsonArray(out, a, jsonInt); });
    data += ",\"search\":";
    jsonArray(data, SearchIndex(hexRecords), [](std::string& out, const auto& entry) {
        out += '[' + jsonString(entry.first) + ',';
        jsonArray(out, entry.second, jsonInt);
        out += ']';
    });

    const auto table = DistanceTable();
    std::string distances;
    for (std::uint8_t d : table) distances += static_cast<char>('0' + d);
    data += ",\"distance\":" + jsonString(distances);
    data += ",\"distanceSpan\":[" + std::to_string(kDistanceColumnSpan) + "," + std::to_string(kDistanceRowSpan) + "]";
    data += ",\"words\":{\"distance\":" + jsonString(kDistanceLabel) + ",\"origin\":" + jsonString(kOriginHexLabel) +
            ",\"target\":" + jsonString(kTargetHexLabel) + "}";
    data += ",\"markColour\":" + jsonString(colourText(Index(kMarkColour)));
    data += ",\"palettes\":";
    jsonArray(data, PagePalettes(), [](std::string& out, const PagePalette& p) {
        out += "{\"name\":" + jsonString(p.name) + ",\"colours\":";
        jsonArray(out, p.colours, [](std::string& o, const Rgb& c) {
            char text[8];
            std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
            o += jsonString(text);
        });
        out += '}';
    });

    if (source.reach != nullptr) {
        // The map with every reached hex inverted as the map window inverts
        // it, colour c to 15 - c, which no blending of the picture's colours
        // gives.
        ShadeReach(picture, layout, *source.reach);
        const auto shaded = EncodePng(picture.Width(), picture.Height(), picture.Pixels());
        data += ",\"reach\":{\"title\":" + jsonString(DescribeReach(*source.reach)) + ",\"start\":" +
                std::to_string(source.reach->startHex) + ",\"picture\":\"" + (shaded ? Base64(*shaded) : "") +
                "\",\"left\":";
        jsonArray(data, source.reach->pointsLeft, jsonInt);
        data += "}";
    } else {
        data += ",\"reach\":null";
    }

    // The movement module with the records it runs on, as the files hold them,
    // each deflated.
    if (kPageModule.empty()) {
        data += ",\"movement\":null";
    } else {
        std::vector<std::uint8_t> mapBytes, hexBytes;
        for (const MapRecord& m : mapRecords) {
            const auto b = EncodeMapRecord(m);
            mapBytes.insert(mapBytes.end(), b.begin(), b.end());
        }
        for (const HexRecord& h : hexRecords) {
            const auto b = EncodeHexRecord(h);
            hexBytes.insert(hexBytes.end(), b.begin(), b.end());
        }
        data += ",\"movement\":{\"module\":\"" + Base64(deflated(kPageModule)) + "\",\"map\":\"" +
                Base64(deflated(mapBytes)) + "\",\"hexes\":\"" + Base64(deflated(hexBytes)) +
                "\",\"icons\":" + std::to_string(source.showIcons) + "}";
    }

    // Each version's hexes and lines go by number into a table of their own.
    StringTable changeLines;
    data += ",\"versions\":";
    jsonArray(data, source.versions, [&changeLines](std::string& out, const PageVersion& v) {
        out += "{\"number\":" + std::to_string(v.number) + ",\"title\":" + jsonString(v.title);
        if (v.turn > 0) out += ",\"turn\":" + std::to_string(v.turn);
        if (!v.damage.empty()) {
            out += ",\"damage\":" + jsonString(DamagedVersionText(v)) + '}';
            return;
        }
        out += ",\"summary\":" + jsonString(v.summary) + ",\"steps\":";
        jsonArray(out, v.steps, [&changeLines](std::string& o, const PageVersion::HexLines& step) {
            std::vector<int> entry = {step.record};
            for (const std::string& line : step.lines) entry.push_back(changeLines.Add(line));
            jsonArray(o, entry, jsonInt);
        });
        out += '}';
    });
    data += ",\"changeLines\":";
    jsonArray(data, changeLines.Texts(), [](std::string& out, const std::string& t) { out += jsonString(t); });

    // For the replay, which the module draws: the records of each version's
    // steps, in the order of the versions and their steps, deflated as one.
    // They grow with the history, so at level 9: nearly as small as at 12
    // and twenty times faster (1 ms for 500 versions of three hexes).
    std::vector<std::uint8_t> stepBytes;
    bool anyWhole = false;
    for (const PageVersion& v : source.versions) {
        anyWhole = anyWhole || v.damage.empty();
        for (const PageVersion::HexLines& step : v.steps) {
            const auto b = EncodeHexRecord(step.hex);
            stepBytes.insert(stepBytes.end(), b.begin(), b.end());
        }
    }
    if (kPageModule.empty() || !anyWhole) {
        data += ",\"replay\":null";
    } else {
        data += ",\"replay\":{\"icons\":" + std::string(source.icons == AtlasIcons::Shown ? "1" : "0") +
                ",\"hexes\":\"" + Base64(deflated(stepBytes, 9)) + "\"}";
    }

    appendFacts(data, source);
    data += ",\"legend\":[";
    first = true;
    for (auto key : {MapKeyScreen::Terrain, MapKeyScreen::PopCentres, MapKeyScreen::Icons}) {
        data += (first ? "" : ",") + jsonString(keyScreenPng(key));
        first = false;
    }
    data += "]}";

    std::string html(kPageTemplate);
    const auto map = html.find(kMapMark);
    if (map != std::string::npos) html.replace(map, kMapMark.size(), png ? Base64(*png) : std::string());
    const auto at = html.find(kDataMark);
    if (at != std::string::npos) html.replace(at, kDataMark.size(), data);
    return html;
}

bool HasHtmlSuffix(const fs::path& path) {
    return EqualIgnoringAsciiCase(path.extension().string(), ".html") && path.stem() != "";
}

bool WritePage(const fs::path& path, const std::string& html, std::string& error) {
    // OutputDirectory gives the reason for its own failure in `error`; the failed write below has
    // to set one itself.
    const auto dir = OutputDirectory(path, error);
    if (!dir) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(html.data());
    if (!WriteFileAtomically(*dir, path.filename().string(), std::span<const std::uint8_t>(bytes, html.size()))) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace vh
