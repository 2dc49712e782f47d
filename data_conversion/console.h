// What the conversion program needs of the world outside: keys, a look at the
// screen, tones and the bell. The terminal front end serves players; the
// scripted console serves tests.
#pragma once

#include <filesystem>

#include "data_conversion/text_screen.h"
#include "surface/keystroke.h"

namespace vh::data {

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
    virtual Keystroke ReadKey() = 0;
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
