#include "vh_atlas/atlas.h"

#include "map_view/note_signs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "map_view/hexside_features.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "records/ascii_case.h"
#include "records/file_names.h"
#include "records/record_file.h"
#include "surface/png_writer.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

constexpr Colour kOutlineColour = Colour::LightCyan;
// The numbers sit as the window's do: a column's two digits 27 pixels right
// of the frame's left edge plus 42 per column, in the 16 pixels above the
// frame; a row's 19 pixels below its top corner, 7 pixels clear of the frame.
constexpr int kColumnLabelDx = 27;
constexpr int kRowLabelDy = 19;
constexpr int kLabelGap = 7;
constexpr int kDigitWidth = 8;
constexpr int kDigitHeight = 16;
constexpr int kBottomMargin = 8;

// The hex mask: 43 x 54, its centre line at x = 21.
constexpr int kMaskWidth = 43;
constexpr int kMaskHeight = 54;
constexpr int kMaskCentre = 21;
// How far inside the outline the ring of a marked hex reaches.
constexpr int kRingDepth = 3;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The window's digits, exclusive-or'ed on, wherever the surface has room.
void drawNumber(Surface& g, int n, int x, int y) {
    for (char ch : twoDigits(n)) {
        if (x >= 0 && y >= 0 && x + kDigitWidth <= g.Width() && y + kDigitHeight <= g.Height()) {
            g.PutImage(x, y, DigitGlyph(ch - '0'), PutMode::Xor);
        }
        x += kDigitWidth;
    }
}

std::optional<int> fourDigits(std::string_view text) {
    if (text.size() != 4) return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

// Pixel (dx, dy) of the hex mask, the block's own coordinates.
bool maskCovers(int dx, int dy) {
    if (dx < 0 || dy < 0 || dx >= kMaskWidth || dy >= kMaskHeight) return false;
    const ImageBlock& mask = HexMask();
    return dy < mask.Rows() && dx < mask.Width() && mask.At(dx, dy) != 0;
}

// Offsets (from a hex's top corner) of the mask pixels within kRingDepth of
// its edge, worked out once.
const std::vector<std::pair<int, int>>& ringOffsets() {
    static const std::vector<std::pair<int, int>> ring = [] {
        std::vector<std::pair<int, int>> out;
        for (int dy = 0; dy < kMaskHeight; ++dy) {
            for (int dx = 0; dx < kMaskWidth; ++dx) {
                if (!maskCovers(dx, dy)) continue;
                bool nearEdge = false;
                for (int ey = -kRingDepth; ey <= kRingDepth && !nearEdge; ++ey) {
                    for (int ex = -kRingDepth; ex <= kRingDepth && !nearEdge; ++ex) {
                        nearEdge = !maskCovers(dx + ex, dy + ey);
                    }
                }
                if (nearEdge) out.emplace_back(dx - kMaskCentre, dy);
            }
        }
        return out;
    }();
    return ring;
}

// Longer than this, a file is no game file or map of any kind (a file grown
// or made sparse by mistake), and is refused rather than drawn.
constexpr std::int64_t kLongestFile = (std::int64_t{1} << 31) - 1;

// The file of a world is there, a regular file, and read with all 1,716
// records; false with the reason in `error` otherwise.
bool checkRecords(const fs::path& dir, std::string_view name, std::size_t recordSize, bool read,
                  std::int64_t minimum, const std::string& shown, std::string& error) {
    if (!FindEntry(dir, name)) {
        error = shown + ": no such file";
        return false;
    }
    if (!RegularFileExists(dir, name)) {
        error = shown + ": not a regular file";
        return false;
    }
    if (!read) {
        error = shown + ": cannot be read";
        return false;
    }
    const std::int64_t length = FileLength(dir, name);
    if (length < minimum) {
        const auto need = static_cast<std::int64_t>(kHexCount) * static_cast<std::int64_t>(recordSize);
        error = shown + ": damaged, " + std::to_string(length) + " bytes where " +
                (minimum == need ? std::to_string(kHexCount) + " records need " + std::to_string(need)
                                 : "at least " + std::to_string(minimum) + " are needed");
        return false;
    }
    if (length > kLongestFile) {
        error = shown + ": " + std::to_string(length) + " bytes, far too long for " + std::to_string(kHexCount) +
                " records of " + std::to_string(recordSize) + " bytes";
        return false;
    }
    return true;
}

}  // namespace

std::optional<AtlasRegion> ParseRegion(std::string_view text, std::string& error) {
    const auto dash = text.find('-');
    const auto a = dash == std::string_view::npos ? std::nullopt : fourDigits(text.substr(0, dash));
    const auto b = dash == std::string_view::npos ? std::nullopt : fourDigits(text.substr(dash + 1));
    if (!a || !b) {
        error = "region \"" + std::string(text) + "\" is not of the form CCRR-CCRR, for example 0101-1411";
        return std::nullopt;
    }
    for (int hex : {*a, *b}) {
        if (!OnMap(HexNumberColumn(hex), HexNumberRow(hex))) {
            error = "hex " + HexNumberText(HexNumberColumn(hex), HexNumberRow(hex)) +
                    " is not on the map (columns 01-44, rows 01-39)";
            return std::nullopt;
        }
    }
    AtlasRegion r;
    r.firstColumn = std::min(HexNumberColumn(*a), HexNumberColumn(*b));
    r.lastColumn = std::max(HexNumberColumn(*a), HexNumberColumn(*b));
    r.firstRow = std::min(HexNumberRow(*a), HexNumberRow(*b));
    r.lastRow = std::max(HexNumberRow(*a), HexNumberRow(*b));
    return r;
}

AtlasLayout::AtlasLayout(AtlasRegion region) : region_(region) {
    width_ = FrameRight() + kLabelGap + 2 * kDigitWidth + 1;
    height_ = FrameBottom() + 1 + kDigitHeight + kBottomMargin;
}

bool AtlasLayout::Contains(int column, int row) const {
    return column >= region_.firstColumn && column <= region_.lastColumn && row >= region_.firstRow &&
           row <= region_.lastRow;
}

HexArea AtlasLayout::Area() const {
    return HexArea(region_.firstColumn, region_.firstRow, region_.lastColumn, region_.lastRow, kLeftMargin);
}

int AtlasLayout::HexX(int column, int row) const { return Area().TopCorner({column, row}).x; }

int AtlasLayout::HexY(int row) const { return Area().TopCorner({region_.firstColumn, row}).y; }

std::optional<World> ReadAtlasWorld(const fs::path& gameFile, std::string& error, WorldFileMinimum minimum) {
    const fs::path dir = gameFile.has_parent_path() ? gameFile.parent_path() : fs::path(".");
    const std::string gameName = gameFile.filename().string();
    const std::string mapShown = (gameFile.has_parent_path() ? (dir / std::string(kMapFileName)).string()
                                                             : std::string(kMapFileName));
    if (gameName.empty()) {
        error = gameFile.string() + ": not a game file name";
        return std::nullopt;
    }
    World world = World::Read(dir, gameName);
    // The game file first: when its directory is missing, that is what the
    // message names.
    if (!checkRecords(dir, gameName, kHexRecordSize, world.GameFileFound(), minimum.gameBytes, gameFile.string(),
                      error) ||
        !checkRecords(dir, kMapFileName, kMapRecordSize, world.MapFileFound(), minimum.mapBytes, mapShown, error)) {
        return std::nullopt;
    }
    return world;
}

void DrawAtlas(Surface& surface, const AtlasLayout& layout, const World& world, AtlasIcons icons) {
    // A surface of the right size already is reused (cleared), which spares
    // a second picture the allocation of its buffers.
    if (surface.Width() != layout.Width() || surface.Height() != layout.Height()) {
        surface = Surface(layout.Width(), layout.Height());
    }
    Surface& g = surface;
    g.EnterGraphicsScreen();
    g.SetForegroundColour(kOutlineColour);
    const AtlasRegion& r = layout.Region();

    g.DrawBox(layout.FrameLeft(), layout.FrameTop(), layout.FrameRight(), layout.FrameBottom());
    // The outlines as DrawHexOutline draws them, walked along each row as the
    // window's grid is: the outline string brings the pen back to the top
    // corner, and a blank move goes on to the next hex.
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        g.SetDrawingColour(kOutlineColour);
        g.MovePen(layout.HexX(r.firstColumn, row), layout.HexY(row));
        for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
            g.RunTurtle(kHexOutline);
            g.RunTurtle("BM+42,0");
        }
    }
    DrawHexPasses(g, world, layout.Area());
    if (icons == AtlasIcons::Shown) DrawAreaIcons(g, world, layout.Area());

    // Column numbers above and below the frame, row numbers on both sides.
    const int belowFrame = layout.FrameBottom() + 1;
    for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
        const int x = layout.FrameLeft() + kColumnLabelDx + kHexPitchX * (column - r.firstColumn);
        drawNumber(g, column, x, layout.FrameTop() - kDigitHeight);
        drawNumber(g, column, x, belowFrame);
    }
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        const int y = layout.HexY(row) + kRowLabelDy;
        drawNumber(g, row, layout.FrameLeft() - kLabelGap - 2 * kDigitWidth, y);
        drawNumber(g, row, layout.FrameRight() + kLabelGap, y);
    }
}

void OutlineAtlasHexes(Surface& g, const AtlasLayout& layout, std::span<const int> hexNumbers, Colour colour) {
    for (int hex : hexNumbers) {
        const int column = HexNumberColumn(hex);
        const int row = HexNumberRow(hex);
        if (!OnMap(column, row) || !layout.Contains(column, row)) continue;
        const int x = layout.HexX(column, row);
        const int y = layout.HexY(row);
        g.SetDrawingColour(colour);
        g.MovePen(x, y);
        g.RunTurtle(kHexOutline);
        for (const auto& [dx, dy] : ringOffsets()) {
            if (x + dx >= 0 && x + dx < g.Width() && y + dy < g.Height()) g.SetPixel(x + dx, y + dy, colour);
        }
    }
    g.SetDrawingColour(kOutlineColour);
}

std::vector<std::uint8_t> ScaledPixels(const Surface& surface, int scale) {
    const int w = surface.Width();
    const int h = surface.Height();
    const auto src = surface.Pixels();
    if (scale <= 1) return {src.begin(), src.end()};
    const std::size_t outWidth = static_cast<std::size_t>(w) * static_cast<std::size_t>(scale);
    std::vector<std::uint8_t> out(outWidth * static_cast<std::size_t>(h) * static_cast<std::size_t>(scale));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* line = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(scale) * outWidth;
        const std::uint8_t* in = src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) std::fill_n(line + static_cast<std::size_t>(x) * scale, scale, in[x]);
        for (int k = 1; k < scale; ++k) std::copy_n(line, outWidth, line + static_cast<std::size_t>(k) * outWidth);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> EncodeAtlasPicture(const Surface& surface, int scale) {
    // At scale 1 the surface's own pixels are the picture's, copied nowhere.
    if (scale <= 1) return EncodePng(surface.Width(), surface.Height(), surface.Pixels());
    return EncodePng(surface.Width() * scale, surface.Height() * scale, ScaledPixels(surface, scale));
}

bool HasPngSuffix(const fs::path& path) {
    return EqualIgnoringAsciiCase(path.extension().string(), ".png") && path.stem() != "";
}

void RemoveLeftoversBeside(const fs::path& picture) {
    RemoveLeftoverTemporaryFiles(picture.has_parent_path() ? picture.parent_path() : fs::path("."));
}

std::optional<int> ParseScale(std::string_view text, std::string& error) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaxScale) {
        error = "scale \"" + std::string(text) + "\" is not a whole number from 1 to " + std::to_string(kMaxScale);
        return std::nullopt;
    }
    return value;
}

std::optional<fs::path> OutputDirectory(const fs::path& path, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = path.string() + ": is a directory";
        return std::nullopt;
    }
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) {
        error = path.string() + ": no such directory " + dir.string();
        return std::nullopt;
    }
    return dir;
}

bool WriteAtlasPicture(const fs::path& path, const Surface& surface, int scale, std::string& error) {
    if (scale < 1 || scale > kMaxScale) {
        error = "scale " + std::to_string(scale) + " is not from 1 to " + std::to_string(kMaxScale);
        return false;
    }
    const auto dir = OutputDirectory(path, error);
    if (!dir) return false;
    const auto png = EncodeAtlasPicture(surface, scale);
    if (!png) {
        error = path.string() + ": cannot be written";
        return false;
    }
    switch (WriteFileAtomically(*dir, path.filename().string(), *png, Replace::Existing)) {
        case WriteOutcome::Written: return true;
        case WriteOutcome::NotWritable: error = path.string() + ": may not be written"; return false;
        default: error = path.string() + ": cannot be written"; return false;
    }
}

void DrawAtlasNoteSigns(Surface& g, const AtlasLayout& layout, std::span<const HexNote> notes, AtlasNotes which) {
    if (which == AtlasNotes::None) return;
    std::vector<HexNote> shown;
    for (const HexNote& n : notes) {
        if (which == AtlasNotes::All || n.shared) shown.push_back(n);
    }
    DrawAreaNoteSigns(g, layout.Area(), shown);
}

}  // namespace vh
