// What the conversion program needs of the world outside: keys, a look at the
// screen, tones and the bell. The terminal front end serves players; the
// scripted console serves tests.
#pragma once

#include <filesystem>

#include "data_conversion/text_screen.h"

namespace vh::data {

// A key as the PC keyboard reports it: a character code (1-255), or an
// extended key with character 0 and its scan code.
struct DosKey {
    int ascii = 0;
    int scan = 0;
    static constexpr DosKey Char(int c) { return DosKey{c, 0}; }
    static constexpr DosKey Extended(int scanCode) { return DosKey{0, scanCode}; }
    constexpr bool IsExtended() const { return ascii == 0; }
    bool operator==(const DosKey&) const = default;
};

inline constexpr DosKey kEnterKey = DosKey::Char(13);
inline constexpr DosKey kEscapeKey = DosKey::Char(27);
inline constexpr DosKey kBackspaceKey = DosKey::Char(8);
inline constexpr DosKey kUpKey = DosKey::Extended(72);
inline constexpr DosKey kDownKey = DosKey::Extended(80);
inline constexpr DosKey kLeftKey = DosKey::Extended(75);
inline constexpr DosKey kRightKey = DosKey::Extended(77);
inline constexpr DosKey kHomeKey = DosKey::Extended(71);
inline constexpr DosKey kEndKey = DosKey::Extended(79);
inline constexpr DosKey kPageUpKey = DosKey::Extended(73);
inline constexpr DosKey kPageDownKey = DosKey::Extended(81);
inline constexpr DosKey kInsertKey = DosKey::Extended(82);
inline constexpr DosKey kDeleteKey = DosKey::Extended(83);
inline constexpr DosKey kF1Key = DosKey::Extended(59);
// F2 to F10 are 60 to 68.
inline constexpr DosKey FunctionKey(int n) { return DosKey::Extended(58 + n); }

// Thrown by ReadKey when no key can ever come (the terminal went away, a
// test's script is used up).
struct ConsoleClosed {};

class Console {
public:
    virtual ~Console() = default;
    // Shows the screen as it is now; called before every wait for a key and
    // when the program ends.
    virtual void Present(const TextScreen& screen) = 0;
    // Waits for the next key. Throws ConsoleClosed when there will be none.
    virtual DosKey ReadKey() = 0;
    virtual void Tone(int frequencyHz, double durationTicks) = 0;
    virtual void Bell() = 0;
};

// Everything the conversion program works with: its screen, the console it
// is shown on, and the directory holding the data files ("." in a real run).
struct ConversionState {
    ConversionState(Console& c, std::filesystem::path d) : console(c), dir(std::move(d)) {}
    TextScreen screen;
    Console& console;
    std::filesystem::path dir;
};

}  // namespace vh::data
