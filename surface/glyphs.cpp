#include "surface/glyphs.h"

#include <cstddef>

#include "builtin_glyph_table.h"
#include "surface/surface.h"

namespace vh {

static_assert(generated::kBuiltInGlyphTable.size() == static_cast<std::size_t>(kGlyphTableSize));

const std::uint8_t* BuiltInGlyphs() { return generated::kBuiltInGlyphTable.data(); }

void FindRomGlyphs(GlyphSets& sets) { sets.RomGlyphTable = BuiltInGlyphs(); }

void MakeInvertedGlyphs(GlyphSets& sets) {
    const std::uint8_t* rom = sets.RomGlyphTable != nullptr ? sets.RomGlyphTable : BuiltInGlyphs();
    sets.InvertedGlyphTable = sets.InvertedGlyphs.data();
    // Codes 0..127 inverted; the bytes of 128..255 (and the spare word) are 0,
    // so those codes draw as blank cells.
    sets.InvertedGlyphs.fill(0);
    for (std::size_t i = 0; i < 128 * kGlyphBytes; ++i) {
        sets.InvertedGlyphs[i] = static_cast<std::uint8_t>(255 - rom[i]);
    }
}

void SelectGlyphs(Surface& screen, const std::uint8_t* table) { screen.SetGlyphTable(table); }

}  // namespace vh
