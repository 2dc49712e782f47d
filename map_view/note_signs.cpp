#include "map_view/note_signs.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vh {

namespace {

// 5 x 5 pixels each, drawn in the middle of a black block of 7 x 7 so that
// a sign stands out on every terrain.
using Art = std::array<std::string_view, 5>;

struct MarkArt {
    HexMark mark;
    Art art;
};
constexpr MarkArt kMarkArt[] = {
    {HexMark::Flag, {"##...", "####.", "###..", "#....", "#...."}},
    {HexMark::Cross, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {HexMark::Star, {"..#..", "#####", ".###.", ".#.#.", "#...#"}},
    {HexMark::Ring, {".###.", "#...#", "#...#", "#...#", ".###."}},
    {HexMark::Arrow, {"..#..", ".###.", "#.#.#", "..#..", "..#.."}},
    {HexMark::Eye, {".....", ".###.", "#.#.#", ".###.", "....."}},
    {HexMark::Tent, {"..#..", ".###.", ".#.#.", "##.##", "#...#"}},
    {HexMark::Skull, {".###.", "#####", "#.#.#", ".###.", ".#.#."}},
};
constexpr Art kUnknownArt = {".....", ".###.", ".###.", ".###.", "....."};
constexpr Art kTextArt = {"###..", ".....", "####.", ".....", "###.."};

ImageBlock signOf(const Art& art, Colour colour) {
    const auto ink = static_cast<std::uint8_t>(Index(colour));
    std::vector<std::uint8_t> pixels(kNoteSignSize * kNoteSignSize, static_cast<std::uint8_t>(Index(Colour::Black)));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (art[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
                pixels[static_cast<std::size_t>((y + 1) * kNoteSignSize + x + 1)] = ink;
            }
        }
    }
    return ImageBlock::FromPixels(kNoteSignSize, kNoteSignSize, pixels);
}

// The four corners from the hex's top corner: each clear of the icons and
// inside the outline.
struct Corner {
    int dx, dy;
};
constexpr std::array<Corner, 4> kCorners = {{{-11, 8}, {5, 8}, {-11, 39}, {5, 39}}};

}  // namespace

const ImageBlock& MarkSign(std::string_view name) {
    static const std::array<ImageBlock, kHexMarks.size()> signs = [] {
        std::array<ImageBlock, kHexMarks.size()> out;
        for (const MarkArt& m : kMarkArt) out[static_cast<std::size_t>(m.mark)] = signOf(m.art, Colour::White);
        return out;
    }();
    static const ImageBlock unknown = signOf(kUnknownArt, Colour::White);
    const auto mark = HexMarkNamed(name);
    return mark ? signs[static_cast<std::size_t>(*mark)] : unknown;
}

const ImageBlock& NoteTextSign() {
    static const ImageBlock sign = signOf(kTextArt, Colour::Yellow);
    return sign;
}

void PlaceNoteSigns(Surface& g, int x, int y, const HexNote& note) {
    std::vector<const ImageBlock*> signs;
    for (const std::string_view name : MarkNames(note.marks)) signs.push_back(&MarkSign(name));
    if (!note.text.empty()) signs.push_back(&NoteTextSign());
    for (std::size_t i = 0; i < signs.size() && i < kCorners.size(); ++i) {
        const int at_x = x + kCorners[i].dx, at_y = y + kCorners[i].dy;
        // A block is only ever put wholly on the surface.
        if (at_x < 0 || at_y < 0 || at_x + kNoteSignSize > g.Width() || at_y + kNoteSignSize > g.Height()) continue;
        g.PutImage(at_x, at_y, *signs[i], PutMode::Copy);
    }
}

void DrawAreaNoteSigns(Surface& g, const HexArea& area, std::span<const HexNote> notes) {
    for (const HexNote& note : notes) {
        if (note.hex < 1 || note.hex > kHexCount) continue;
        const Hex hex = Hex::FromRecordNumber(note.hex);
        if (!area.Contains(hex)) continue;
        const Point at = area.TopCorner(hex);
        PlaceNoteSigns(g, at.x, at.y, note);
    }
}

}  // namespace vh
