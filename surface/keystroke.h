// The keys as both programs read them: the map utility through its host, the
// conversion program through its console. Nothing here depends on either.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vh {

// A keystroke as the program reads it: an ASCII code, or 0 followed by a
// scan code for an extended key.
struct Keystroke {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    constexpr bool IsExtended() const { return ascii == 0; }
    bool operator==(const Keystroke&) const = default;
};

namespace keys {
inline constexpr Keystroke kBackspace{8, 0};
inline constexpr Keystroke kEnter{13, 0};
inline constexpr Keystroke kEscape{27, 0};
inline constexpr Keystroke kUp{0, 72};
inline constexpr Keystroke kDown{0, 80};
inline constexpr Keystroke kLeft{0, 75};
inline constexpr Keystroke kRight{0, 77};
inline constexpr Keystroke kHome{0, 71};
inline constexpr Keystroke kEnd{0, 79};
inline constexpr Keystroke kPageUp{0, 73};
inline constexpr Keystroke kPageDown{0, 81};
inline constexpr Keystroke kInsert{0, 82};
inline constexpr Keystroke kDelete{0, 83};
inline constexpr Keystroke kF11{0, 133};
inline constexpr Keystroke kF12{0, 134};
// F1..F10 have the scan codes 59..68.
constexpr Keystroke F(int n) {
    return n == 11 ? kF11 : n == 12 ? kF12 : Keystroke{0, static_cast<std::uint8_t>(58 + n)};
}
constexpr Keystroke Char(char c) { return Keystroke{static_cast<std::uint8_t>(c), 0}; }
// An extended key by its scan code; scan code 0 stands for a key the
// keyboard reports without one the programs know.
constexpr Keystroke Extended(int scan) { return Keystroke{0, static_cast<std::uint8_t>(scan)}; }
// A character typed in the user's layout that is not printable ASCII (é, ü,
// ß): no field takes it, so every field answers it with its refusal.
inline constexpr Keystroke kOtherCharacter{0xFF, 0};
}  // namespace keys

// The keystrokes of text typed in the user's layout, as UTF-8: a printable
// ASCII character is its own keystroke, any other character one
// kOtherCharacter.
inline std::vector<Keystroke> TextKeystrokes(std::string_view utf8) {
    std::vector<Keystroke> out;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127) {
            out.push_back(keys::Char(ch));
        } else if (c < 0x80 || c >= 0xC0) {
            out.push_back(keys::kOtherCharacter);  // a control character or the first byte of a longer one
        }
    }
    return out;
}

}  // namespace vh
