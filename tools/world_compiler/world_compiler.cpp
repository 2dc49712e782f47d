#include "tools/world_compiler/world_compiler.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "records/ascii_case.h"
#include "records/file_names.h"
#include "records/world.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"

namespace vh::world {

std::string Diagnostic::Text() const { return file + ":" + std::to_string(line) + ": " + message; }

namespace {

// Terrain characters of terrain.txt, by terrain code.
constexpr std::array<char, 8> kTerrainChars = {'~', ',', '.', 'h', '^', 's', 'd', 'f'};

constexpr std::array<std::string_view, 6> kSizeWords = {"none", "camp", "village", "town", "major-town", "city"};
constexpr std::array<std::string_view, 6> kDefenseWords = {"none", "tower", "fort", "castle", "keep", "citadel"};
constexpr std::array<std::string_view, 3> kDocksWords = {"none", "harbor", "port"};
constexpr std::array<std::string_view, 4> kAllianceWords = {"unknown", "free", "dark", "neutral"};

// A hexside as "hex + direction".
struct Side {
    Hex hex;
    Direction direction = Direction::NE;
};

// Keeps its own line because a chain can run over several indented lines, and a problem should
// point at the line that holds the word.
struct Token {
    std::string text;
    int line = 0;
};

// One directive of a source file: its keyword and either its words (chains,
// lists) or its "|"-separated fields (tables).
struct Directive {
    std::string keyword;
    int line = 0;
    std::vector<Token> words;
    // Holds at least one entry for a table directive, even when nothing follows the keyword, so
    // readers may look at the count first and then index.
    std::vector<std::string> fields;
    bool table = false;
};

// The casts matter: isspace is undefined for negative char values, which bytes above 127 can be.
// Text made of blanks gives an empty string.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Empty lines are kept, so index + 1 is the line number for messages. Dropping '\r' makes files
// with Windows line ends read like the others, and a last line without a newline still counts.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (char ch : text) {
        if (ch == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (ch != '\r') {
            current += ch;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

std::string hexText(Hex h) { return HexNumberText(h.column, h.row); }
std::string sideText(const Side& s) { return hexText(s.hex) + ":" + std::string(DirectionName(s.direction)); }

// Appends to the caller's list under one file name. It holds a reference, so the list must outlive
// it; the read functions compare the list's size before and after to tell whether they reported
// anything.
class Reporter {
public:
    Reporter(std::vector<Diagnostic>& out, std::string file) : out_(out), file_(std::move(file)) {}
    void operator()(int line, std::string message) { out_.push_back({file_, line, std::move(message)}); }
    const std::string& file() const { return file_; }

private:
    std::vector<Diagnostic>& out_;
    std::string file_;
};

// Splits a source into directives. Text from "#" to the end of a line is a
// comment; a line that starts with blanks continues the words of the
// directive above it. Table directives ("nation", "centre") keep their
// fields between "|".
std::vector<Directive> readDirectives(const SourceText& source, Reporter& report,
                                      const std::set<std::string>& tableKeywords) {
    std::vector<Directive> directives;
    const auto lines = splitLines(source.text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        std::string line = lines[i];
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (trim(line).empty()) continue;
        const bool continuation = std::isspace(static_cast<unsigned char>(line[0])) != 0;
        std::istringstream words(line);
        std::string word;
        if (continuation) {
            if (directives.empty() || directives.back().table) {
                report(lineNo, "indented line continues no list");
                continue;
            }
            while (words >> word) directives.back().words.push_back({word, lineNo});
            continue;
        }
        Directive d;
        d.line = lineNo;
        words >> d.keyword;
        d.keyword = LowerAscii(d.keyword);
        if (tableKeywords.count(d.keyword) != 0) {
            d.table = true;
            const std::string rest = line.substr(d.keyword.size());
            std::size_t start = 0;
            while (true) {
                const auto bar = rest.find('|', start);
                d.fields.push_back(
                    trim(rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        } else {
            while (words >> word) d.words.push_back({word, lineNo});
        }
        directives.push_back(std::move(d));
    }
    return directives;
}

// "1203" becomes column 12, row 3. Whether such a hex exists is left to the caller.
std::optional<Hex> parseHexNumber(std::string_view text) {
    // With exactly four digits, std::stoi below can neither throw nor overflow.
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int number = std::stoi(std::string(text));
    return Hex{number / 100, number % 100};
}

std::optional<Side> parseSide(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto hex = parseHexNumber(text.substr(0, colon));
    if (!hex) return std::nullopt;
    const std::string dir = LowerAscii(text.substr(colon + 1));
    for (const Direction d : kDirections)
        if (dir == LowerAscii(DirectionName(d))) return Side{*hex, d};
    return std::nullopt;
}

// The two corners of a side in a doubled grid: hex centres at
// (2 * column + 1 on even rows, 3 * row); corner k of a hex is the one
// between sides k - 1 and k, corner 0 the top.
std::array<std::pair<int, int>, 2> sideCorners(const Side& s) {
    static constexpr std::array<std::pair<int, int>, 6> kCorner = {
        {{0, -2}, {1, -1}, {1, 1}, {0, 2}, {-1, 1}, {-1, -1}}};
    const int x = 2 * s.hex.column + (s.hex.row % 2 == 0 ? 1 : 0);
    const int y = 3 * s.hex.row;
    const auto a = kCorner[DirectionIndex(s.direction)];
    const auto b = kCorner[(DirectionIndex(s.direction) + 1) % 6];
    return {{{x + a.first, y + a.second}, {x + b.first, y + b.second}}};
}

// The same side seen from the hex with the lower record number, so that a
// side named from either hex compares equal.
std::pair<int, Direction> sideKey(const Side& s) {
    const auto other = NeighbourHex(s.direction, s.hex);
    const int own = RecordNumber(s.hex.column, s.hex.row);
    if (other && RecordNumber(other->column, other->row) < own)
        return {RecordNumber(other->column, other->row), OppositeDirection(s.direction)};
    return {own, s.direction};
}

// True when the sides share a corner, whichever hex each is named from. A side also touches
// itself, so readRiver tests for a repeated side first.
bool sidesTouch(const Side& a, const Side& b) {
    const auto ca = sideCorners(a);
    const auto cb = sideCorners(b);
    for (const auto& p : ca)
        for (const auto& q : cb)
            if (p == q) return true;
    return false;
}

struct Terrain {
    std::array<int, kHexCount + 1> code{};  // by record number
    int at(Hex h) const { return code[RecordNumber(h.column, h.row)]; }
    bool water(Hex h) const { return IsWaterTerrain(at(h)); }
    bool hasWaterNeighbour(Hex h) const {
        for (const Direction d : kDirections)
            if (auto n = NeighbourHex(d, h); n && water(*n)) return true;
        return false;
    }
};

// Side masks by record number.
using SideMasks = std::array<std::int16_t, kHexCount + 1>;

void setSide(SideMasks& masks, const Side& s) {
    masks[RecordNumber(s.hex.column, s.hex.row)] |= static_cast<std::int16_t>(SideBit(s.direction));
    const auto other = NeighbourHex(s.direction, s.hex);
    masks[RecordNumber(other->column, other->row)] |= static_cast<std::int16_t>(SideBit(OppositeDirection(s.direction)));
}

bool hasSide(const SideMasks& masks, const Side& s) {
    return (masks[RecordNumber(s.hex.column, s.hex.row)] & SideBit(s.direction)) != 0;
}

// Fills the codes by record number and returns false if anything was reported. CompileWorld then
// stops, since the later stages ask this table where the water is.
bool readTerrain(const SourceText& source, Terrain& terrain, std::vector<Diagnostic>& out) {
    Reporter report(out, source.name);
    const auto before = out.size();
    const auto lines = splitLines(source.text);
    int row = 0;
    int lastLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        std::string line = lines[i];
        // A "#" in the first column makes the whole line a comment. Such lines and empty ones do
        // not count as map rows.
        if (line.empty() || line[0] == '#') continue;
        // A row may carry a comment after a blank: "~~~...~  # row 12".
        if (const auto hash = line.find(" #"); hash != std::string::npos) {
            line.erase(hash);
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        lastLine = lineNo;
        // Counted before the length is checked, so a row of the wrong length still takes its place
        // and the rows after it keep their numbers.
        ++row;
        if (row > kMapRows) {
            report(lineNo, "more than " + std::to_string(kMapRows) + " terrain rows");
            break;
        }
        if (static_cast<int>(line.size()) != kMapColumns) {
            report(lineNo, "terrain row " + std::to_string(row) + " has " + std::to_string(line.size()) +
                               " characters, expected " + std::to_string(kMapColumns));
            continue;
        }
        for (int c = 1; c <= kMapColumns; ++c) {
            const char ch = line[c - 1];
            const auto it = std::find(kTerrainChars.begin(), kTerrainChars.end(), ch);
            if (it == kTerrainChars.end()) {
                report(lineNo, std::string("unknown terrain character '") + ch + "' in column " + std::to_string(c));
                // The code stays 0 for this hex, but the report keeps the table from being used.
                // Going on shows further bad characters in the same pass.
                continue;
            }
            // The position in kTerrainChars is the terrain code: 'h' gives 3.
            terrain.code[RecordNumber(c, row)] = static_cast<int>(it - kTerrainChars.begin());
        }
    }
    if (row < kMapRows)
        report(lastLine, "only " + std::to_string(row) + " terrain rows, expected " + std::to_string(kMapRows));
    return out.size() == before;
}

// Masks filled through setSide, so a side shows in both of its hexes. No side is both a major and
// a minor river, and crossings lie on sides with a river.
struct Features {
    SideMasks major{}, minor{}, crossings{}, roads{};
};

// A hex word of a chain or list, checked against the map.
std::optional<Hex> hexWord(const Token& t, const std::string& what, Reporter& report) {
    const auto h = parseHexNumber(t.text);
    if (!h) {
        report(t.line, what + " \"" + t.text + "\" is not a four-digit hex number");
        return std::nullopt;
    }
    if (!h->IsOnMap()) {
        report(t.line, what + " " + t.text + " leaves the map");
        return std::nullopt;
    }
    return h;
}

// A side word, checked against the map and the water: no side feature lies
// between two water hexes.
std::optional<Side> sideWord(const Token& t, const std::string& what, const Terrain& terrain, Reporter& report) {
    const auto s = parseSide(t.text);
    if (!s) {
        report(t.line, what + " \"" + t.text + "\" is not a side (hex:direction, e.g. 1203:NE)");
        return std::nullopt;
    }
    const auto other = s->hex.IsOnMap() ? NeighbourHex(s->direction, s->hex) : std::nullopt;
    if (!other) {
        report(t.line, what + " " + sideText(*s) + " leaves the map");
        return std::nullopt;
    }
    if (terrain.water(s->hex) && terrain.water(*other)) {
        report(t.line, what + " " + sideText(*s) + " lies between two water hexes");
        return std::nullopt;
    }
    return s;
}

void readRoad(const Directive& d, const Terrain& terrain, Features& f, Reporter& report) {
    if (d.words.size() < 2) {
        report(d.line, "a road needs at least two hexes");
        return;
    }
    std::optional<Hex> previous;
    for (const auto& t : d.words) {
        const auto h = hexWord(t, "road hex", report);
        if (!h) return;
        if (terrain.water(*h)) {
            report(t.line, "road runs into water at " + hexText(*h));
            return;
        }
        if (previous) {
            std::optional<Direction> dir;
            for (const Direction k : kDirections)
                if (NeighbourHex(k, *previous) == h) dir = k;
            if (!dir) {
                report(t.line,
                       "road step from " + hexText(*previous) + " to " + hexText(*h) + " is not to an adjacent hex");
                return;
            }
            setSide(f.roads, Side{*previous, *dir});
        }
        previous = h;
    }
}

// Follows a chain of sides in which each one must share a corner with the one before. Like
// readRoad it stops at the first problem, since the rest of the chain depends on it.
void readRiver(const Directive& d, const Terrain& terrain, Features& f, Reporter& report) {
    const bool major = d.keyword == "major";
    const std::string what = major ? "major river side" : "minor river side";
    if (d.words.empty()) {
        report(d.line, "a river needs at least one side");
        return;
    }
    std::optional<Side> previous;
    for (const auto& t : d.words) {
        const auto s = sideWord(t, what, terrain, report);
        if (!s) return;
        if (previous) {
            // Compared by key, so the same side named from the other hex is caught too. This must
            // precede sidesTouch, which a repeated side would pass.
            if (sideKey(*previous) == sideKey(*s)) {
                report(t.line, what + " " + sideText(*s) + " repeats the side before it");
                return;
            }
            if (!sidesTouch(*previous, *s)) {
                report(t.line, what + " " + sideText(*s) + " does not join the side before it, " + sideText(*previous) +
                                   ": the step is not to an adjacent side");
                return;
            }
        }
        // A side may carry one kind of river. Two rivers of the same kind may share a side, which
        // just sets the same bits again.
        if (hasSide(major ? f.minor : f.major, *s)) {
            report(t.line, "side " + sideText(*s) + " is already a " + (major ? "minor" : "major") + " river");
            return;
        }
        setSide(major ? f.major : f.minor, *s);
        previous = s;
    }
}

bool hasRiver(const Features& f, const Side& s) { return hasSide(f.major, s) || hasSide(f.minor, s); }

// Crossings and bridges: sides of a river.
void readRiverPassages(const Directive& d, const std::string& what, const Terrain& terrain, const Features& f,
                       SideMasks& into, Reporter& report) {
    if (d.words.empty()) report(d.line, "a " + what + " line needs at least one side");
    for (const auto& t : d.words) {
        const auto s = sideWord(t, what, terrain, report);
        // These sides are independent of each other, unlike a chain, so a bad one is passed over
        // and the rest are still checked.
        if (!s) continue;
        // Needs the rivers to be in the masks already: readFeatures reads them in its first pass,
        // and the scenarios come after the features.
        if (!hasRiver(f, *s)) {
            report(t.line, what + " " + sideText(*s) + " is on a side without a river");
            continue;
        }
        // For crossings this mask belongs to the same Features that f refers to. That does no
        // harm, as f is consulted here for its river masks only.
        setSide(into, *s);
    }
}

bool readFeatures(const SourceText& source, const Terrain& terrain, Features& f, std::vector<Diagnostic>& out) {
    Reporter report(out, source.name);
    const auto before = out.size();
    const auto directives = readDirectives(source, report, {});
    // Rivers first, so that a crossing may come before the river it crosses.
    for (const auto& d : directives) {
        if (d.keyword == "major" || d.keyword == "minor") readRiver(d, terrain, f, report);
    }
    // Unknown keywords are reported in this second pass alone, so they appear once.
    for (const auto& d : directives) {
        if (d.keyword == "road") {
            readRoad(d, terrain, f, report);
        } else if (d.keyword == "crossing") {
            readRiverPassages(d, "crossing", terrain, f, f.crossings, report);
        } else if (d.keyword != "major" && d.keyword != "minor") {
            report(d.line, "unknown directive \"" + d.keyword + "\" (expected road, major, minor or crossing)");
        }
    }
    return out.size() == before;
}

struct Scenario {
    std::array<std::string, kNationCount> nations;
    std::array<HexRecord, kHexCount + 1> hexes{};
    // Kept apart from the hex records because setSide works on masks; CompileWorld copies them
    // into the Bridges field.
    SideMasks bridges{};
};

template <std::size_t N>
std::optional<int> wordCode(const std::array<std::string_view, N>& words, const std::string& text) {
    const std::string w = LowerAscii(text);
    for (std::size_t i = 0; i < N; ++i)
        if (w == words[i]) return static_cast<int>(i);
    return std::nullopt;
}

// Joins the choices for a message: the docks list becomes "none, harbor or port".
template <std::size_t N>
std::string wordList(const std::array<std::string_view, N>& words) {
    std::string s;
    for (std::size_t i = 0; i < N; ++i) s += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i]);
    return s;
}

// A name as the hex record keeps it: printable, at most 20 characters.
// Nation names have less room: the hex editor's nation field and its
// "Nations" menu hold 17 characters.
constexpr std::size_t kNationNameWidth = 17;

// Reports the first fault it finds and no more. Accepted names hold characters 32 to 126, which is
// why NationNamesSource has just the quote and the backslash to escape.
bool checkName(const std::string& name, const std::string& what, int line, Reporter& report,
               std::size_t maxLength = kNameSize) {
    if (name.empty()) {
        report(line, what + " is empty");
        return false;
    }
    if (name.size() > maxLength) {
        report(line, what + " \"" + name + "\" is longer than " + std::to_string(maxLength) + " characters");
        return false;
    }
    for (unsigned char ch : name) {
        if (ch < 32 || ch > 126) {
            report(line, what + " \"" + name + "\" holds a character outside plain ASCII");
            return false;
        }
    }
    return true;
}

// `lines` holds the line where each nation was named, 0 for not yet; readScenario uses the zeros
// left at the end to find nations without a name.
void readNation(const Directive& d, Scenario& sc, std::array<int, kNationCount>& lines, Reporter& report) {
    if (d.fields.size() != 2) {
        report(d.line, "a nation line reads: nation <number> | <name>");
        return;
    }
    int n = 0;
    try {
        n = std::stoi(d.fields[0]);
    } catch (...) {
        n = 0;
    }
    // std::stoi would read "07", "+7" and "7x" as 7. Turning the number back into text and
    // comparing accepts the plain form only. Text that is no number at all was set to 0 above and
    // fails the range.
    if (n < 1 || n > kNationCount || std::to_string(n) != d.fields[0]) {
        report(d.line, "nation \"" + d.fields[0] + "\" is outside 1-25");
        return;
    }
    if (lines[n - 1] != 0) {
        report(d.line, "nation " + std::to_string(n) + " is already named on line " + std::to_string(lines[n - 1]));
        return;
    }
    if (!checkName(d.fields[1], "nation name", d.line, report, kNationNameWidth)) return;
    lines[n - 1] = d.line;
    sc.nations[n - 1] = d.fields[1];
}

// Remembers where accepted centres were defined, so that a duplicate can be refused with the line
// of the first one. A centre with faults is not entered.
struct CentreBook {
    std::map<std::string, int> nameLines;  // lower-case name -> line
    std::map<int, int> capitalLines;       // nation -> line
    std::map<int, int> hexLines;           // record number -> line
};

void readCentre(const Directive& d, const Terrain& terrain, const Features& f, Scenario& sc, CentreBook& book,
                Reporter& report) {
    if (d.fields.size() != 9) {
        report(d.line,
               "a centre line has 9 fields: hex | name | nation | alliance | size | capital | defenses | docks | "
               "hidden; found " +
                   std::to_string(d.fields.size()));
        return;
    }
    const auto& fl = d.fields;
    const auto hex = parseHexNumber(fl[0]);
    if (!hex) {
        report(d.line, "centre hex \"" + fl[0] + "\" is not a four-digit hex number");
        return;
    }
    if (!hex->IsOnMap()) {
        report(d.line, "centre hex " + fl[0] + " is not on the map");
        return;
    }
    const int rec = RecordNumber(hex->column, hex->row);
    bool ok = true;
    if (terrain.water(*hex)) {
        report(d.line, "population centre " + fl[0] + " lies on water");
        ok = false;
    }
    if (auto it = book.hexLines.find(rec); it != book.hexLines.end()) {
        report(d.line, "hex " + fl[0] + " already has a centre on line " + std::to_string(it->second));
        ok = false;
    }
    const std::string& name = fl[1];
    if (!checkName(name, "centre name", d.line, report)) {
        ok = false;
    } else if (auto it = book.nameLines.find(LowerAscii(name)); it != book.nameLines.end()) {
        report(d.line, "name \"" + name + "\" is already used on line " + std::to_string(it->second));
        ok = false;
    }
    int nation = 0;
    try {
        nation = std::stoi(fl[2]);
    } catch (...) {
        nation = -1;
    }
    if (nation < 1 || nation > kNationCount || std::to_string(nation) != fl[2]) {
        report(d.line, "nation \"" + fl[2] + "\" is outside 1-25");
        ok = false;
        nation = 0;
    }
    const auto alliance = wordCode(kAllianceWords, fl[3]);
    if (!alliance || *alliance == kUnknown) {
        report(d.line, "alliance \"" + fl[3] + "\" is not free, dark or neutral");
        ok = false;
    } else if (nation >= 1 && nation <= 10 && *alliance != kFreePeople) {
        report(d.line, "nation " + std::to_string(nation) + " belongs to the Free People, not \"" + fl[3] + "\"");
        ok = false;
    } else if (nation >= 11 && nation <= 20 && *alliance != kDarkServants) {
        report(d.line, "nation " + std::to_string(nation) + " belongs to the Dark Servants, not \"" + fl[3] + "\"");
        ok = false;
    }
    const auto size = wordCode(kSizeWords, fl[4]);
    if (!size) {
        report(d.line, "size \"" + fl[4] + "\" is not " + wordList(kSizeWords));
        ok = false;
    }
    const std::string capitalWord = LowerAscii(fl[5]);
    if (capitalWord != "capital" && capitalWord != "-") {
        report(d.line, "capital field \"" + fl[5] + "\" is not capital or -");
        ok = false;
    }
    const bool capital = capitalWord == "capital";
    if (capital && nation != 0) {
        if (auto it = book.capitalLines.find(nation); it != book.capitalLines.end()) {
            report(d.line, "nation " + std::to_string(nation) + " already has its capital on line " +
                               std::to_string(it->second));
            ok = false;
        }
    }
    const auto defenses = wordCode(kDefenseWords, fl[6]);
    if (!defenses) {
        report(d.line, "defenses \"" + fl[6] + "\" is not " + wordList(kDefenseWords));
        ok = false;
    }
    const auto docks = wordCode(kDocksWords, fl[7]);
    if (!docks) {
        report(d.line, "docks \"" + fl[7] + "\" is not " + wordList(kDocksWords));
        ok = false;
    } else if (*docks != 0 && !terrain.water(*hex)) {
        const bool onMajor = f.major[rec] != 0;
        if (!terrain.hasWaterNeighbour(*hex) && !onMajor) {
            report(d.line, "docks at " + fl[0] + ", which has no water neighbour and no major river");
            ok = false;
        }
    }
    const std::string hiddenWord = LowerAscii(fl[8]);
    if (hiddenWord != "hidden" && hiddenWord != "-") {
        report(d.line, "hidden field \"" + fl[8] + "\" is not hidden or -");
        ok = false;
    }
    if (size && defenses && *size == 0 && *defenses == 0) {
        report(d.line, "a centre needs a size or defenses");
        ok = false;
    }
    if (!ok) return;
    book.hexLines[rec] = d.line;
    book.nameLines[LowerAscii(name)] = d.line;
    if (capital) book.capitalLines[nation] = d.line;
    HexRecord& h = sc.hexes[rec];
    h.Name = PaddedName(name);
    h.Nation = static_cast<std::int16_t>(nation);
    h.Alliance = static_cast<std::int16_t>(*alliance);
    h.Size = static_cast<std::int16_t>(*size);
    h.Capital = capital ? 1 : 0;
    h.Defenses = static_cast<std::int16_t>(*defenses);
    h.Docks = static_cast<std::int16_t>(*docks);
    h.Hidden = hiddenWord == "hidden" ? 1 : 0;
}

// The first word names the alliance and applies to the hexes after it, on indented lines too.
void readArmies(const Directive& d, Scenario& sc, Reporter& report) {
    if (d.words.empty()) {
        report(d.line, "an army line reads: army free|dark|neutral <hex> ...");
        return;
    }
    const auto alliance = wordCode(kAllianceWords, d.words[0].text);
    if (!alliance || *alliance == kUnknown) {
        report(d.line, "army alliance \"" + d.words[0].text + "\" is not free, dark or neutral");
        return;
    }
    for (std::size_t i = 1; i < d.words.size(); ++i) {
        const auto h = hexWord(d.words[i], "army hex", report);
        if (!h) continue;
        // Each alliance has its own flag, so armies of different alliances can share a hex, and
        // naming a hex twice changes nothing.
        HexRecord& r = sc.hexes[RecordNumber(h->column, h->row)];
        (*alliance == kFreePeople ? r.FreeArmy : *alliance == kDarkServants ? r.DarkArmy : r.NeutralArmy) = 1;
    }
}

bool readScenario(const SourceText& source, const Terrain& terrain, const Features& f, Scenario& sc,
                  std::vector<Diagnostic>& out) {
    Reporter report(out, source.name);
    const auto before = out.size();
    const auto directives = readDirectives(source, report, {"nation", "centre"});
    std::array<int, kNationCount> nationLines{};
    CentreBook book;
    int lastLine = 1;
    for (const auto& d : directives) {
        lastLine = std::max(lastLine, d.line);
        if (d.keyword == "nation") {
            readNation(d, sc, nationLines, report);
        } else if (d.keyword == "centre") {
            readCentre(d, terrain, f, sc, book, report);
        } else if (d.keyword == "army") {
            readArmies(d, sc, report);
        } else if (d.keyword == "bridge") {
            readRiverPassages(d, "bridge", terrain, f, sc.bridges, report);
        } else {
            report(d.line, "unknown directive \"" + d.keyword + "\" (expected nation, centre, army or bridge)");
        }
    }
    for (int n = 1; n <= kNationCount; ++n)
        if (nationLines[n - 1] == 0) report(lastLine, "nation " + std::to_string(n) + " has no name");
    return out.size() == before;
}

// Records are appended without separators, so a record's place in the file follows from its number
// and the fixed size N.
template <std::size_t N>
void put(std::vector<std::uint8_t>& file, const std::array<std::uint8_t, N>& bytes) {
    file.insert(file.end(), bytes.begin(), bytes.end());
}

// Scenario whose data "hex.dat" holds in the older layout, bridges included
// (as Map.Dat's OldBridges).
constexpr int kOldLayoutScenario = 1;  // index of 2950

}  // namespace

CompileResult CompileWorld(const WorldSources& sources) {
    CompileResult result;
    auto& out = result.diagnostics;
    Terrain terrain;
    if (!readTerrain(sources.terrain, terrain, out)) return result;
    Features features;
    readFeatures(sources.features, terrain, features, out);
    if (!out.empty()) return result;
    std::array<Scenario, 2> scenarios;
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        readScenario(sources.scenarios[i], terrain, features, scenarios[i], out);
    if (!out.empty()) return result;

    WorldFiles files;
    const Scenario& old = scenarios[kOldLayoutScenario];
    for (int k = 1; k <= kHexCount; ++k) {
        const Hex h{RecordColumn(k), RecordRow(k)};
        MapRecord m;
        m.Terrain = static_cast<std::int16_t>(terrain.code[k]);
        if (!terrain.water(h)) {
            for (const Direction d : kDirections)
                if (auto n = NeighbourHex(d, h); n && terrain.water(*n)) m.Coast |= static_cast<std::int16_t>(SideBit(d));
        }
        m.MajorRivers = features.major[k];
        m.MinorRivers = features.minor[k];
        m.OldBridges = old.bridges[k];
        m.Crossings = features.crossings[k];
        m.Roads = features.roads[k];
        put(files.mapDat, EncodeMapRecord(m));
    }
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        for (int k = 1; k <= kHexCount; ++k) {
            HexRecord h = scenarios[i].hexes[k];
            h.Bridges = scenarios[i].bridges[k];
            put(files.bases[i], EncodeHexRecord(h));
        }
        files.nationNames[i] = scenarios[i].nations;
    }
    for (int k = 1; k <= kHexCount; ++k) {
        put(files.oldHexDat, EncodeOldHexRecord(OldHexRecordOf(old.hexes[k])));
    }
    result.files = std::move(files);
    return result;
}

// Stops at the first file that cannot be opened, and `error` names that file. On success it is
// left as it was.
std::optional<WorldSources> ReadWorldSources(const std::filesystem::path& dir, std::string& error) {
    auto read = [&](const char* name, SourceText& into) {
        const auto path = dir / name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path.string();
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The full path becomes the source's name, and so the file part of its diagnostics.
        into = {path.string(), text.str()};
        return true;
    };
    WorldSources s;
    if (!read(kTerrainSourceName, s.terrain) || !read(kFeaturesSourceName, s.features)) return std::nullopt;
    for (std::size_t i = 0; i < s.scenarios.size(); ++i)
        if (!read(kScenarioSourceNames[i], s.scenarios[i])) return std::nullopt;
    return s;
}

bool WriteWorldFiles(const WorldFiles& files, const std::filesystem::path& dir) {
    // With an error code, create_directories does not throw. The code is not examined; the result
    // comes from the writes that follow.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = WriteFileAtomically(dir, kMapFileName, files.mapDat);
    // The write stands before "&& ok", so it is carried out even after an earlier one failed. With
    // the operands swapped, the first failure would skip the remaining files.
    for (std::size_t i = 0; i < files.bases.size(); ++i)
        ok = WriteFileAtomically(dir, GameId(kScenarios[i], 0).FileName(), files.bases[i]) && ok;
    ok = WriteFileAtomically(dir, kOldHexFileName, files.oldHexDat) && ok;
    return ok;
}

// Builds the text in memory and writes nothing, so the caller can compare it with the existing
// file. The sizes 25 and 2 are spelled out in the generated code and must match kNationCount and
// the number of scenarios.
std::string NationNamesSource(const WorldFiles& files) {
    std::ostringstream s;
    s << "// Written by vh-world-compiler from the scenario sources in data/.\n"
         "#include \"world/nation_names.h\"\n\n#include <array>\n\nnamespace vh {\n\nnamespace {\n\n"
         "constexpr std::array<std::array<std::string_view, 25>, 2> kNationNames = {{\n";
    for (std::size_t i = 0; i < files.nationNames.size(); ++i) {
        s << "    {{  // " << kScenarios[i].menuText << "\n";
        for (const auto& name : files.nationNames[i]) {
            s << "        \"";
            for (char ch : name) {
                // A bare quote would end the generated literal, and a bare backslash would start
                // an escape.
                if (ch == '"' || ch == '\\') s << '\\';
                s << ch;
            }
            s << "\",\n";
        }
        s << "    }},\n";
    }
    // The generated lookup counts scenarios and nations from 1, so nation 1 of scenario 1 is entry
    // [0][0]. Numbers outside the table give an empty view.
    s << "}};\n\n}  // namespace\n\n"
         "std::string_view NationNameOf(int scenarioCode, int nation) {\n"
         "    if (scenarioCode < 1 || scenarioCode > 2 || nation < 1 || nation > 25) return {};\n"
         "    return kNationNames[scenarioCode - 1][nation - 1];\n"
         "}\n\n}  // namespace vh\n";
    return s.str();
}

}  // namespace vh::world
