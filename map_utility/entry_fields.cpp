#include "map_utility/entry_fields.h"

#include <array>
#include <cstdint>
#include <deque>

#include "map_utility/main_loop.h"
#include "map_utility/panels.h"
#include "records/hex_grid.h"
#include "surface/glyphs.h"
#include "surface/host.h"
#include "surface/surface.h"

namespace vh {

namespace {

constexpr std::uint8_t kBackspaceCode = keys::kBackspace.ascii;
constexpr std::uint8_t kEnterCode = keys::kEnter.ascii;
constexpr std::uint8_t kEscapeCode = keys::kEscape.ascii;

// The field cursor: 8 x 16, rows 1..13 colour 11, rows 0, 14 and 15
// colour 0. Drawn with xor, it shows the cell in reverse.
ImageBlock cursorBlock() {
    ImageBlock block(8, 16);
    for (int row = 1; row <= 13; ++row) {
        for (int x = 0; x < 8; ++x) block.Set(x, row, 11);
    }
    return block;
}

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

bool isTextCharacter(std::uint8_t c) {
    return c == ' ' || c == '\'' || c == '-' || c == '.' || isDigit(c) || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

// The ASCII code of a plain keystroke, 0 for an extended key.
std::uint8_t plainCode(const Keystroke& k) { return k.IsExtended() ? 0 : k.ascii; }

void writeChar(RunContext& s, std::uint8_t c) {
    const char ch = static_cast<char>(c);
    s.screen.WriteText(std::string_view(&ch, 1), s.glyphs.InvertedGlyphTable);
}

// Backspace: puts `filler` back in the last cell typed and moves there.
void eraseLast(RunContext& s, char filler) {
    ToggleCursor(s);
    const int row = s.screen.TextRow();
    s.screen.SetTextPosition(row, s.screen.TextColumn() - 1);
    s.screen.WriteText(std::string_view(&filler, 1), s.glyphs.InvertedGlyphTable);
    s.screen.SetTextPosition(row, s.screen.TextColumn() - 1);
    ToggleCursor(s);
}

// The keystrokes of a hex-number box: those typed, and those a left click on
// a hex of the map makes: Backspace over the digits typed so far, the hex's
// four digits and Enter, as if typed. The pointer shows while the box waits.
class HexKeys {
public:
    explicit HexKeys(MapState& s) : s_(s) { s_.input.MouseCursor(true); }
    ~HexKeys() { s_.input.MouseCursor(false); }
    HexKeys(const HexKeys&) = delete;
    HexKeys& operator=(const HexKeys&) = delete;

    Keystroke Next(std::size_t typed) {
        for (;;) {
            if (!picked_.empty()) {
                const Keystroke k = picked_.front();
                picked_.pop_front();
                return k;
            }
            if (auto key = s_.input.ReadKeystroke()) {
                s_.input.ForgetAltPress();  // as WaitKeystroke does
                return *key;
            }
            // The pointer as it is, without a poll of its own: the box polls
            // as often as it always has.
            const PointerState p = s_.input.PointerAsIs();
            ShowPointerInCaption(s_, p.y, p.x);
            if (!p.left || p.middle) continue;
            const auto hex = HexUnderPointer(s_, p.y, p.x);
            PointerState held;
            do {
                held = s_.input.MouseStatus();
            } while (held.left || held.right);
            if (!hex) continue;
            picked_.assign(typed, keys::kBackspace);
            for (char c : HexNumberText(hex->column, hex->row)) picked_.push_back(keys::Char(c));
            picked_.push_back(keys::kEnter);
        }
    }

private:
    MapState& s_;
    std::deque<Keystroke> picked_;
};

std::string numberField(RunContext& s, int minLen, int maxLen, HexKeys* hexKeys) {
    ToggleCursor(s);
    std::string text;
    for (;;) {
        const Keystroke key = hexKeys ? hexKeys->Next(text.size()) : s.input.WaitKeystroke();
        const std::uint8_t c = plainCode(key);
        const int length = static_cast<int>(text.size());
        if (c == kEnterCode) {
            if (length >= minLen) {
                ToggleCursor(s);
                return text;
            }
        } else if (c == kBackspaceCode) {
            if (!text.empty()) {
                eraseLast(s, '_');
                text.pop_back();
            }
        } else if (isDigit(c)) {
            if (length < maxLen) {
                ToggleCursor(s);
                writeChar(s, c);
                text.push_back(static_cast<char>(c));
                if (maxLen == 1) return text;
                ToggleCursor(s);
            }
        } else if (c == kEscapeCode) {
            // The cursor stays: every caller puts its panel's background back.
            return {};
        } else {
            s.input.RefusalTones();
        }
    }
}

}  // namespace

void ToggleCursor(RunContext& s) {
    const ImageBlock block = cursorBlock();
    s.screen.PutImage(8 * (s.screen.TextColumn() - 1), 16 * (s.screen.TextRow() - 1), block, PutMode::Xor);
}

std::string NumberField(RunContext& s, int minLen, int maxLen) { return numberField(s, minLen, maxLen, nullptr); }

std::string TextField(RunContext& s, int minLen, int maxLen, std::string_view defaultText) {
    const int row = s.screen.TextRow();
    const int startCol = s.screen.TextColumn();
    std::string def(defaultText);
    while (!def.empty() && def.back() == ' ') def.pop_back();
    s.screen.WriteText(def, s.glyphs.InvertedGlyphTable);
    s.screen.SetTextPosition(row, startCol);
    ToggleCursor(s);
    std::string text;
    for (;;) {
        const Keystroke key = s.input.WaitKeystroke();
        const std::uint8_t c = plainCode(key);
        if (c == kEnterCode) {
            // An untouched field gives the default; the typed text is left
            // alone when the default is too short to be accepted.
            const std::string& result = text.empty() ? def : text;
            if (static_cast<int>(result.size()) >= minLen) {
                ToggleCursor(s);
                return result;
            }
        } else if (c == kBackspaceCode) {
            if (!text.empty()) {
                eraseLast(s, ' ');
                text.pop_back();
            }
        } else if (isTextCharacter(c)) {
            if (text.empty()) {
                // The first character replaces the default on the screen.
                ToggleCursor(s);
                s.screen.WriteText(std::string(def.size(), ' '), s.glyphs.InvertedGlyphTable);
                s.screen.SetTextPosition(row, startCol);
                ToggleCursor(s);
            }
            if (static_cast<int>(text.size()) < maxLen) {
                ToggleCursor(s);
                writeChar(s, c);
                text.push_back(static_cast<char>(c));
                ToggleCursor(s);
            }
        } else if (c == kEscapeCode) {
            return def;
        } else {
            s.input.RefusalTones();
        }
    }
}

std::string NameEntryBox(RunContext& s, const Rect& box, std::string_view name) {
    Panel panel(s, box);
    s.screen.SetTextPosition((box.y1 + 1) / 16 + 1, box.x1 / 8 + 2);
    s.screen.WriteText("Name: ", s.glyphs.InvertedGlyphTable);
    std::string result = TextField(s, 1, 20, name);
    panel.Close();
    return result;
}

std::optional<Hex> HexNumberEntry(MapState& s, int textCol, int textRow) {
    // A panel of 18 cells on one text row.
    const int x1 = 8 * textCol - 8;
    const int x2 = x1 + 144;
    const int y1 = 16 * textRow - 17;
    const int y2 = 16 * textRow;
    Panel panel(s, {x1, y1, x2, y2});
    std::optional<Hex> entered;
    for (;;) {
        s.screen.WriteTextAt(textRow, textCol + 1, "Hex Number: ____", s.glyphs.InvertedGlyphTable);
        s.screen.SetTextPosition(textRow, textCol + 13);
        HexKeys hexKeys(s);
        const std::string digits = numberField(s, 4, 4, &hexKeys);
        if (digits.empty()) break;
        const Hex hex{(digits[0] - '0') * 10 + (digits[1] - '0'), (digits[2] - '0') * 10 + (digits[3] - '0')};
        if (hex.IsOnMap()) {
            entered = hex;
            break;
        }
    }
    panel.Close();
    return entered;
}

}  // namespace vh
