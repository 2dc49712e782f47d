#include "records/hex_facts.h"

#include <algorithm>
#include <limits>

namespace vh {

namespace {

constexpr std::array<std::string_view, 5> kGroupNames{"centre", "free army", "dark army", "neutral army", "bridges"};
constexpr std::array<std::string_view, 8> kMarkNames{"flag", "cross", "star", "ring", "arrow", "eye", "tent", "skull"};

class Encoder {
public:
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Text16(std::string_view s) {
        const auto n = std::min<std::size_t>(s.size(), std::numeric_limits<std::uint16_t>::max());
        U16(static_cast<std::uint16_t>(n));
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void Text32(std::string_view s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> Take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// Reads what Encoder wrote; every read past the end fails the whole decode.
class Decoder {
public:
    explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }
    std::uint8_t U8() {
        if (!Have(1)) return 0;
        return bytes_[pos_++];
    }
    std::uint16_t U16() {
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::string Text(std::size_t n) {
        if (!Have(n)) return {};
        std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return s;
    }

private:
    bool Have(std::size_t n) {
        ok_ = ok_ && bytes_.size() - pos_ >= n;
        return ok_;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

bool ValidHex(int hex) { return hex >= 1 && hex <= kHexCount; }

}  // namespace

std::string_view FactGroupName(FactGroup group) { return kGroupNames[static_cast<std::size_t>(group)]; }

std::optional<FactGroup> FactGroupNamed(std::string_view name) {
    for (const FactGroup g : kFactGroups) {
        if (FactGroupName(g) == name) return g;
    }
    return std::nullopt;
}

bool FactGroupDiffers(const HexRecord& a, const HexRecord& b, FactGroup group) {
    switch (group) {
        case FactGroup::Centre:
            return a.Name != b.Name || a.Nation != b.Nation || a.Alliance != b.Alliance || a.Size != b.Size ||
                   a.Capital != b.Capital || a.Defenses != b.Defenses || a.Docks != b.Docks || a.Hidden != b.Hidden;
        case FactGroup::FreeArmy: return a.FreeArmy != b.FreeArmy;
        case FactGroup::DarkArmy: return a.DarkArmy != b.DarkArmy;
        case FactGroup::NeutralArmy: return a.NeutralArmy != b.NeutralArmy;
        case FactGroup::Bridges: return a.Bridges != b.Bridges;
    }
    return false;
}

void CopyFactGroup(HexRecord& to, const HexRecord& from, FactGroup group) {
    switch (group) {
        case FactGroup::Centre:
            to.Name = from.Name;
            to.Nation = from.Nation;
            to.Alliance = from.Alliance;
            to.Size = from.Size;
            to.Capital = from.Capital;
            to.Defenses = from.Defenses;
            to.Docks = from.Docks;
            to.Hidden = from.Hidden;
            break;
        case FactGroup::FreeArmy: to.FreeArmy = from.FreeArmy; break;
        case FactGroup::DarkArmy: to.DarkArmy = from.DarkArmy; break;
        case FactGroup::NeutralArmy: to.NeutralArmy = from.NeutralArmy; break;
        case FactGroup::Bridges: to.Bridges = from.Bridges; break;
    }
}

std::vector<FactGroup> FactGroupsDiffering(const HexRecord& a, const HexRecord& b) {
    std::vector<FactGroup> out;
    for (const FactGroup g : kFactGroups) {
        if (FactGroupDiffers(a, b, g)) out.push_back(g);
    }
    return out;
}

std::string_view HexMarkName(HexMark mark) { return kMarkNames[static_cast<std::size_t>(mark)]; }

std::optional<HexMark> HexMarkNamed(std::string_view name) {
    for (const HexMark m : kHexMarks) {
        if (HexMarkName(m) == name) return m;
    }
    return std::nullopt;
}

std::vector<std::string_view> MarkNames(std::string_view text) {
    std::vector<std::string_view> names;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        names.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) names.emplace_back();  // a comma at the end leaves an empty name
    }
    return names;
}

std::optional<std::vector<HexMark>> ParseMarks(std::string_view text, std::string* error) {
    const auto refuse = [&](std::string why) -> std::optional<std::vector<HexMark>> {
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<HexMark> marks;
    for (const std::string_view name : MarkNames(text)) {
        if (name.empty()) return refuse("a mark's name is empty");
        const auto mark = HexMarkNamed(name);
        if (!mark) return refuse("no such mark: " + std::string(name));
        if (std::find(marks.begin(), marks.end(), *mark) != marks.end()) {
            return refuse("the mark " + std::string(name) + " is given twice");
        }
        marks.push_back(*mark);
    }
    if (marks.size() > kMaxMarksPerHex) return refuse("a hex holds at most four marks");
    return marks;
}

std::string MarksText(std::span<const HexMark> marks) {
    std::string text;
    for (const HexMark m : marks) {
        if (!text.empty()) text += ',';
        text += HexMarkName(m);
    }
    return text;
}

std::optional<std::string> NoteTextProblem(std::string_view text) {
    if (text.size() > kMaxNoteBytes) {
        return "a note holds at most " + std::to_string(kMaxNoteBytes) + " bytes, not " + std::to_string(text.size());
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return "the text is not UTF-8 (byte " + std::to_string(i + 1) + ")";
        }
        if (text.size() - i < length) return "the text is not UTF-8 (it ends inside a character)";
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return "the text is not UTF-8 (byte " + std::to_string(i + k + 1) + ")";
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return "the text is not UTF-8 (byte " + std::to_string(i + 1) + ")";
        }
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
            return "the text holds a control character (byte " + std::to_string(i + 1) + ")";
        }
        i += length;
    }
    return std::nullopt;
}

const FactStamp* FindStamp(std::span<const FactStamp> stamps, int hex, FactGroup group) {
    const auto at = std::lower_bound(stamps.begin(), stamps.end(), std::pair{hex, group},
                                     [](const FactStamp& s, const std::pair<int, FactGroup>& key) {
                                         return std::pair{s.hex, s.group} < key;
                                     });
    return at != stamps.end() && at->hex == hex && at->group == group ? &*at : nullptr;
}

std::optional<int> HexAge(std::span<const FactStamp> stamps, int hex, int turn) {
    const auto first = std::lower_bound(stamps.begin(), stamps.end(), hex,
                                        [](const FactStamp& s, int key) { return s.hex < key; });
    std::optional<int> oldest;
    for (auto at = first; at != stamps.end() && at->hex == hex; ++at) {
        if (!oldest || at->turn < *oldest) oldest = at->turn;
    }
    if (!oldest) return std::nullopt;
    // Turns come from a database another program may have written: the
    // difference is taken wide, so that no pair of them overflows.
    const long long age = static_cast<long long>(turn) - *oldest;
    return static_cast<int>(std::clamp<long long>(age, 0, std::numeric_limits<int>::max()));
}

AgeBand AgeBandOf(std::optional<int> age) {
    if (!age) return AgeBand::NeverStamped;
    if (*age <= 0) return AgeBand::ThisTurn;
    if (*age <= 2) return AgeBand::OneToTwo;
    if (*age <= 5) return AgeBand::ThreeToFive;
    return AgeBand::SixAndMore;
}

std::string_view AgeBandName(AgeBand band) {
    switch (band) {
        case AgeBand::ThisTurn: return "this turn";
        case AgeBand::OneToTwo: return "1-2 turns";
        case AgeBand::ThreeToFive: return "3-5 turns";
        case AgeBand::SixAndMore: return "6 turns and more";
        case AgeBand::NeverStamped: break;
    }
    return "never stamped";
}

std::vector<std::uint8_t> EncodeStamps(std::span<const FactStamp> stamps) {
    Encoder e;
    e.U32(static_cast<std::uint32_t>(stamps.size()));
    for (const FactStamp& s : stamps) {
        e.U16(static_cast<std::uint16_t>(s.hex));
        e.U8(static_cast<std::uint8_t>(s.group));
        e.U32(static_cast<std::uint32_t>(s.turn));
        e.Text16(s.source);
    }
    return e.Take();
}

std::optional<std::vector<FactStamp>> DecodeStamps(std::span<const std::uint8_t> bytes) {
    Decoder d(bytes);
    const std::uint32_t count = d.U32();
    std::vector<FactStamp> out;
    for (std::uint32_t i = 0; d.Ok() && i < count; ++i) {
        FactStamp s;
        s.hex = d.U16();
        const std::uint8_t group = d.U8();
        s.turn = static_cast<std::int32_t>(d.U32());
        s.source = d.Text(d.U16());
        if (!ValidHex(s.hex) || group >= kFactGroups.size()) return std::nullopt;
        s.group = static_cast<FactGroup>(group);
        out.push_back(std::move(s));
    }
    if (!d.Ok() || !d.AtEnd()) return std::nullopt;
    return out;
}

std::vector<std::uint8_t> EncodeNotes(std::span<const HexNote> notes) {
    Encoder e;
    e.U32(static_cast<std::uint32_t>(notes.size()));
    for (const HexNote& n : notes) {
        e.U16(static_cast<std::uint16_t>(n.hex));
        e.U32(static_cast<std::uint32_t>(n.turn));
        e.U8(n.shared ? 1 : 0);
        e.Text32(n.text);
        e.Text32(n.marks);
        e.Text32(n.source);
    }
    return e.Take();
}

std::optional<std::vector<HexNote>> DecodeNotes(std::span<const std::uint8_t> bytes) {
    Decoder d(bytes);
    const std::uint32_t count = d.U32();
    std::vector<HexNote> out;
    for (std::uint32_t i = 0; d.Ok() && i < count; ++i) {
        HexNote n;
        n.hex = d.U16();
        n.turn = static_cast<std::int32_t>(d.U32());
        const std::uint8_t shared = d.U8();
        n.text = d.Text(d.U32());
        n.marks = d.Text(d.U32());
        n.source = d.Text(d.U32());
        if (!ValidHex(n.hex) || shared > 1) return std::nullopt;
        n.shared = shared == 1;
        out.push_back(std::move(n));
    }
    if (!d.Ok() || !d.AtEnd()) return std::nullopt;
    return out;
}

}  // namespace vh
