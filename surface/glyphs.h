// The two glyph sets of graphics-mode text: the display's own 8 x 16 code
// page 437 glyphs (light cyan on black) and an inverted copy of codes 0..127
// (black on light cyan) for panels.
#pragma once

#include <array>
#include <cstdint>

namespace vh {

class Surface;

// The built-in 8 x 16 glyphs of code page 437 (256 codes, 16 bytes each).
const std::uint8_t* BuiltInGlyphs();

struct GlyphSets {
    const std::uint8_t* RomGlyphTable = nullptr;
    // Inverted glyphs of codes 0..127 in bytes 0..2047; the rest stays 0.
    alignas(2) std::array<std::uint8_t, 4098> InvertedGlyphs{};
    const std::uint8_t* InvertedGlyphTable = nullptr;
};

void FindRomGlyphs(GlyphSets& sets);
void MakeInvertedGlyphs(GlyphSets& sets);
void SelectGlyphs(Surface& screen, const std::uint8_t* table);

}  // namespace vh
