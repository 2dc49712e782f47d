#include "surface/surface.h"
// Placeholder until the surface lands.
namespace vh {
ImageBlock ImageBlockFromWords(std::span<const std::uint16_t>) { return {}; }
int ImageBlockWidth(std::span<const std::uint8_t>) { return 0; }
int ImageBlockHeight(std::span<const std::uint8_t>) { return 0; }
Surface::Surface(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
void Surface::EnterGraphicsScreen() {}
void Surface::SetForegroundColour(int c) { foreground_ = c; }
void Surface::SetTextPosition(int r, int c) { textRow_ = r; textColumn_ = c; }
void Surface::WriteText(std::string_view) {}
void Surface::WriteTextLine(std::string_view) {}
void Surface::SetGlyphTable(const std::uint8_t* t) { glyphs_ = t; }
int Surface::ReadTextCell(int, int) const { return 32; }
void Surface::DrawLine(int, int, int, int) {}
void Surface::DrawLine(int, int, int, int, int, std::uint16_t) {}
void Surface::DrawBox(int, int, int, int) {}
void Surface::DrawBox(int, int, int, int, int) {}
void Surface::FillBox(int, int, int, int, int) {}
void Surface::FloodFill(int, int, int) {}
void Surface::FloodFill(int, int, int, int) {}
void Surface::TileFill(int, int, std::span<const std::uint8_t>) {}
void Surface::RunTurtle(std::string_view) {}
ImageBlock Surface::CaptureImage(int, int, int, int) const { return {}; }
void Surface::PutImage(int, int, std::span<const std::uint8_t>, PutMode) {}
void Surface::SetClipWindow(int, int, int, int) {}
void Surface::ClearClipWindow() {}
void Surface::SetPixel(int, int, int) {}
}  // namespace vh
