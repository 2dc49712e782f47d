#include "surface/glyphs.h"

#include "surface/surface.h"
// Placeholder until the glyph tables land.
namespace vh {
const std::uint8_t* BuiltInGlyphs() { static std::uint8_t table[kGlyphTableSize]{}; return table; }
void FindRomGlyphs(GlyphSets& sets) { sets.RomGlyphTable = BuiltInGlyphs(); }
void MakeInvertedGlyphs(GlyphSets& sets) {
    sets.InvertedGlyphTable = sets.InvertedGlyphs.data();
    for (int i = 0; i < 2048; ++i) sets.InvertedGlyphs[i] = static_cast<std::uint8_t>(255 - sets.RomGlyphTable[i]);
}
void SelectGlyphs(Surface& screen, const std::uint8_t* table) { screen.SetGlyphTable(table); }
}  // namespace vh
