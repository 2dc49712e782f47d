#include "vh_atlas/atlas.h"

#include "map_view/note_signs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "map_view/map_drawing.h"
#include "records/ascii_case.h"
#include "records/file_names.h"
#include "records/record_file.h"
#include "surface/png_writer.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

std::optional<int> fourDigits(std::string_view text) {
    if (text.size() != 4) return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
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

std::optional<Colour> AgePatternAt(AgeBand band, int x, int y) {
    const auto on = [](int v, int period) { return ((v % period) + period) % period == 0; };
    switch (band) {
        case AgeBand::ThisTurn: return std::nullopt;
        case AgeBand::OneToTwo: return on(x + y, 6) ? std::optional(Colour::Yellow) : std::nullopt;
        case AgeBand::ThreeToFive: return on(x + y, 3) ? std::optional(Colour::LightRed) : std::nullopt;
        case AgeBand::SixAndMore:
            return on(x + y, 3) || on(x - y, 3) ? std::optional(Colour::Red) : std::nullopt;
        case AgeBand::NeverStamped: return on(x, 4) && on(y, 4) ? std::optional(Colour::White) : std::nullopt;
    }
    return std::nullopt;
}

std::vector<AgeBand> HexAgeBands(std::span<const FactStamp> stamps, int turn) {
    std::vector<AgeBand> bands;
    bands.reserve(kHexCount);
    for (int k = 1; k <= kHexCount; ++k) bands.push_back(AgeBandOf(HexAge(stamps, k, turn)));
    return bands;
}

void ShadeAges(Surface& g, const AtlasLayout& layout, std::span<const AgeBand> bands) {
    const ImageBlock& mask = HexMask();
    for (int k = 1; k <= kHexCount && static_cast<std::size_t>(k) <= bands.size(); ++k) {
        const AgeBand band = bands[static_cast<std::size_t>(k - 1)];
        const int column = RecordColumn(k);
        const int row = RecordRow(k);
        if (band == AgeBand::ThisTurn || !layout.Contains(column, row)) continue;
        const int left = layout.HexX(column, row) - 21;
        const int top = layout.HexY(row);
        for (int y = 0; y < mask.Rows(); ++y) {
            for (int x = 0; x < mask.Width(); ++x) {
                if (mask.At(x, y) == 0) continue;
                const int px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= g.Width() || py >= g.Height()) continue;
                if (const auto colour = AgePatternAt(band, px, py)) g.SetPixel(px, py, *colour);
            }
        }
    }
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
