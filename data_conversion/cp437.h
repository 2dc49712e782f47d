// Code page 437 characters as Unicode, for showing the text screen on a
// terminal and printing it.
#pragma once

#include <cstdint>
#include <string>

#include "data_conversion/text_screen.h"

namespace vh::data {

// The Unicode character shown for a code page 437 code; code 0 shows as a space.
char32_t Cp437ToUnicode(std::uint8_t code);

// A character as UTF-8 bytes.
std::string Utf8(char32_t c);

// The screen's characters as UTF-8 lines, trailing blanks of every row and
// blank rows above and below the text left out; empty for a blank screen.
std::string ScreenText(const TextScreen& screen);

}  // namespace vh::data
