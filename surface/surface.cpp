#include "surface/surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "surface/glyphs.h"

namespace vh {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// Turtle numbers and the pen stay well inside int arithmetic.
constexpr int kTurtleLimit = 1 << 20;

// Keeps the low four bits, so 17 becomes 1 and -1 becomes 15. SetDrawingColour and the turtle's C
// command clamp instead, where 17 becomes 15.
std::uint8_t colourIndex(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// Eight pixels in one word: byte k of the word (in memory order) is pixel k.
static_assert(std::endian::native == std::endian::little, "pixel words assume little-endian");
// Times a colour, this puts the colour into all eight bytes; as a mask, it keeps the lowest bit of
// each byte.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// Bit 7 goes to the lowest byte, which is the first pixel in memory. For example 0x81 sets bytes 0
// and 7 and gives 0x0100000000000001.
constexpr std::uint64_t spreadBits(unsigned bits) {
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k) {
        if ((bits & (0x80u >> k)) != 0) {
            word |= std::uint64_t{1} << (8 * k);
        }
    }
    return word;
}

// For each byte of a plane strip or glyph row, its 8 pixels as 0 or 1 bytes,
// bit 7 the first pixel.
struct SpreadTable {
    std::uint64_t words[256];
    constexpr SpreadTable() : words{} {
        for (unsigned b = 0; b < 256; ++b) {
            words[b] = spreadBits(b);
        }
    }
};
// Filled in at compile time. An entry times a colour is a glyph row in that ink on colour 0. An
// entry shifted left by p is plane p's share of eight pixels, so four shifted entries joined with
// OR make whole colours.
constexpr SpreadTable kSpread;

// The inverse: bit p of each of 8 pixels gathered into one strip byte, the
// first pixel into bit 7.
std::uint8_t gatherPlane(std::uint64_t pixels, int plane) {
    const std::uint64_t bits = (pixels >> plane) & kOnes;
    // In the top byte of the product, pixel k's bit meets the multiplier byte worth 1 << (7 - k),
    // so pixel 0 lands in bit 7. Each byte of the product sums different powers of two and stays
    // below 256, so no carry from a lower byte disturbs the result. A word with only pixel 0 set
    // gives 0x80.
    return static_cast<std::uint8_t>((bits * 0x8040201008040201ull) >> 56);
}

// memcpy allows an address of any alignment, which matters because runs start at any x. The caller
// must make sure that eight bytes are there to read.
std::uint64_t loadEight(const std::uint8_t* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    return w;
}

void storeEight(std::uint8_t* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

// Index of the last `value` in [begin, end), or -1.
int lastIndexOf(const std::uint8_t* row, int begin, int end, std::uint8_t value) {
    // Without this test a negative length would turn into a huge unsigned one in the call below.
    // An empty range is normal here: RegionFill passes one when its seed stands at the left clip
    // edge.
    if (end <= begin) {
        return -1;
    }
    const void* hit = memrchr(row + begin, value, static_cast<std::size_t>(end - begin));
    return hit == nullptr ? -1 : static_cast<int>(static_cast<const std::uint8_t*>(hit) - row);
}

// Index of the first `value` in [begin, end), or -1.
int firstIndexOf(const std::uint8_t* row, int begin, int end, std::uint8_t value) {
    if (end <= begin) {
        return -1;
    }
    const void* hit = std::memchr(row + begin, value, static_cast<std::size_t>(end - begin));
    return hit == nullptr ? -1 : static_cast<int>(static_cast<const std::uint8_t*>(hit) - row);
}

}  // namespace

// Negative sizes count as 0, and the inclusive right and lower clip bounds are then -1. Text gets
// whole cells only: 640 by 350 pixels give 80 columns and 350 / 16 = 21 rows, with 14 pixel lines
// left over.
Surface::Surface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_),
      textRows_(height_ / kCellHeight),
      textColumns_(width_ / kCellWidth),
      glyphs_(BuiltInGlyphs()),
      clipX2_(width_ - 1),
      clipY2_(height_ - 1) {}

void Surface::EnterGraphicsScreen() {
    // The clip window must be opened before the fill, because fillRect stops at its edges and
    // would leave the old picture outside it. Pen position and colours are not reset here.
    clipX1_ = 0;
    clipY1_ = 0;
    clipX2_ = width_ - 1;
    clipY2_ = height_ - 1;
    fillRect(0, 0, width_ - 1, height_ - 1, 0);
    textRow_ = 1;
    textColumn_ = 1;
    finishOperation();
}

void Surface::SetForegroundColour(int colour) { foreground_ = colourIndex(colour); }

// ---------------------------------------------------------------- text

void Surface::SetTextPosition(int row, int column) {
    // The inner max keeps the range valid on a surface too small for one cell, where std::clamp
    // would otherwise get an upper bound of 0 below its lower bound of 1.
    textRow_ = std::clamp(row, 1, std::max(textRows_, 1));
    textColumn_ = std::clamp(column, 1, std::max(textColumns_, 1));
}

// The pointer is kept and the table is not copied, so it must outlive its use here. It must hold
// 256 glyphs, since DrawCell indexes it with any byte and ReadTextCell may compare them all.
void Surface::SetGlyphTable(const std::uint8_t* table) { glyphs_ = table != nullptr ? table : BuiltInGlyphs(); }

void Surface::DrawCell(int row, int column, std::uint8_t code, const std::uint8_t* table) {
    if (row < 1 || row > textRows_ || column < 1 || column > textColumns_) {
        return;
    }
    const int x0 = kCellWidth * (column - 1);
    const int y0 = kCellHeight * (row - 1);
    const std::uint8_t* glyph = table + code * kGlyphBytes;
    const std::uint8_t ink = static_cast<std::uint8_t>(foreground_);
    const bool wholeCellInClip = InClip(x0, y0) && InClip(x0 + kCellWidth - 1, y0 + kCellHeight - 1);
    for (int r = 0; r < kCellHeight; ++r) {
        const std::uint8_t bits = glyph[r];
        if (wholeCellInClip) {
            std::uint8_t* p = &pixels_[static_cast<std::size_t>(y0 + r) * width_ + x0];
            const std::uint64_t word = kSpread.words[bits] * ink;
            changed_ |= loadEight(p) != word;
            storeEight(p, word);
        } else {
            for (int c = 0; c < kCellWidth; ++c) {
                Plot(x0 + c, y0 + r, (bits & (0x80 >> c)) != 0 ? ink : 0);
            }
        }
    }
}

void Surface::scrollTextUp() {
    // Scrolling moves the full width and height of the buffer by 16 pixel lines, whatever the clip
    // window is, and blanks the 16 lines at the bottom.
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * kCellHeight;
    if (pixels_.size() <= rowBytes) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
    } else {
        // Source and target overlap whenever more than two text rows' worth of pixels is held, so
        // this has to be memmove and not memcpy.
        std::memmove(pixels_.data(), pixels_.data() + rowBytes, pixels_.size() - rowBytes);
        std::fill(pixels_.end() - static_cast<std::ptrdiff_t>(rowBytes), pixels_.end(), 0);
    }
    changed_ = true;
}

void Surface::writeCells(int& rowAt, int& columnAt, std::string_view text, const std::uint8_t* table) {
    if (textRows_ == 0 || textColumns_ == 0) {
        return;
    }
    int row = rowAt, column = columnAt;
    for (char ch : text) {
        if (column > textColumns_) {
            column = 1;
            ++row;
        }
        if (row > textRows_) {
            scrollTextUp();
            row = textRows_;
        }
        DrawCell(row, column, static_cast<std::uint8_t>(ch), table);
        ++column;
    }
    rowAt = row;
    columnAt = column;
    finishOperation();
}

void Surface::WriteText(std::string_view text) { writeCells(textRow_, textColumn_, text, glyphs_); }

void Surface::WriteText(std::string_view text, const std::uint8_t* table) {
    writeCells(textRow_, textColumn_, text, table != nullptr ? table : BuiltInGlyphs());
}

void Surface::WriteTextAt(int row, int column, std::string_view text, const std::uint8_t* table) {
    row = std::clamp(row, 1, std::max(textRows_, 1));
    column = std::clamp(column, 1, std::max(textColumns_, 1));
    writeCells(row, column, text, table != nullptr ? table : BuiltInGlyphs());
}

void Surface::WriteTextLine(std::string_view text) {
    WriteText(text);
    // Resetting the column here also cancels a wrap still waiting from WriteText, so a text of
    // exactly 80 characters on an 80 column screen takes one row and not two.
    textColumn_ = 1;
    // The scroll, if any, waits for the next character.
    textRow_ = std::min(textRow_ + 1, textRows_ + 1);
}

int Surface::ReadTextCell(int row, int column, const std::uint8_t* table) const {
    if (row < 1 || row > textRows_ || column < 1 || column > textColumns_) {
        return 32;
    }
    const int x0 = kCellWidth * (column - 1);
    const int y0 = kCellHeight * (row - 1);
    std::uint8_t cell[kGlyphBytes];
    for (int r = 0; r < kCellHeight; ++r) {
        const std::uint8_t* p = &pixels_[static_cast<std::size_t>(y0 + r) * width_ + x0];
        std::uint8_t bits = 0;
        for (int c = 0; c < kCellWidth; ++c) {
            bits = static_cast<std::uint8_t>((bits << 1) | (p[c] != 0 ? 1 : 0));
        }
        cell[r] = bits;
    }
    if (table == nullptr) {
        table = BuiltInGlyphs();
    }
    // The blank first, so that a blank cell reads as a blank rather than as
    // the first of the other empty glyphs.
    if (std::memcmp(table + 32 * kGlyphBytes, cell, kGlyphBytes) == 0) {
        return 32;
    }
    for (int code = 0; code < 256; ++code) {
        if (std::memcmp(table + code * kGlyphBytes, cell, kGlyphBytes) == 0) {
            return code;
        }
    }
    return 32;
}

// ---------------------------------------------------------------- lines and boxes

void Surface::drawLine(int x1, int y1, int x2, int y2, std::uint8_t colour, std::uint16_t style) {
    // Step from the end with the smaller x (the smaller y when vertical).
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // 64 bits are needed for the products below: pen coordinates reach 1 << 20 either way, so two
    // differences of 1 << 21 multiply to 1 << 42.
    const std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
    const std::int64_t dyRaw = static_cast<std::int64_t>(y2) - y1;
    const int sy = dyRaw < 0 ? -1 : 1;
    const std::int64_t dy = dyRaw < 0 ? -dyRaw : dyRaw;
    // The line takes one pixel per step along its longer axis and now and then moves along the
    // shorter one. At equal lengths x leads.
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;

    // A solid line with both ends in the clip window lies wholly inside it:
    // the same steps, with no test per pixel.
    if (style == kSolidLine && InClip(x1, y1) && InClip(x2, y2)) {
        const std::ptrdiff_t down = sy * static_cast<std::ptrdiff_t>(width_);
        const std::ptrdiff_t majorStep = xMajor ? 1 : down;
        const std::ptrdiff_t minorStep = xMajor ? down : 1;
        std::uint8_t* p = &pixels_[static_cast<std::size_t>(y1) * width_ + x1];
        const int steps = static_cast<int>(major);
        const int rise = static_cast<int>(minor);
        // acc tells when the minor step is due. With 5 steps and a rise of 2 it goes 2, so step
        // and drop to -3; then -1; then 1, so step and drop to -4; then -2 and 0. The minor moves
        // fall on steps 1 and 3, and the line ends exactly 2 across.
        int acc = 0;
        // XOR leaves 0 where the pixel already had the colour. The ORed results therefore stay 0
        // when the whole line redraws what was there, and changed_ is then left as it was.
        std::uint8_t diff = *p ^ colour;
        *p = colour;
        for (int i = 1; i <= steps; ++i) {
            p += majorStep;
            acc += rise;
            if (acc > 0) {
                p += minorStep;
                acc -= steps;
            }
            diff |= *p ^ colour;
            *p = colour;
        }
        changed_ |= diff != 0;
        return;
    }

    // Only the steps whose major coordinate lies in the clip window matter.
    std::int64_t first = 0;
    std::int64_t last = major;
    if (xMajor) {
        // Step i lies at x1 + i, so the window's edges turn straight into step numbers: x1 = -10
        // with clipX1_ = 0 starts at step 10. This also bounds the loop for very long lines.
        first = std::max<std::int64_t>(first, static_cast<std::int64_t>(clipX1_) - x1);
        last = std::min<std::int64_t>(last, static_cast<std::int64_t>(clipX2_) - x1);
    } else if (sy > 0) {
        first = std::max<std::int64_t>(first, static_cast<std::int64_t>(clipY1_) - y1);
        last = std::min<std::int64_t>(last, static_cast<std::int64_t>(clipY2_) - y1);
    } else {
        // This line climbs, so step i lies at y1 - i and the two edges change roles: the lower
        // edge of the window gives the first step and the upper edge the last.
        first = std::max<std::int64_t>(first, static_cast<std::int64_t>(y1) - clipY2_);
        last = std::min<std::int64_t>(last, static_cast<std::int64_t>(y1) - clipY1_);
    }
    if (first > last) {
        return;
    }
    // m = ceil(i * minor / major); acc = i * minor - m * major stays in (-major, 0].
    std::int64_t m = major == 0 ? 0 : (first * minor + major - 1) / major;
    // Starting at step 3 of a line with major 5 and minor 2 gives m = (6 + 4) / 5 = 2 and acc = 6
    // - 10 = -4, the same as stepping there from 0. Cutting a line therefore does not shift the
    // pixels that remain.
    std::int64_t acc = first * minor - m * major;
    for (std::int64_t i = first; i <= last; ++i) {
        if (i > first) {
            acc += minor;
            if (acc > 0) {
                ++m;
                acc -= major;
            }
        }
        // The highest style bit belongs to step 0 and the pattern repeats every 16 steps. Steps
        // count from the line's own end and not from the clip edge, so dashes keep their places
        // when the line is cut. The test comes after acc and m have moved on, so gaps do not bend
        // the line.
        if ((style & (0x8000u >> (i & 15))) == 0) {
            continue;
        }
        const std::int64_t x = xMajor ? x1 + i : x1 + m;
        const std::int64_t y = xMajor ? y1 + sy * m : y1 + sy * i;
        // The range of steps bounds the major coordinate alone; the minor one can still lie
        // outside the window.
        if (x >= clipX1_ && x <= clipX2_ && y >= clipY1_ && y <= clipY2_) {
            Plot(static_cast<int>(x), static_cast<int>(y), colour);
        }
    }
}

void Surface::DrawLine(int x1, int y1, int x2, int y2) { DrawLine(x1, y1, x2, y2, foreground_); }

void Surface::DrawLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    // The colour of a line also becomes the drawing colour, which later turtle commands use until
    // they set another.
    drawing_ = colourIndex(colour);
    drawLine(x1, y1, x2, y2, static_cast<std::uint8_t>(drawing_), style);
    finishOperation();
}

void Surface::DrawBox(int x1, int y1, int x2, int y2) { DrawBox(x1, y1, x2, y2, foreground_); }

void Surface::DrawBox(int x1, int y1, int x2, int y2, int colour) {
    drawing_ = colourIndex(colour);
    const auto c = static_cast<std::uint8_t>(drawing_);
    // The four sides share corner pixels, which does no harm in one solid colour. Calling the
    // private drawLine keeps the box a single operation with one finishOperation at its end.
    drawLine(x1, y1, x2, y1, c, kSolidLine);
    drawLine(x1, y2, x2, y2, c, kSolidLine);
    drawLine(x1, y1, x1, y2, c, kSolidLine);
    drawLine(x2, y1, x2, y2, c, kSolidLine);
    finishOperation();
}

// Corners may come in any order. The result can be empty, with x2 below x1 or y2 below y1, and
// callers have to handle that: fillRect through its loop bound and fillRun, CopyArea with a test
// of its own.
Rect Surface::orderedInClip(int x1, int y1, int x2, int y2) const {
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    return {std::max(x1, clipX1_), std::max(y1, clipY1_), std::min(x2, clipX2_), std::min(y2, clipY2_)};
}

void Surface::fillRect(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const Rect r = orderedInClip(x1, y1, x2, y2);
    for (int y = r.y1; y <= r.y2; ++y) {
        // The word is made from the colour directly and not through rowWord, so box fills and
        // clears are solid whatever tile is selected.
        fillRun(&pixels_[static_cast<std::size_t>(y) * width_], r.x1, r.x2, kOnes * colour);
    }
}

void Surface::FillBox(int x1, int y1, int x2, int y2, int colour) {
    drawing_ = colourIndex(colour);
    fillRect(x1, y1, x2, y2, static_cast<std::uint8_t>(drawing_));
    finishOperation();
}

// ---------------------------------------------------------------- region fills

// The colours of pixels x = 0..7 (mod 8) of row y, one per byte: the fill
// colour, or, while a tile is in use, the tile's colours for row y.
std::uint64_t Surface::rowWord(int y, std::uint8_t colour) const {
    if (tileRows_ == 0) {
        return kOnes * colour;
    }
    // The row is taken from the screen's y and not from the top of the shape, so neighbouring
    // areas filled with one tile join without a seam.
    return tiles_[tileInUse_].rows[static_cast<std::size_t>(y % tileRows_)];
}

namespace {

// True when all n pixels from p already hold the colours of `word`, which
// gives pixel p[0] in its first byte and repeats every 8 pixels.
bool runHolds(const std::uint8_t* p, int n, std::uint64_t word) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        if (loadEight(p + i) != word) {
            return false;
        }
    }
    for (; i < n; ++i) {
        if (p[i] != static_cast<std::uint8_t>(word >> (8 * (i & 7)))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Sets row[xl..xr] to the colours of `word` (pixel x takes byte x mod 8).
// Both repeat every 8 pixels, so eight at a time from xl on with the word
// turned to start at xl, and the last eight with it turned to start there.
// A run that holds its colours already is left alone; once this operation
// has changed a pixel, nothing more needs comparing.
// Inlined into its callers: a hex takes 54 short runs.
[[gnu::always_inline]] inline void Surface::fillRun(std::uint8_t* row, int xl, int xr, std::uint64_t word) {
    if (xr < xl) {
        return;
    }
    const int n = xr - xl + 1;
    std::uint8_t* p = row + xl;
    // The word is laid out for x = 0, so it is turned until the byte for xl comes first. For xl =
    // 3 it turns by 24 bits and byte 3 becomes byte 0.
    const std::uint64_t first = std::rotr(word, 8 * (xl & 7));
    if (!changed_) {
        if (runHolds(p, n, first)) {
            return;
        }
        changed_ = true;
    }
    // A run shorter than eight pixels is written byte by byte, because an eight byte store would
    // spill over its right end.
    if (n < 8) {
        for (int i = 0; i < n; ++i) {
            p[i] = static_cast<std::uint8_t>(first >> (8 * i));
        }
        return;
    }
    const int lastAt = n - 8;
    // The last store may overlap the one before it, which replaces a loop over the remainder. For
    // x = 0 to 12 there is one store at 0 and one at 5, the latter with the word turned by 5
    // bytes, so the shared pixels get the same colours twice.
    const std::uint64_t lastWord = std::rotr(word, 8 * ((xr - 7) & 7));
    // True when all eight bytes are equal, as for a solid colour or a plain tile row; the run then
    // needs no pattern.
    if (word == kOnes * (word & 0xFF)) {
        std::memset(p, static_cast<int>(word & 0xFF), static_cast<std::size_t>(n));
        return;
    }
    for (int i = 0; i + 8 <= n; i += 8) {
        storeEight(p + i, first);
    }
    storeEight(p + lastAt, lastWord);
}

// Pushes one seed for each run of non-border pixels in row y, within
// [xl, xr], that the fill has not reached yet.
//
// A filled run is always a whole maximal run of non-border pixels, and
// unfilled pixels keep their colours, so a run is either wholly filled or
// wholly not, and its first pixel tells which.
void Surface::pushNeighbourRuns(int y, int xl, int xr, std::uint8_t border) {
    const std::uint8_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
    const std::uint8_t* seen = &visited_[static_cast<std::size_t>(y) * width_];
    int x = xl;
    while (x <= xr) {
        while (x <= xr && row[x] == border) {
            ++x;
        }
        if (x > xr) {
            break;
        }
        // A run may be pushed again before it is filled, for instance when two runs of the row
        // above both touch it. RegionFill drops the later seed when it comes off the stack.
        if (seen[x] != visitStamp_) {
            fillStack_.push_back(x);
            fillStack_.push_back(y);
        }
        const int next = firstIndexOf(row, x, xr + 1, border);
        if (next < 0) {
            break;
        }
        x = next + 1;
    }
}

void Surface::RegionFill(int x, int y, int borderColour, int fillColour, std::span<const std::uint8_t> pattern) {
    const auto border = colourIndex(borderColour);
    // A start outside the clip window or on the border colour fills nothing. This test also makes
    // sure the first seed stands on a pixel that can be filled.
    if (!InClip(x, y) || pixels_[static_cast<std::size_t>(y) * width_ + x] == border) {
        return;
    }
    // A new stamp marks this fill's runs; the marks are cleared only when the
    // stamp wraps.
    if (visited_.size() != pixels_.size()) {
        visited_.assign(pixels_.size(), 0);
        visitStamp_ = 0;
    }
    // Stamp 0 means not visited. After a wrap, marks of long past fills could equal a new stamp
    // and pass for filled runs, so they are wiped and counting starts again at 1.
    if (++visitStamp_ == 0) {
        std::fill(visited_.begin(), visited_.end(), 0);
        visitStamp_ = 1;
    }

    useTile(pattern);
    const auto fill = colourIndex(fillColour);

    fillStack_.clear();
    fillStack_.push_back(x);
    fillStack_.push_back(y);
    while (!fillStack_.empty()) {
        // Seeds are stored as x and then y, so y comes off first; the push in pushNeighbourRuns
        // must keep that order.
        const int sy = fillStack_.back();
        fillStack_.pop_back();
        const int sx = fillStack_.back();
        fillStack_.pop_back();
        const std::size_t rowStart = static_cast<std::size_t>(sy) * width_;
        std::uint8_t* row = &pixels_[rowStart];
        std::uint8_t* seen = &visited_[rowStart];
        if (seen[sx] == visitStamp_) {
            continue;
        }
        // The seed is widened both ways to the nearest border pixel, with the clip edges acting as
        // borders too. The seed itself is known not to be border, so the search to the left can
        // stop before it.
        const int leftBorder = lastIndexOf(row, clipX1_, sx, border);
        const int xl = leftBorder < 0 ? clipX1_ : leftBorder + 1;
        const int rightBorder = firstIndexOf(row, sx, clipX2_ + 1, border);
        const int xr = rightBorder < 0 ? clipX2_ : rightBorder - 1;
        // Marks and not colours tell what is done. A tile can paint colours other than the
        // border's, and those pixels would look unfilled again and keep the loop going without
        // end.
        std::memset(seen + xl, visitStamp_, static_cast<std::size_t>(xr - xl + 1));
        fillRun(row, xl, xr, rowWord(sy, fill));
        // Just the columns xl to xr are looked at in the rows above and below, so the fill spreads
        // up, down and sideways but does not slip through a diagonal gap in the border.
        if (sy > clipY1_) {
            pushNeighbourRuns(sy - 1, xl, xr, border);
        }
        if (sy < clipY2_) {
            pushNeighbourRuns(sy + 1, xl, xr, border);
        }
    }
    // While tileRows_ is not 0, rowWord and fillRows take the tile and ignore the colour. Left
    // set, it would make the next FillRows come out tiled.
    tileRows_ = 0;
}

// Selects the tile of `pattern` for fillRun (none when it is empty) until
// tileRows_ is set back to 0.
void Surface::useTile(std::span<const std::uint8_t> pattern) {
    tileRows_ = 0;
    if (pattern.empty()) {
        return;
    }
    // A tile row is four bytes, one per plane, so 256 bytes are 64 rows. Bytes beyond that are
    // ignored, both for the lookup and for the decoding.
    const std::size_t bytes = std::min<std::size_t>(pattern.size(), 256);
    pattern = pattern.first(bytes);
    // The map fills hex after hex with a few tiles: those met last are kept.
    DecodedTile* tile = nullptr;
    for (DecodedTile& t : tiles_) {
        if (t.pattern.size() == bytes && std::memcmp(t.pattern.data(), pattern.data(), bytes) == 0) {
            tile = &t;
            break;
        }
    }
    if (tile == nullptr) {
        constexpr std::size_t kKeptTiles = 16;
        if (tiles_.size() < kKeptTiles) {
            tile = &tiles_.emplace_back();
        } else {
            // With 16 tiles kept, new ones overwrite the slots in turn, whether or not a slot was
            // used lately.
            tile = &tiles_[nextTile_];
            nextTile_ = (nextTile_ + 1) % kKeptTiles;
        }
        tile->pattern.assign(pattern.begin(), pattern.end());
        // Rounds up, so 6 bytes make 2 rows; the two planes missing from the second row count as 0
        // below.
        const int rows = static_cast<int>((bytes + 3) / 4);
        tile->rows.assign(static_cast<std::size_t>(rows), 0);
        for (int r = 0; r < rows; ++r) {
            std::uint64_t colours = 0;
            for (int p = 0; p < 4; ++p) {
                const std::size_t at = static_cast<std::size_t>(r) * 4 + p;
                // Byte p of the row supplies bit p of the colours. The bytes 0xFF, 0, 0xFF, 0 set
                // bits 0 and 2 and give eight pixels of colour 5.
                colours |= (at < bytes ? kSpread.words[pattern[at]] : 0) << p;
            }
            tile->rows[static_cast<std::size_t>(r)] = colours;
        }
    }
    tileInUse_ = static_cast<std::size_t>(tile - tiles_.data());
    tileRows_ = static_cast<int>(tile->rows.size());
}

void Surface::fillRows(int x0, int y0, std::span<const RowSpan> rows, std::uint8_t colour) {
    // The tile row of y, kept in step with y rather than divided out per row.
    int tileRow = 0;
    // Chosen so that the first visible row, whose y is at least 0, cannot equal lastY + 1. That
    // row finds its tile row by division, and the following ones step on from it.
    int lastY = -2;
    const std::uint64_t* tileColours = tileRows_ != 0 ? tiles_[tileInUse_].rows.data() : nullptr;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int y = y0 + static_cast<int>(k);
        if (y < clipY1_ || y > clipY2_) {
            continue;
        }
        // rows[k] holds inclusive x offsets from x0 for the line y0 + k. If clipping leaves
        // nothing, xr falls below xl and fillRun returns at once.
        const int xl = std::max(x0 + rows[k].first, clipX1_);
        const int xr = std::min(x0 + rows[k].last, clipX2_);
        std::uint64_t word = kOnes * colour;
        if (tileRows_ != 0) {
            tileRow = y == lastY + 1 ? (tileRow + 1 == tileRows_ ? 0 : tileRow + 1) : y % tileRows_;
            lastY = y;
            word = tileColours[tileRow];
        }
        fillRun(&pixels_[static_cast<std::size_t>(y) * width_], xl, xr, word);
    }
}

void Surface::FillRows(int x0, int y0, std::span<const RowSpan> rows, int fillColour) {
    drawing_ = colourIndex(fillColour);
    fillRows(x0, y0, rows, static_cast<std::uint8_t>(drawing_));
    finishOperation();
}

void Surface::TileRows(int x0, int y0, std::span<const RowSpan> rows, std::span<const std::uint8_t> pattern) {
    // An empty pattern selects no tile, and fillRows would then paint solid colour 0 in its place.
    // TileFill leaves early for the same reason.
    if (pattern.empty()) {
        return;
    }
    useTile(pattern);
    fillRows(x0, y0, rows, 0);
    tileRows_ = 0;
    finishOperation();
}

// With one colour given, the fill spreads until it meets that same colour, so the outline must
// already be drawn in it.
void Surface::FloodFill(int x, int y, int fillColour) { FloodFill(x, y, fillColour, fillColour); }

void Surface::FloodFill(int x, int y, int fillColour, int borderColour) {
    drawing_ = colourIndex(fillColour);
    RegionFill(x, y, borderColour, fillColour, {});
    finishOperation();
}

void Surface::TileFill(int x, int y, std::span<const std::uint8_t> pattern) {
    if (pattern.empty()) {
        return;
    }
    // The outline must be in the current foreground colour. The fill colour 0 has no effect, as
    // the tile supplies the colours; the drawing colour is left unchanged.
    RegionFill(x, y, foreground_, 0, pattern);
    finishOperation();
}

// ---------------------------------------------------------------- turtle strings

namespace {

// Reads a turtle string; blanks and tabs count for nothing anywhere.
class TurtleReader {
public:
    explicit TurtleReader(std::string_view text) : text_(text) {}

    bool AtEnd() {
        skipBlanks();
        return at_ >= text_.size();
    }
    // The caller must have seen AtEnd return false first, because the character is read with no
    // bounds test. Small letters come back as capitals, so commands work in either case.
    char NextLetter() {
        skipBlanks();
        const char c = text_[at_++];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    bool Accept(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // An optional signed decimal number. `present` says whether a sign or a
    // digit was there, `signedForm` whether it carried an explicit sign.
    int Number(bool& present, bool& signedForm) {
        int sign = 1;
        signedForm = false;
        if (Accept('+')) {
            signedForm = true;
        } else if (Accept('-')) {
            signedForm = true;
            sign = -1;
        }
        // A sign with no digits counts as a number of value 0, so "U-" moves by 0 while a bare "U"
        // moves by 1.
        present = signedForm;
        int value = 0;
        for (;;) {
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') {
                break;
            }
            // Limiting the value after each digit keeps the next value * 10 within int however
            // many digits follow. Blanks between digits are skipped, so "1 2" reads as 12.
            value = std::min(value * 10 + (text_[at_] - '0'), kTurtleLimit);
            present = true;
            ++at_;
        }
        return sign * value;
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

struct Step {
    char letter;
    int dx, dy;
};
// The direction of each letter as a unit step, with y growing downwards. E, F, G and H are
// diagonals, so a count of 3 moves three pixels along both axes.
constexpr Step kSteps[] = {
    {'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
    {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1},
};

}  // namespace

// Reads the commands of a turtle string and hands each movement and colour
// to `emit` in order.
template <typename Emit>
void TurtlePath::Read(std::string_view text, Emit&& emit) {
    // B and N are remembered until a movement uses them, and a colour command in between does not
    // use them up: "BC4R5" moves without drawing and leaves colour 4 set. They combine in either
    // order.
    TurtleReader in(text);
    bool moveOnly = false;   // B, until the next movement
    bool returnPen = false;  // N, likewise
    while (!in.AtEnd()) {
        const char letter = in.NextLetter();
        bool present = false;
        bool signedForm = false;
        if (letter == 'B') {
            moveOnly = true;
            continue;
        }
        if (letter == 'N') {
            returnPen = true;
            continue;
        }
        if (letter == 'C') {
            // A C without a number selects colour 0, and larger numbers stop at 15.
            emit(Command{Kind::Colour, false, false, std::clamp(in.Number(present, signedForm), 0, 15), 0});
            continue;
        }
        Command move{Kind::Relative, moveOnly, returnPen, 0, 0};
        if (letter == 'M') {
            const int first = in.Number(present, signedForm);
            // The sign of the first number alone decides: "M+5,3" moves by 5 and 3, while "M5,-3"
            // goes to the point 5, -3.
            const bool relative = signedForm;
            if (in.Accept(',')) {
                bool secondSigned = false;
                move = {relative ? Kind::Relative : Kind::Absolute, moveOnly, returnPen, first,
                        in.Number(present, secondSigned)};
            } else {
                // "M x": relative moves keep the row, absolute ones the pen's y.
                move = {relative ? Kind::Relative : Kind::AbsoluteX, moveOnly, returnPen, first, 0};
            }
        } else {
            const Step* step = nullptr;
            for (const Step& s : kSteps) {
                if (s.letter == letter) {
                    step = &s;
                    break;
                }
            }
            if (step == nullptr) {
                // An unknown letter is dropped without clearing B or N. Its digits, if it has
                // some, come round as unknown letters and are dropped too.
                continue;  // anything else is not a command of ours
            }
            int n = in.Number(present, signedForm);
            if (!present) {
                n = 1;
            }
            move = {Kind::Relative, moveOnly, returnPen, step->dx * n, step->dy * n};
        }
        emit(move);
        moveOnly = false;
        returnPen = false;
    }
}

TurtlePath::TurtlePath(std::string_view commands) {
    // Parsing and tracing happen once here, so a path drawn many times does not repeat them.
    Read(commands, [this](const Command& c) { commands_.push_back(c); });
    traceRelative();
}

namespace {

// How far a traced path may reach from its start, and how many pixels it may
// hold; longer paths are run command by command.
constexpr int kTracedReach = 1024;
constexpr std::size_t kTracedPixels = 1 << 16;

// Calls pixel(x, y) for every pixel of the unclipped line drawLine draws from
// (x1, y1) to (x2, y2): the same steps from the same end.
template <typename Pixel>
void forEachLinePixel(int x1, int y1, int x2, int y2, Pixel&& pixel) {
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The stepping must agree with the solid line in drawLine, or a path would look different when
    // traced and when run by commands. Plain int is enough, as the traced moves stay within
    // kTracedReach.
    const int dx = x2 - x1;
    const int sy = y2 < y1 ? -1 : 1;
    const int dy = (y2 - y1) * sy;
    const bool xMajor = dx >= dy;
    const int steps = xMajor ? dx : dy;
    const int rise = xMajor ? dy : dx;
    int x = x1;
    int y = y1;
    int acc = 0;
    pixel(x, y);
    for (int i = 1; i <= steps; ++i) {
        if (xMajor) {
            ++x;
        } else {
            y += sy;
        }
        acc += rise;
        if (acc > 0) {
            if (xMajor) {
                y += sy;
            } else {
                ++x;
            }
            acc -= steps;
        }
        pixel(x, y);
    }
}

}  // namespace

void TurtlePath::traceRelative() {
    struct Pixel {
        int dx, dy, colour;
    };
    std::vector<Pixel> pixels;
    int x = 0;
    int y = 0;
    int colour = -1;
    for (const Command& c : commands_) {
        if (c.kind == Kind::Colour) {
            colour = c.a;
            continue;
        }
        if (c.kind != Kind::Relative || std::abs(c.a) > kTracedReach || std::abs(c.b) > kTracedReach) {
            return;
        }
        const int tx = x + c.a;
        const int ty = y + c.b;
        if (std::abs(tx) > kTracedReach || std::abs(ty) > kTracedReach) {
            return;
        }
        if (!c.moveOnly) {
            if (pixels.size() + static_cast<std::size_t>(std::max(std::abs(c.a), std::abs(c.b))) + 1 > kTracedPixels) {
                return;
            }
            forEachLinePixel(x, y, tx, ty, [&](int px, int py) { pixels.push_back({px, py, colour}); });
        }
        if (!c.returnPen) {
            x = tx;
            y = ty;
        }
    }
    relative_ = true;
    endX_ = x;
    endY_ = y;
    endColour_ = colour;
    if (pixels.empty()) {
        return;
    }
    minX_ = maxX_ = pixels.front().dx;
    minY_ = maxY_ = pixels.front().dy;
    for (const Pixel& p : pixels) {
        minX_ = std::min(minX_, p.dx);
        maxX_ = std::max(maxX_, p.dx);
        minY_ = std::min(minY_, p.dy);
        maxY_ = std::max(maxY_, p.dy);
    }
    // Where no pixel is drawn in two colours, each is set once, in any
    // order: row by row. Otherwise the drawing order stays.
    std::vector<Pixel> sorted = pixels;
    std::sort(sorted.begin(), sorted.end(),
              [](const Pixel& a, const Pixel& b) { return std::tie(a.dy, a.dx) < std::tie(b.dy, b.dx); });
    bool oneColourEach = true;
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const Pixel& a = sorted[k - 1];
        const Pixel& b = sorted[k];
        if (a.dx == b.dx && a.dy == b.dy && a.colour != b.colour) {
            oneColourEach = false;
            break;
        }
    }
    if (oneColourEach) {
        const auto same = [](const Pixel& a, const Pixel& b) { return a.dx == b.dx && a.dy == b.dy; };
        sorted.erase(std::unique(sorted.begin(), sorted.end(), same), sorted.end());
        pixels = std::move(sorted);
    }
    pixels_.reserve(pixels.size());
    for (const Pixel& p : pixels) {
        pixels_.push_back({static_cast<std::int16_t>(p.dx), static_cast<std::int16_t>(p.dy),
                           static_cast<std::int8_t>(p.colour)});
    }
    if (std::all_of(pixels.begin(), pixels.end(), [&](const Pixel& p) { return p.colour == pixels.front().colour; })) {
        oneColour_ = pixels.front().colour;
        for (const Pixel& p : pixels) screenOffsets_.push_back(p.dy * kScreenWidth + p.dx);
    }
}

void Surface::RunTurtle(std::string_view commands) {
    TurtlePath::Read(commands, [this](const TurtlePath::Command& c) { runTurtleCommand(c); });
    finishOperation();
}

void Surface::RunTurtle(const TurtlePath& path) {
    // runRelativePath changes nothing when it returns false, so the commands can start afresh from
    // the same pen and colour.
    if (!path.relative_ || !runRelativePath(path)) {
        for (const TurtlePath::Command& c : path.commands_) {
            runTurtleCommand(c);
        }
    }
    finishOperation();
}

// Runs a traced path by setting its pixels, when no move of it can meet the
// pen's limits and all it draws lies inside the clip window; false, with
// nothing done, otherwise.
bool Surface::runRelativePath(const TurtlePath& path) {
    // Every stop of a traced path lies within 1024 of its start. A pen at most 1048576 - 1024 =
    // 1047552 from zero on both axes therefore cannot reach the limit, and no move would have been
    // clamped.
    if (std::abs(penX_) > kTurtleLimit - kTracedReach || std::abs(penY_) > kTurtleLimit - kTracedReach) {
        return false;
    }
    if (!path.pixels_.empty() &&
        !(InClip(penX_ + path.minX_, penY_ + path.minY_) && InClip(penX_ + path.maxX_, penY_ + path.maxY_))) {
        return false;
    }
    // The pen itself may be off the screen while the pixels drawn are on it, so this offset can be
    // negative. Adding a pixel's own offset brings it back into the buffer.
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(penY_) * width_ + penX_;
    std::uint8_t* const screen = pixels_.data();
    const auto startColour = static_cast<std::uint8_t>(drawing_);
    std::uint8_t diff = 0;
    if (path.oneColour_ != -2 && width_ == kScreenWidth) {
        const std::uint8_t colour = path.oneColour_ < 0 ? startColour : static_cast<std::uint8_t>(path.oneColour_);
        for (const std::int32_t offset : path.screenOffsets_) {
            std::uint8_t& at = screen[origin + offset];
            diff |= at ^ colour;
            at = colour;
        }
    } else {
        for (const TurtlePath::Pixel& p : path.pixels_) {
            const std::uint8_t colour = p.colour < 0 ? startColour : static_cast<std::uint8_t>(p.colour);
            std::uint8_t& at = screen[origin + static_cast<std::ptrdiff_t>(p.dy) * width_ + p.dx];
            diff |= at ^ colour;
            at = colour;
        }
    }
    changed_ |= diff != 0;
    // Pen and colour must end as the commands would have left them, since a following path starts
    // from there. An end colour of -1 means the path set none.
    penX_ += path.endX_;
    penY_ += path.endY_;
    if (path.endColour_ >= 0) {
        drawing_ = path.endColour_;
    }
    return true;
}

void Surface::MovePen(int x, int y) {
    // The limit keeps later sums of pen and move within int: both parts are at most 1 << 20.
    penX_ = std::clamp(x, -kTurtleLimit, kTurtleLimit);
    penY_ = std::clamp(y, -kTurtleLimit, kTurtleLimit);
}

void Surface::SetDrawingColour(int colour) { drawing_ = std::clamp(colour, 0, 15); }

void Surface::runTurtleCommand(const TurtlePath::Command& c) {
    int targetX = penX_;
    int targetY = penY_;
    switch (c.kind) {
        case TurtlePath::Kind::Colour:
            // Read has already limited the colour to 0 to 15, so it is stored as it is.
            drawing_ = c.a;
            return;
        case TurtlePath::Kind::Relative:
            targetX = penX_ + c.a;
            targetY = penY_ + c.b;
            break;
        case TurtlePath::Kind::Absolute:
            targetX = c.a;
            targetY = c.b;
            break;
        case TurtlePath::Kind::AbsoluteX:
            targetX = c.a;
            break;
    }
    // Clamping comes before drawing, so the line ends just where the pen will stand.
    targetX = std::clamp(targetX, -kTurtleLimit, kTurtleLimit);
    targetY = std::clamp(targetY, -kTurtleLimit, kTurtleLimit);
    if (!c.moveOnly) {
        // Clipping is left to drawLine, so the pen may travel outside the window and come back
        // without losing its place.
        drawLine(penX_, penY_, targetX, targetY, static_cast<std::uint8_t>(drawing_), kSolidLine);
    }
    if (!c.returnPen) {
        penX_ = targetX;
        penY_ = targetY;
    }
}

// ---------------------------------------------------------------- image blocks

ImageBlock Surface::CaptureImage(int x1, int y1, int x2, int y2) const {
    // The corners may be given in any order. The capture goes by the edges of the screen and not
    // by the clip window, so it can read pixels that drawing could not change.
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    const int w = std::min(x2 - x1 + 1, 0xFFFF);
    const int h = std::min(y2 - y1 + 1, 0xFFFF);
    ImageBlock block(w, h);
    for (int r = 0; r < h; ++r) {
        const int y = y1 + r;
        if (y < 0 || y >= height_) {
            continue;
        }
        const std::array<std::span<std::uint8_t>, 4> planes = {block.Plane(r, 0), block.Plane(r, 1),
                                                               block.Plane(r, 2), block.Plane(r, 3)};
        const int strip = block.StripBytes();
        const std::uint8_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
        for (int byte = 0; byte < strip; ++byte) {
            const int c0 = byte * 8;
            const int x = x1 + c0;
            // Eight pixels are taken at once if they belong to the block and lie on the screen;
            // otherwise the load would take in pixels from beyond the block or from another screen
            // row.
            if (c0 + 7 < w && x >= 0 && x + 7 < width_) {
                const std::uint64_t eight = loadEight(row + x);
                for (int p = 0; p < 4; ++p) {
                    planes[p][byte] = gatherPlane(eight, p);
                }
                continue;
            }
            // The right-hand end of the block, or a part off the screen.
            for (int c = c0; c < std::min(c0 + 8, w); ++c) {
                if (x1 + c < 0 || x1 + c >= width_) {
                    continue;
                }
                const std::uint8_t colour = row[x1 + c];
                for (int p = 0; p < 4; ++p) {
                    if ((colour & (1 << p)) != 0) {
                        // The leftmost column of a strip byte is bit 7: column 10 falls in byte 1
                        // with the mask 0x80 >> 2 = 0x20.
                        planes[p][byte] |= static_cast<std::uint8_t>(0x80 >> (c & 7));
                    }
                }
            }
        }
    }
    return block;
}

namespace {

// The operations are bitwise with no carry between bytes, so the same function serves one pixel or
// eight. Putting an image twice with Xor restores what was there before.
std::uint64_t combine(std::uint64_t screen, std::uint64_t image, PutMode mode) {
    switch (mode) {
        case PutMode::Or:
            return screen | image;
        case PutMode::Xor:
            return screen ^ image;
        case PutMode::Copy:
            break;
    }
    return image;
}

}  // namespace

const Surface::DecodedImage* Surface::decodedImage(const ImageBlock& block) {
    constexpr std::size_t kLargestDecoded = 2048;
    constexpr std::size_t kKeptImages = 64;
    const std::vector<std::uint8_t>& bytes = block.Bytes();
    // Large blocks are not worth a decoded copy; null tells PutImage to combine straight from the
    // planes.
    if (bytes.size() > kLargestDecoded) {
        return nullptr;
    }
    DecodedImage* image = nullptr;
    for (DecodedImage& d : images_) {
        if (d.source == bytes.data() && d.bytes.size() == bytes.size()) {
            image = &d;
            break;
        }
    }
    // Address and size just find a candidate. The block may have been altered, or another one may
    // live at that address now, so the bytes decide. On a mismatch the entry is decoded again in
    // place.
    if (image != nullptr && std::memcmp(image->bytes.data(), bytes.data(), bytes.size()) == 0) {
        return image;
    }
    if (image == nullptr) {
        if (images_.size() < kKeptImages) {
            image = &images_.emplace_back();
        } else {
            // When 64 images are held the slots are reused in turn. The pointer returned here may
            // thus refer to other contents after a later call, so it should not be kept.
            image = &images_[nextImage_];
            nextImage_ = (nextImage_ + 1) % kKeptImages;
        }
    }
    image->source = bytes.data();
    image->bytes = bytes;
    image->width = block.Width();
    image->rows = block.Rows();
    image->colours.assign(static_cast<std::size_t>(image->width) * image->rows, 0);
    const int strip = block.StripBytes();
    for (int r = 0; r < image->rows; ++r) {
        std::uint8_t* out = &image->colours[static_cast<std::size_t>(r) * image->width];
        for (int byte = 0; byte < strip; ++byte) {
            std::uint64_t eight = 0;
            for (int plane = 0; plane < 4; ++plane) {
                eight |= kSpread.words[block.Plane(r, plane)[static_cast<std::size_t>(byte)]] << plane;
            }
            // The last strip byte may carry bits beyond the width, which are left out: at width
            // 13, byte 1 supplies columns 8 to 12.
            for (int c = byte * 8; c < std::min(byte * 8 + 8, image->width); ++c) {
                out[c] = static_cast<std::uint8_t>(eight >> (8 * (c - byte * 8)));
            }
        }
    }
    return image;
}

void Surface::PutImage(int x, int y, const ImageBlock& block, PutMode mode) {
    const int w = block.Width();
    const int rows = block.Rows();
    if (w == 0 || rows == 0) {
        return;
    }
    // Block columns that land inside the clip window.
    const int cFirst = std::max(0, clipX1_ - x);
    // Columns are counted within the block: with x = -5 and clipX1_ = 0 the first one used is 5. A
    // block wholly to one side of the window gives cLast below cFirst, and no pixel is drawn.
    const int cLast = std::min(w - 1, clipX2_ - x);
    if (const DecodedImage* image = decodedImage(block)) {
        const int n = cLast - cFirst + 1;
        for (int r = 0; r < rows && n > 0; ++r) {
            const int sy = y + r;
            if (sy < clipY1_ || sy > clipY2_) {
                continue;
            }
            const std::uint8_t* src = &image->colours[static_cast<std::size_t>(r) * w + cFirst];
            std::uint8_t* dst = &pixels_[static_cast<std::size_t>(sy) * width_ + x + cFirst];
            if (mode == PutMode::Copy) {
                // Once changed_ is set the comparison is skipped; the copy is made either way.
                changed_ = changed_ || std::memcmp(dst, src, static_cast<std::size_t>(n)) != 0;
                std::memcpy(dst, src, static_cast<std::size_t>(n));
                continue;
            }
            std::uint64_t diff = 0;
            int c = 0;
            for (; c + 8 <= n; c += 8) {
                const std::uint64_t old = loadEight(dst + c);
                const std::uint64_t result = combine(old, loadEight(src + c), mode);
                diff |= old ^ result;
                storeEight(dst + c, result);
            }
            // Up to seven columns are left over, and they go one by one so that nothing right of
            // the clip edge is touched.
            for (; c < n; ++c) {
                const auto result = static_cast<std::uint8_t>(combine(dst[c], src[c], mode));
                diff |= dst[c] ^ result;
                dst[c] = result;
            }
            changed_ |= diff != 0;
        }
        finishOperation();
        return;
    }
    for (int r = 0; r < rows; ++r) {
        const int sy = y + r;
        if (sy < clipY1_ || sy > clipY2_) {
            continue;
        }
        const std::uint8_t* blue = block.Plane(r, 0).data();
        const std::uint8_t* green = block.Plane(r, 1).data();
        const std::uint8_t* red = block.Plane(r, 2).data();
        const std::uint8_t* intensity = block.Plane(r, 3).data();
        std::uint8_t* row = &pixels_[static_cast<std::size_t>(sy) * width_];
        std::uint64_t diff = 0;
        // cFirst <= cLast is tested as well because division rounds towards zero: cLast = -3 gives
        // 0 and would let byte 0 in.
        for (int byte = cFirst / 8; byte <= cLast / 8 && cFirst <= cLast; ++byte) {
            const std::uint64_t image = kSpread.words[blue[byte]] | (kSpread.words[green[byte]] << 1) |
                                        (kSpread.words[red[byte]] << 2) | (kSpread.words[intensity[byte]] << 3);
            const int c0 = byte * 8;
            // A strip wholly inside the window is combined as one word. One cut by the window or
            // by the block's end is unpacked below, and just its visible columns are written.
            if (c0 >= cFirst && c0 + 7 <= cLast) {
                std::uint8_t* dst = row + x + c0;
                const std::uint64_t old = loadEight(dst);
                const std::uint64_t result = combine(old, image, mode);
                diff |= old ^ result;
                storeEight(dst, result);
                continue;
            }
            std::uint8_t eight[8];
            std::memcpy(eight, &image, 8);
            for (int c = std::max(c0, cFirst); c <= std::min(c0 + 7, cLast); ++c) {
                std::uint8_t& s = row[x + c];
                const auto result = static_cast<std::uint8_t>(combine(s, eight[c - c0], mode));
                diff |= s ^ result;
                s = result;
            }
        }
        changed_ |= diff != 0;
    }
    finishOperation();
}

void Surface::CopyArea(const Surface& from, int x1, int y1, int x2, int y2) {
    // Source and target share one offset per row, which holds only if both surfaces have the same
    // size. With other sizes nothing is copied.
    if (from.width_ != width_ || from.height_ != height_) {
        return;
    }
    const Rect r = orderedInClip(x1, y1, x2, y2);
    // An empty width must stop here, as it would become a huge byte count below.
    if (r.x2 < r.x1) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(r.x2 - r.x1 + 1);
    for (int y = r.y1; y <= r.y2; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * width_ + r.x1;
        // Rows that already agree are passed over, and after the first difference the remaining
        // rows are copied without comparing.
        if (!changed_ && std::memcmp(&pixels_[at], &from.pixels_[at], bytes) == 0) {
            continue;
        }
        changed_ = true;
        std::memcpy(&pixels_[at], &from.pixels_[at], bytes);
    }
    finishOperation();
}

// ---------------------------------------------------------------- clip window

void Surface::SetClipWindow(int x1, int y1, int x2, int y2) {
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    // The bounds are kept inside the buffer, and the fills and image code rely on that when they
    // write through bare pointers. A window wholly off the screen becomes empty: x from 700 to 800
    // at width 640 gives 700 to 639.
    clipX1_ = std::max(x1, 0);
    clipY1_ = std::max(y1, 0);
    clipX2_ = std::min(x2, width_ - 1);
    clipY2_ = std::min(y2, height_ - 1);
}

void Surface::ClearClipWindow() {
    // Blanks the window to colour 0 and leaves the text cursor and pen where they are, unlike
    // EnterGraphicsScreen, which homes the cursor.
    fillRect(clipX1_, clipY1_, clipX2_, clipY2_, 0);
    finishOperation();
}

void Surface::SetPixel(int x, int y, int colour) {
    // The drawing colour stays as it was. Each call is a full operation of its own, which is why
    // DrawCell and drawLine use Plot directly and finish once.
    Plot(x, y, colourIndex(colour));
    finishOperation();
}

}  // namespace vh
