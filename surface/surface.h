// The drawing surface: a screen of colour indices 0..15 in plain memory, with
// text cells drawn from a replaceable glyph table, lines with 16-bit styles,
// boxes, region fills, a turtle-string interpreter, image blocks and a clip
// window. Nothing here knows how the screen reaches a display.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vh {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextRows = 30;
inline constexpr int kTextColumns = 80;

inline constexpr std::uint16_t kSolidLine = 0xFFFF;
inline constexpr std::uint16_t kDottedLine = 0x5555;  // 21845

enum class PutMode { Copy, Or, Xor };

// An image block: a 16-bit little-endian width and height, then per pixel row
// four plane strips (blue, green, red, intensity) of ceil(width / 8) bytes,
// bit 7 of a strip's first byte the left-most pixel.
using ImageBlock = std::vector<std::uint8_t>;

// An image block from the 16-bit words of a table: word 0x3800 stands for the
// bytes 00h, 38h.
ImageBlock ImageBlockFromWords(std::span<const std::uint16_t> words);
int ImageBlockWidth(std::span<const std::uint8_t> block);
int ImageBlockHeight(std::span<const std::uint8_t> block);

// 256 glyphs of 16 bytes, one byte per pixel row from the top, bit 7 left.
inline constexpr int kGlyphBytes = 16;
inline constexpr int kGlyphTableSize = 256 * kGlyphBytes;

class Surface {
public:
    explicit Surface(int width = kScreenWidth, int height = kScreenHeight);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    std::span<const std::uint8_t> Pixels() const { return pixels_; }
    // Grows by one on every change of a pixel, so a host can tell whether to present.
    std::uint64_t Generation() const { return generation_; }

    // Screen colour 0, clip window the whole screen, text position (1, 1).
    void EnterGraphicsScreen();

    void SetForegroundColour(int colour);
    int ForegroundColour() const { return foreground_; }
    int DrawingColour() const { return drawing_; }

    // Text. Rows and columns are 1-based cells of 8 x 16 pixels.
    void SetTextPosition(int row, int column);
    int TextRow() const { return textRow_; }
    int TextColumn() const { return textColumn_; }
    void WriteText(std::string_view text);
    void WriteTextLine(std::string_view text);
    // The table must stay alive as long as it is selected; it is not copied.
    void SetGlyphTable(const std::uint8_t* table);
    const std::uint8_t* GlyphTable() const { return glyphs_; }
    // The code whose glyph in the selected table matches the cell (a pixel
    // counts as set when it is not colour 0); 32 when none matches.
    int ReadTextCell(int row, int column) const;

    // Sets the pixels of the integer line from (x1, y1) to (x2, y2), both ends
    // included, that lie inside the clip window. Bit 15 of `style` decides the
    // pixel at the end with the smaller x; the mask repeats every 16 pixels.
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t style = kSolidLine);
    void DrawBox(int x1, int y1, int x2, int y2);
    void DrawBox(int x1, int y1, int x2, int y2, int colour);
    void FillBox(int x1, int y1, int x2, int y2, int colour);

    // Fill the 4-connected region around (x, y) of pixels not of the border
    // colour, inside the clip window. A start outside the clip window or on
    // the border colour draws nothing.
    void FloodFill(int x, int y, int fillColour);
    void FloodFill(int x, int y, int fillColour, int borderColour);
    // As FloodFill with the foreground colour as border; each pixel takes the
    // pattern's colour for its screen position (1..256 bytes, 4 per row).
    void TileFill(int x, int y, std::span<const std::uint8_t> pattern);

    // Interprets a turtle string (U D L R E F G H M, B and N prefixes, C).
    void RunTurtle(std::string_view commands);
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    // Corners inclusive; callers keep blocks on the screen.
    ImageBlock CaptureImage(int x1, int y1, int x2, int y2) const;
    void PutImage(int x, int y, std::span<const std::uint8_t> block, PutMode mode);

    void SetClipWindow(int x1, int y1, int x2, int y2);
    // Sets every pixel of the clip window to 0.
    void ClearClipWindow();

    // Direct pixel write inside the clip window (used by tests and fills).
    void SetPixel(int x, int y, int colour);

private:
    bool InClip(int x, int y) const { return x >= clipX1_ && x <= clipX2_ && y >= clipY1_ && y <= clipY2_; }
    void Plot(int x, int y, std::uint8_t colour) {
        if (InClip(x, y)) {
            pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
        }
    }
    void DrawCell(int row, int column, std::uint8_t code);
    void RegionFill(int x, int y, int borderColour, int fillColour, std::span<const std::uint8_t> pattern);

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t generation_ = 0;
    int foreground_ = 15;
    int drawing_ = 15;
    int textRow_ = 1;
    int textColumn_ = 1;
    const std::uint8_t* glyphs_ = nullptr;
    int penX_ = 0;
    int penY_ = 0;
    int clipX1_ = 0, clipY1_ = 0, clipX2_ = 0, clipY2_ = 0;
    std::vector<int> fillStack_;  // reused by the span fill, never shrinks
};

}  // namespace vh
