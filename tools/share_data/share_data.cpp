#include "share_data/share_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <set>

#include "records/hex_grid.h"

namespace vh {

namespace {

using nlohmann::json;

constexpr std::string_view kElementEnd = "</script>";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// JSON as the element holds it: "<", ">" and "&" occur only inside strings,
// where their \u escapes stand for the same text.
std::string ElementJson(const json& value) {
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (ch == '<') {
            out += "\\u003c";
        } else if (ch == '>') {
            out += "\\u003e";
        } else if (ch == '&') {
            out += "\\u0026";
        } else {
            out += ch;
        }
    }
    return out;
}

// A whole number of JSON in [low, high]; nothing for anything else (a
// fraction, a string, a number beyond the range).
std::optional<int> IntIn(const json& value, std::int64_t low, std::int64_t high) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(high)) return std::nullopt;
        if (static_cast<std::int64_t>(v) < low) return std::nullopt;
        return static_cast<int>(v);
    }
    const auto v = value.get<std::int64_t>();
    if (v < low || v > high) return std::nullopt;
    return static_cast<int>(v);
}

constexpr std::int64_t kTurnMax = std::numeric_limits<std::int32_t>::max();
// A text of the data is at most this long; a note is a few lines.
constexpr std::size_t kTextMax = 65535;

const json* Field(const json& object, const char* name) {
    const auto at = object.find(name);
    return at == object.end() ? nullptr : &*at;
}

std::optional<std::string> TextField(const json& object, const char* name) {
    const json* v = Field(object, name);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    auto text = v->get<std::string>();
    if (text.size() > kTextMax) return std::nullopt;
    return text;
}

}  // namespace

std::string Base64(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=' ? 1 : 0) + (text[i + 2] == '=' ? 1 : 0) : 0;
        if (pad == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" is no padding
        unsigned v = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + static_cast<std::size_t>(j)];
            const int d = j >= 4 - pad ? 0 : value(c);
            if (d < 0) return std::nullopt;
            v = (v << 6) | static_cast<unsigned>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return out;
}

std::string ShareElement(const SharedGame& game) {
    std::vector<std::uint8_t> records;
    records.reserve(game.records.size() * kHexRecordSize);
    for (const HexRecord& r : game.records) {
        const auto bytes = EncodeHexRecord(r);
        records.insert(records.end(), bytes.begin(), bytes.end());
    }
    json stamps = json::array();
    for (const FactStamp& s : game.stamps) {
        stamps.push_back(json::array({s.hex, static_cast<int>(s.group), s.turn, s.source}));
    }
    json notes = json::array();
    for (const HexNote& n : game.notes) {
        if (!n.shared) continue;
        notes.push_back({{"hex", n.hex}, {"text", n.text}, {"marks", n.marks}, {"turn", n.turn}, {"source", n.source}});
    }
    // The keys in the order the README lists them.
    std::string out = "{\"format\":" + ElementJson(kShareFormat) + ",\"version\":" + std::to_string(kShareVersion);
    out += ",\"game\":" + ElementJson(game.game) + ",\"from\":" + ElementJson(game.from);
    out += ",\"turn\":" + std::to_string(game.turn) + ",\"records\":\"" + Base64(records) + "\"";
    out += ",\"stamps\":" + ElementJson(stamps) + ",\"notes\":" + ElementJson(notes) + "}";
    return std::string(kShareElementStart) + out + std::string(kElementEnd);
}

std::string WithShareElement(std::string html, const SharedGame& game) {
    const std::string element = ShareElement(game) + "\n";
    const auto body = html.rfind("</body>");
    if (body == std::string::npos) return html + element;
    html.insert(body, element);
    return html;
}

bool HasShareElement(std::string_view html) { return html.find(kShareElementStart) != std::string_view::npos; }

std::optional<SharedGame> ReadShareElement(std::string_view html, std::string& error) {
    const auto fail = [&](std::string why) -> std::optional<SharedGame> {
        error = std::move(why);
        return std::nullopt;
    };
    const auto start = html.find(kShareElementStart);
    if (start == std::string_view::npos) return fail("holds no shared data (it is no page made by vh-page --share)");
    if (html.find(kShareElementStart, start + 1) != std::string_view::npos) {
        return fail("holds more than one block of shared data");
    }
    const auto from = start + kShareElementStart.size();
    const auto end = html.find(kElementEnd, from);
    if (end == std::string_view::npos) return fail("its shared data is cut off");
    const json data = json::parse(html.substr(from, end - from), nullptr, false);
    if (data.is_discarded() || !data.is_object()) return fail("its shared data is damaged (not JSON)");

    const json* format = Field(data, "format");
    if (format == nullptr || *format != kShareFormat) return fail("its shared data is not of the form varnholt-share");
    const json* version = Field(data, "version");
    const auto v = version != nullptr ? IntIn(*version, 0, kTurnMax) : std::nullopt;
    if (!v) return fail("its shared data has no version number");
    if (*v != kShareVersion) {
        return fail("its shared data is of version " + std::to_string(*v) + ", which this program does not know (it knows " +
                    std::to_string(kShareVersion) + ")");
    }

    SharedGame game;
    const auto gameName = TextField(data, "game");
    const auto sender = TextField(data, "from");
    const json* turn = Field(data, "turn");
    const auto turnValue = turn != nullptr ? IntIn(*turn, 0, kTurnMax) : std::nullopt;
    if (!gameName || !sender || !turnValue) return fail("its shared data lacks the game, the sender or the turn");
    game.game = *gameName;
    game.from = *sender;
    game.turn = *turnValue;

    const json* records = Field(data, "records");
    if (records == nullptr || !records->is_string()) return fail("its shared data holds no records");
    const auto bytes = FromBase64(records->get_ref<const std::string&>());
    if (!bytes) return fail("the records of its shared data are damaged (not base64)");
    if (bytes->size() != static_cast<std::size_t>(kHexCount) * kHexRecordSize) {
        return fail("its shared data holds " + std::to_string(bytes->size()) + " bytes of records where a game holds " +
                    std::to_string(kHexCount * kHexRecordSize));
    }
    game.records.reserve(kHexCount);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHexCount); ++k) {
        game.records.push_back(DecodeHexRecord(
            std::span<const std::uint8_t, kHexRecordSize>(bytes->data() + k * kHexRecordSize, kHexRecordSize)));
    }

    const json* stamps = Field(data, "stamps");
    if (stamps == nullptr || !stamps->is_array()) return fail("its shared data holds no list of stamps");
    std::set<std::pair<int, int>> stamped;
    for (const json& s : *stamps) {
        if (!s.is_array() || s.size() != 4 || !s[3].is_string()) return fail("a stamp of its shared data is damaged");
        const auto hex = IntIn(s[0], 1, kHexCount);
        const auto group = IntIn(s[1], 0, static_cast<std::int64_t>(kFactGroups.size()) - 1);
        const auto at = IntIn(s[2], 0, kTurnMax);
        if (!hex || !group || !at) return fail("a stamp of its shared data names no hex, group or turn of the game");
        if (!stamped.emplace(*hex, *group).second) return fail("its shared data stamps a group of a hex twice");
        auto source = s[3].get<std::string>();
        if (source.size() > kTextMax) return fail("a stamp of its shared data is damaged");
        game.stamps.push_back({*hex, static_cast<FactGroup>(*group), *at, std::move(source)});
    }
    std::sort(game.stamps.begin(), game.stamps.end(),
              [](const FactStamp& a, const FactStamp& b) { return std::pair{a.hex, a.group} < std::pair{b.hex, b.group}; });

    const json* notes = Field(data, "notes");
    if (notes == nullptr || !notes->is_array()) return fail("its shared data holds no list of notes");
    std::set<int> noted;
    for (const json& n : *notes) {
        if (!n.is_object()) return fail("a note of its shared data is damaged");
        const json* hexField = Field(n, "hex");
        const json* turnField = Field(n, "turn");
        const auto hex = hexField != nullptr ? IntIn(*hexField, 1, kHexCount) : std::nullopt;
        const auto at = turnField != nullptr ? IntIn(*turnField, 0, kTurnMax) : std::nullopt;
        auto text = TextField(n, "text");
        auto marks = TextField(n, "marks");
        auto source = TextField(n, "source");
        if (!hex || !at || !text || !marks || !source) return fail("a note of its shared data is damaged");
        if (!noted.insert(*hex).second) return fail("its shared data holds two notes on one hex");
        game.notes.push_back({*hex, std::move(*text), std::move(*marks), *at, true, std::move(*source)});
    }
    std::sort(game.notes.begin(), game.notes.end(), [](const HexNote& a, const HexNote& b) { return a.hex < b.hex; });
    return game;
}

}  // namespace vh
