// The console of a real run: the text screen shown in the user's terminal
// through ncursesw, keys read in keypad mode and turned into PC key codes,
// tones as the terminal bell.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data_conversion/console.h"

namespace vh::data {

class TerminalConsole : public Console {
public:
    // Takes over the terminal. Without a usable terminal of at least 80 x 25
    // it returns nothing and says why in `problem`, having changed nothing.
    static std::unique_ptr<TerminalConsole> Open(std::string& problem);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void Present(const TextScreen& screen) override;
    Keystroke ReadKey() override;
    void Tone(int frequencyHz, double durationTicks) override;
    void Bell() override;

    // Gives the terminal back (the screen that was there before returns).
    void Close();

private:
    TerminalConsole() = default;
    void draw();
    int pairFor(int fg, int bg, unsigned& attrs);

    void* screen_ = nullptr;  // the curses SCREEN
    bool open_ = false;
    bool utf8_ = true;
    bool colours_ = false;
    bool sixteenColours_ = false;
    int nextPair_ = 1;
    std::map<int, int> pairs_;
    std::optional<TextScreen> shown_;
};

}  // namespace vh::data
