// The star map in character cells, for terminals without pixel graphics. It is laid out from
// the map's drawing operations, not from its pixels: each object is one cell with a glyph
// that looks like its symbol, every text is real text starting in the cell nearest to where
// the picture starts it, frame and cross are box-drawing lines, and the mouse pointer is a
// highlighted cell. Like the text screen, a frame sends only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/graphics/graphics_placement.h"
#include "hosts/graphics/terminal_graphics.h"
#include "platform/graph.h"
#include "platform/graphics_view.h"

namespace hosts {

// One drawing operation as the text map keeps it, in the picture's pixels.
struct MapDrawingOp {
  enum class Type : uint8_t { Line, Circle, Pixel, Text, Symbol } What = Type::Line;
  int X1 = 0, Y1 = 0, X2 = 0,
      Y2 = 0;      // a line's ends; a circle's, text's or symbol's spot in X1, Y1
  int Height = 0;  // a text's cell height
  uint8_t Color = 0;
  platform::SymbolKind Kind = platform::SymbolKind::PlanetSystem;
  int Stars = 0;
  std::string Text;  // code page 437
};

// Keeps the drawing since the last clear of the screen, symbols and texts whole.
class MapDrawingRecorder final : public platform::DrawingRecorder {
 public:
  void Clear() override { ops_.clear(); }
  void Line(int x1, int y1, int x2, int y2, uint8_t color) override;
  void Circle(int x, int y, int radius, uint8_t color) override;
  void Pixel(int x, int y, uint8_t color) override;
  void Text(int x, int y, std::string_view text, int height, uint8_t color) override;
  void Symbol(platform::SymbolKind kind, int stars, int x, int y, uint8_t color) override;
  bool WantsStrokes() const override { return false; }

  const std::vector<MapDrawingOp>& Ops() const { return ops_; }

 private:
  std::vector<MapDrawingOp> ops_;
};

// What a cell of the text map shows: a code page 437 character or one of the symbol glyphs,
// in one of the 16 colours, perhaps under the pointer.
struct TextMapCell {
  uint16_t Glyph = ' ';  // below 256 a code page 437 byte, from 256 on a symbol glyph
  uint8_t Color = 0;
  bool Pointer = false;
  bool operator==(const TextMapCell&) const = default;
};

// The first symbol glyph, and the one for a symbol (Stars for star systems, 1 to 4).
inline constexpr uint16_t SymbolGlyphBase = 256;
uint16_t SymbolGlyph(platform::SymbolKind kind, int stars);
// What the terminal is sent for a glyph: in UTF-8 a character that looks like the symbol,
// otherwise (and for a font of code page 437 only) the code page 437 glyph as the text
// screen sends it.
std::string_view TextMapGlyph(uint16_t glyph, bool utf8, bool cp437Font = false);

// The cells of a terminal of Columns x Rows laid out from Ops in the drawing's order, the
// picture lying on the cells of Place; the cell under Pointer highlighted when it is shown.
std::vector<TextMapCell> LayOutTextMap(const std::vector<MapDrawingOp>& ops,
                                       const GraphicsPlacement& place, int columns, int rows,
                                       const platform::MouseCursorView& pointer);

// The 16 colours as the VGA shows them now (platform::ShownColor).
std::array<platform::Rgb, 16> ShownPalette();

// The bytes that bring the terminal from Shown to the text map of Ops with Pointer, in the
// colours of Palette; Shown is brought up to date. Empty when no cell changed.
std::string UpdateTextMapFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                               const std::vector<MapDrawingOp>& ops,
                               const std::array<platform::Rgb, 16>& palette,
                               const platform::MouseCursorView& pointer, ShownGraphics& shown);

}  // namespace hosts
