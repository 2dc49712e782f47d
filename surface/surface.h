// The drawing surface: a screen of colour indices 0..15 in plain memory, with
// text cells drawn from a replaceable glyph table, lines with 16-bit styles,
// boxes, region fills, a turtle-string interpreter, image blocks and a clip
// window. Nothing here knows how the screen reaches a display.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "surface/colour.h"
#include "surface/geometry.h"
#include "surface/image_block.h"

namespace vh {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
// The text-cell grid of the map utility's screen (the conversion program's
// text page has 25 rows: vh::data::kTextRows).
inline constexpr int kScreenTextRows = 30;
inline constexpr int kScreenTextColumns = 80;

inline constexpr std::uint16_t kSolidLine = 0xFFFF;
inline constexpr std::uint16_t kDottedLine = 0x5555;  // 21845

enum class PutMode { Copy, Or, Xor };

// 256 glyphs of 16 bytes, one byte per pixel row from the top, bit 7 left.
inline constexpr int kGlyphBytes = 16;
inline constexpr int kGlyphTableSize = 256 * kGlyphBytes;

// A turtle string read once, to be run any number of times: running it draws
// and moves the pen exactly as RunTurtle of its text does.
class TurtlePath {
public:
    explicit TurtlePath(std::string_view commands);

private:
    friend class Surface;
    enum class Kind : std::uint8_t { Colour, Relative, Absolute, AbsoluteX };
    struct Command {
        Kind kind;
        bool moveOnly;   // B
        bool returnPen;  // N
        int a, b;        // colour; step or target; target x (AbsoluteX)
    };
    template <typename Emit>
    static void Read(std::string_view text, Emit&& emit);
    void traceRelative();
    std::vector<Command> commands_;

    // A path of relative moves and colours only draws the same pixels from
    // wherever it starts, moved with the pen: they are found once, relative
    // to the pen; colour -1 is the colour the run starts with. A run of the
    // path that lies wholly inside the clip window sets them directly.
    struct Pixel {
        std::int16_t dx, dy;
        std::int8_t colour;
    };
    bool relative_ = false;
    std::vector<Pixel> pixels_;
    // When all pixels take one colour (-1 as above; -2 when they differ),
    // they are also kept as offsets from the pen in rows of kScreenWidth.
    int oneColour_ = -2;
    std::vector<std::int32_t> screenOffsets_;
    int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;  // of the pixels drawn
    int endX_ = 0, endY_ = 0;                        // the pen's move
    int endColour_ = -1;                             // -1: left as it was
};

// The rows of a region: row k (from a first row) covers x offsets first..last
// from an anchor; last < first covers nothing.
struct RowSpan {
    int first, last;
};

// Which frame a surface holds: its pixels' memory, its generation and its
// size. A host shows a screen anew only when the stamp differs from that of
// the frame it showed last.
struct FrameStamp {
    const std::uint8_t* pixels = nullptr;
    std::uint64_t generation = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameStamp&) const = default;
};

class Surface {
public:
    explicit Surface(int width = kScreenWidth, int height = kScreenHeight);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    std::span<const std::uint8_t> Pixels() const { return pixels_; }
    // Grows on every change of a pixel (once per drawing operation that
    // changed any), so a host can tell whether to present.
    std::uint64_t Generation() const { return generation_; }
    FrameStamp Stamp() const { return {pixels_.data(), generation_, width_, height_}; }
    // The text-cell grid that fits the screen: 30 x 80 on 640 x 480.
    int TextRows() const { return textRows_; }
    int TextColumns() const { return textColumns_; }

    // Screen colour 0, clip window the whole screen, text position (1, 1).
    void EnterGraphicsScreen();

    void SetForegroundColour(int colour);
    void SetForegroundColour(Colour colour) { SetForegroundColour(Index(colour)); }
    int ForegroundColour() const { return foreground_; }
    int DrawingColour() const { return drawing_; }

    // Text. Rows and columns are 1-based cells of 8 x 16 pixels.
    // Positions outside the grid are pulled to its nearest cell.
    void SetTextPosition(int row, int column);
    int TextRow() const { return textRow_; }
    int TextColumn() const { return textColumn_; }
    // Text running past the last column continues on the next row; a
    // character due below the last row first scrolls the screen up one row
    // of cells, as a text terminal does.
    void WriteText(std::string_view text);
    // As WriteText, in the glyphs of `table` (nullptr: the built-in ones);
    // the selected table stays as it was.
    void WriteText(std::string_view text, const std::uint8_t* table);
    void WriteTextLine(std::string_view text);
    // Draws `text` from cell (row, column) in the glyphs of `table` (nullptr:
    // the built-in ones), wrapping and scrolling as WriteText does from
    // there; the text position and the selected table stay as they were.
    void WriteTextAt(int row, int column, std::string_view text, const std::uint8_t* table);
    // The table must stay alive as long as it is selected; it is not copied.
    // nullptr selects the built-in glyphs.
    void SetGlyphTable(const std::uint8_t* table);
    const std::uint8_t* GlyphTable() const { return glyphs_; }
    // The code whose glyph in the selected table (or in `table`) matches the
    // cell (a pixel counts as set when it is not colour 0); 32 when none
    // matches. A blank cell reads as 32 when code 32 of the table is blank.
    int ReadTextCell(int row, int column) const { return ReadTextCell(row, column, glyphs_); }
    int ReadTextCell(int row, int column, const std::uint8_t* table) const;

    // Sets the pixels of the integer line from (x1, y1) to (x2, y2), both ends
    // included, that lie inside the clip window. Bit 15 of `style` decides the
    // pixel at the end with the smaller x (of a vertical line, the end with
    // the smaller y); the mask repeats every 16 pixels.
    //
    // The line is stepped from that end along its longer axis, and the other
    // coordinate moves on as soon as the exact line has crossed a pixel
    // boundary (the ceiling of the exact progress, not the nearest pixel).
    // The hex outlines, the hex mask and the fills agree only with this choice.
    // The colourless forms draw in the foreground colour; every form leaves
    // the drawing colour at the colour it drew with.
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t style = kSolidLine);
    void DrawLine(int x1, int y1, int x2, int y2, Colour colour, std::uint16_t style = kSolidLine) {
        DrawLine(x1, y1, x2, y2, Index(colour), style);
    }
    void DrawBox(int x1, int y1, int x2, int y2);
    void DrawBox(int x1, int y1, int x2, int y2, int colour);
    void DrawBox(int x1, int y1, int x2, int y2, Colour colour) { DrawBox(x1, y1, x2, y2, Index(colour)); }
    void FillBox(int x1, int y1, int x2, int y2, int colour);
    void FillBox(int x1, int y1, int x2, int y2, Colour colour) { FillBox(x1, y1, x2, y2, Index(colour)); }

    // Fill the 4-connected region around (x, y) of pixels not of the border
    // colour, inside the clip window; every region pixel is set, whatever its
    // colour. A start outside the clip window or on the border colour draws
    // nothing. The border defaults to the fill colour.
    void FloodFill(int x, int y, int fillColour);
    void FloodFill(int x, int y, int fillColour, int borderColour);
    void FloodFill(int x, int y, Colour fillColour, Colour borderColour) {
        FloodFill(x, y, Index(fillColour), Index(borderColour));
    }
    // As FloodFill with the foreground colour as border; each pixel (x, y)
    // takes the colour of bit 7 - x mod 8 in tile row y mod rows (1..256
    // bytes, 4 plane bytes per row, a short last row padded with 0). The
    // region is that of the picture before the fill, even where the tile
    // holds the border colour. An empty pattern draws nothing; bytes past 256
    // are ignored. The drawing colour is left as it was.
    void TileFill(int x, int y, std::span<const std::uint8_t> pattern);
    // What FloodFill and TileFill paint when the region is known beforehand:
    // row y0 + k from x0 + rows[k].first to x0 + rows[k].last, inside the
    // clip window, in `fillColour` or in the tile's colours as TileFill sets
    // them. FillRows leaves the drawing colour at the fill colour, TileRows
    // as it was.
    void FillRows(int x0, int y0, std::span<const RowSpan> rows, int fillColour);
    void FillRows(int x0, int y0, std::span<const RowSpan> rows, Colour fillColour) {
        FillRows(x0, y0, rows, Index(fillColour));
    }
    void TileRows(int x0, int y0, std::span<const RowSpan> rows, std::span<const std::uint8_t> pattern);

    // Interprets a turtle string (U D L R E F G H M, B and N prefixes, C n).
    // Blanks and tabs count for nothing anywhere, letters in either case; a
    // move is relative when its first number carries a sign; a move without
    // a number goes 1. Segments are drawn, clipped, in the drawing colour
    // while the pen follows the commands, also outside the clip window.
    // Characters that are not commands are skipped.
    void RunTurtle(std::string_view commands);
    void RunTurtle(const TurtlePath& path);
    // Moves the pen as "BM x,y" does, drawing nothing.
    void MovePen(int x, int y);
    // Sets the colour turtle segments are drawn in, as "C n" does: colours
    // beyond 0..15 are taken as the nearest of them.
    void SetDrawingColour(int colour);
    void SetDrawingColour(Colour colour) { SetDrawingColour(Index(colour)); }
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    // Corners inclusive; callers keep blocks on the screen (pixels off the
    // screen read as 0).
    ImageBlock CaptureImage(int x1, int y1, int x2, int y2) const;
    ImageBlock CaptureImage(const Rect& r) const { return CaptureImage(r.x1, r.y1, r.x2, r.y2); }
    // Combines the block with the screen, its top-left pixel at (x, y); only
    // pixels inside the clip window change. A block shorter than its header
    // says is drawn as far as its rows go.
    void PutImage(int x, int y, const ImageBlock& block, PutMode mode);

    // Sets the pixels of the rectangle (corners inclusive) that lie inside
    // the clip window to those of `from` at the same places; `from` has this
    // surface's size.
    void CopyArea(const Surface& from, int x1, int y1, int x2, int y2);

    void SetClipWindow(int x1, int y1, int x2, int y2);
    void SetClipWindow(const Rect& r) { SetClipWindow(r.x1, r.y1, r.x2, r.y2); }
    Rect ClipWindow() const { return {clipX1_, clipY1_, clipX2_, clipY2_}; }
    bool InClipWindow(int x, int y) const { return InClip(x, y); }
    // Sets every pixel of the clip window to 0.
    void ClearClipWindow();

    // Direct pixel write inside the clip window; leaves the drawing colour.
    void SetPixel(int x, int y, int colour);
    void SetPixel(int x, int y, Colour colour) { SetPixel(x, y, Index(colour)); }

private:
    bool InClip(int x, int y) const { return x >= clipX1_ && x <= clipX2_ && y >= clipY1_ && y <= clipY2_; }
    void Plot(int x, int y, std::uint8_t colour) {
        if (InClip(x, y)) {
            std::uint8_t& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
            changed_ |= p != colour;
            p = colour;
        }
    }
    // Ends a drawing operation: one generation step if it changed a pixel.
    void finishOperation() {
        if (changed_) {
            ++generation_;
            changed_ = false;
        }
    }
    // Draws from the cell (rowAt, columnAt) and leaves it at the cell after the text.
    void writeCells(int& rowAt, int& columnAt, std::string_view text, const std::uint8_t* table);
    void DrawCell(int row, int column, std::uint8_t code, const std::uint8_t* table);
    void scrollTextUp();
    void drawLine(int x1, int y1, int x2, int y2, std::uint8_t colour, std::uint16_t style);
    // The rectangle between two corners given in any order, cut to the clip
    // window (empty when x2 < x1 or y2 < y1).
    Rect orderedInClip(int x1, int y1, int x2, int y2) const;
    void fillRect(int x1, int y1, int x2, int y2, std::uint8_t colour);
    void RegionFill(int x, int y, int borderColour, int fillColour, std::span<const std::uint8_t> pattern);
    void runTurtleCommand(const TurtlePath::Command& c);
    bool runRelativePath(const TurtlePath& path);
    void useTile(std::span<const std::uint8_t> pattern);
    void fillRows(int x0, int y0, std::span<const RowSpan> rows, std::uint8_t colour);
    std::uint64_t rowWord(int y, std::uint8_t colour) const;
    void fillRun(std::uint8_t* row, int xl, int xr, std::uint64_t word);
    void pushNeighbourRuns(int y, int xl, int xr, std::uint8_t border);

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t generation_ = 0;
    bool changed_ = false;
    int textRows_;
    int textColumns_;
    int foreground_ = 15;
    int drawing_ = 15;
    int textRow_ = 1;
    int textColumn_ = 1;
    const std::uint8_t* glyphs_ = nullptr;
    int penX_ = 0;
    int penY_ = 0;
    int clipX1_ = 0, clipY1_ = 0, clipX2_ = 0, clipY2_ = 0;
    std::vector<int> fillStack_;  // reused by the span fill, never shrinks
    // The span fill marks the runs it has filled with the current stamp; a
    // tile may repaint a pixel with its old colour, so colour cannot tell.
    std::vector<std::uint8_t> visited_;
    std::uint8_t visitStamp_ = 0;
    // Tiles decoded for the fills, each pattern with the 8 colours of each of
    // its rows (pixel x mod 8 in byte x mod 8); the one in use and its rows.
    struct DecodedTile {
        std::vector<std::uint8_t> pattern;
        std::vector<std::uint64_t> rows;
    };
    std::vector<DecodedTile> tiles_;
    std::size_t nextTile_ = 0;  // the entry replaced next once all are taken
    // Small blocks put again and again (icons, digits, the hex mask), decoded
    // into rows of colours; each known by where its bytes lie and checked
    // against a copy of them, so that a block changed in place is decoded anew.
    struct DecodedImage {
        const std::uint8_t* source = nullptr;
        std::vector<std::uint8_t> bytes;
        int width = 0;
        int rows = 0;
        std::vector<std::uint8_t> colours;
    };
    const DecodedImage* decodedImage(const ImageBlock& block);
    std::vector<DecodedImage> images_;
    std::size_t nextImage_ = 0;
    std::size_t tileInUse_ = 0;
    int tileRows_ = 0;  // 0 while no tile is in use
};

// Selects a glyph table for as long as the guard lives, then the one
// selected before.
class GlyphTableScope {
public:
    GlyphTableScope(Surface& screen, const std::uint8_t* table) : screen_(screen), saved_(screen.GlyphTable()) {
        screen_.SetGlyphTable(table);
    }
    ~GlyphTableScope() { screen_.SetGlyphTable(saved_); }
    GlyphTableScope(const GlyphTableScope&) = delete;
    GlyphTableScope& operator=(const GlyphTableScope&) = delete;

private:
    Surface& screen_;
    const std::uint8_t* saved_;
};

// Sets the clip window for as long as the guard lives, then the one set
// before.
class ClipWindowScope {
public:
    ClipWindowScope(Surface& screen, const Rect& clip) : screen_(screen), saved_(screen.ClipWindow()) {
        screen_.SetClipWindow(clip);
    }
    ~ClipWindowScope() { screen_.SetClipWindow(saved_); }
    ClipWindowScope(const ClipWindowScope&) = delete;
    ClipWindowScope& operator=(const ClipWindowScope&) = delete;

private:
    Surface& screen_;
    Rect saved_;
};

}  // namespace vh
