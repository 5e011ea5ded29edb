// The text map: the drawing kept whole, laid out on cells, and sent changed cells only.
#include "hosts/graphics/text_map_frames.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "hosts/graphics/half_block_frames.h"
#include "hosts/output/terminal_output.h"

namespace hosts {

namespace {

constexpr int ScreenW = platform::GraphicsWidth;
constexpr int ScreenH = platform::GraphicsHeight;

// The symbol glyphs, in SymbolKind order, the star systems by their number of stars.
struct SymbolLook {
  const char* Utf8;
  uint8_t Cp437;
};
constexpr SymbolLook SymbolLooks[] = {
    {"\xe2\x97\x8b", 0x09},  // PS: a ring, ○
    {"\xc2\xb7", 0xFA},      // OP of 1 star: ·
    {":", ':'},              // 2 stars
    {"\xe2\x88\xb4", ':'},   // 3 stars: ∴
    {"\xe2\x88\xb7", ':'},   // 4 stars: ∷
    {"\xce\xa6", 0xE8},      // NE: a ring crossed by its beams, Φ
    {"\xe2\x97\x8e", 0x0F},  // SN: two rings, ◎
    {"\xe2\x96\xa1", 0xFE},  // GS: a square, □
    {"\xe2\x96\xb3", 0x1E},  // BH: a triangle, △
    {"+", '+'},              // US: an upright cross
    {"\xc3\x97", 'x'},       // UM: a diagonal cross, ×
    {"\xe2\x97\x87", 0x04},  // MH: a diamond, ◇
};
constexpr int SymbolLookCount = static_cast<int>(std::size(SymbolLooks));

// Box-drawing characters by the directions their lines leave the cell to.
constexpr uint8_t LineLeft = 1, LineRight = 2, LineUp = 4, LineDown = 8;
constexpr uint8_t BoxGlyphs[16] = {
    0xC4, 0xC4, 0xC4, 0xC4,  // none, left, right, left-right: ─
    0xB3, 0xD9, 0xC0, 0xC1,  // up: │ ┘ └ ┴
    0xB3, 0xBF, 0xDA, 0xC2,  // down: │ ┐ ┌ ┬
    0xB3, 0xB4, 0xC3, 0xC5,  // up-down: │ ┤ ├ ┼
};

// Floor division, for coordinates left of or above the picture.
int FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

// Lays the drawing out on cells: a layer of glyphs and one of the lines through each cell,
// so lines meeting in a cell join into one box-drawing character.
class Layout {
 public:
  Layout(const GraphicsPlacement& place, int columns, int rows)
      : place_(place),
        columns_(columns),
        rows_(rows),
        cells_(static_cast<size_t>(columns) * rows),
        lines_(cells_.size()) {}

  // The cell column and row of a picture pixel, in the terminal.
  int Column(int x) const { return place_.Column + FloorDiv(1LL * x * place_.Columns, ScreenW); }
  int Row(int y) const { return place_.Row + FloorDiv(1LL * y * place_.Rows, ScreenH); }

  void Put(int column, int row, uint16_t glyph, uint8_t color) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
    const size_t at = static_cast<size_t>(row) * columns_ + column;
    cells_[at] = TextMapCell{glyph, color, false};
    lines_[at] = 0;
  }
  void AddLine(int column, int row, uint8_t directions, uint8_t color) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
    const size_t at = static_cast<size_t>(row) * columns_ + column;
    lines_[at] |= directions;
    cells_[at] = TextMapCell{BoxGlyphs[lines_[at]], color, false};
  }

  void Line(const MapDrawingOp& op) {
    int x1 = op.X1, y1 = op.Y1, x2 = op.X2, y2 = op.Y2;
    if (y1 == y2) {
      if (y1 < 0 || y1 >= ScreenH) return;
      if (x1 > x2) std::swap(x1, x2);
      x1 = std::max(x1, 0);
      x2 = std::min(x2, ScreenW - 1);
      if (x1 > x2) return;
      const int row = Row(y1), first = Column(x1), last = Column(x2);
      for (int c = first; c <= last; ++c) {
        const uint8_t d = (c > first ? LineLeft : 0) | (c < last ? LineRight : 0);
        AddLine(c, row, d ? d : LineLeft | LineRight, op.Color);
      }
    } else if (x1 == x2) {
      if (x1 < 0 || x1 >= ScreenW) return;
      if (y1 > y2) std::swap(y1, y2);
      y1 = std::max(y1, 0);
      y2 = std::min(y2, ScreenH - 1);
      if (y1 > y2) return;
      const int column = Column(x1), first = Row(y1), last = Row(y2);
      for (int r = first; r <= last; ++r) {
        const uint8_t d = (r > first ? LineUp : 0) | (r < last ? LineDown : 0);
        AddLine(column, r, d ? d : LineUp | LineDown, op.Color);
      }
    } else if (Inside(x1, y1) && Inside(x2, y2)) {
      // A slanting line: its cells from one end to the other, as a slash.
      const int c1 = Column(x1), r1 = Row(y1), c2 = Column(x2), r2 = Row(y2);
      const uint8_t slash = (x2 - x1 > 0) == (y2 - y1 > 0) ? '\\' : '/';
      const int steps = std::max(std::abs(c2 - c1), std::abs(r2 - r1));
      for (int i = 0; i <= steps; ++i) {
        const int c = steps ? c1 + (c2 - c1) * i / steps : c1;
        const int r = steps ? r1 + (r2 - r1) * i / steps : r1;
        Put(c, r, slash, op.Color);
      }
    }
  }

  // A text starts in the cell of its first letter's left edge, on the row of its capitals'
  // middle (5 of the font's 14 rows below its top, where the legend centres its symbols);
  // it runs on to the right as far as the terminal goes. Blanks leave what is under them,
  // as in the picture.
  void Text(const MapDrawingOp& op) {
    const int middle = op.Y1 + op.Height * 5 / 14;
    if (middle < 0 || middle >= ScreenH) return;
    const int row = Row(middle);
    int column = Column(op.X1);
    for (char ch : op.Text) {
      const auto byte = static_cast<uint8_t>(ch);
      if (byte != ' ' && byte != 0 && byte != 255) Put(column, row, byte, op.Color);
      ++column;
    }
  }

  void Spot(int x, int y, uint16_t glyph, uint8_t color) {
    if (Inside(x, y)) Put(Column(x), Row(y), glyph, color);
  }

  void Pointer(const platform::MouseCursorView& pointer) {
    if (!pointer.Visible || !Inside(pointer.X, pointer.Y)) return;
    const int column = Column(pointer.X), row = Row(pointer.Y);
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
    cells_[static_cast<size_t>(row) * columns_ + column].Pointer = true;
  }

  std::vector<TextMapCell> Take() { return std::move(cells_); }

 private:
  static bool Inside(int x, int y) { return x >= 0 && x < ScreenW && y >= 0 && y < ScreenH; }

  GraphicsPlacement place_;
  int columns_, rows_;
  std::vector<TextMapCell> cells_;
  std::vector<uint8_t> lines_;
};

// A cell as one number, for the record of what the terminal shows.
int CellState(const TextMapCell& cell) {
  return cell.Glyph | cell.Color << 9 | (cell.Pointer ? 1 << 13 : 0);
}

}  // namespace

void MapDrawingRecorder::Line(int x1, int y1, int x2, int y2, uint8_t color) {
  MapDrawingOp op;
  op.What = MapDrawingOp::Type::Line;
  op.X1 = x1, op.Y1 = y1, op.X2 = x2, op.Y2 = y2;
  op.Color = color;
  ops_.push_back(std::move(op));
}

void MapDrawingRecorder::Circle(int x, int y, int radius, uint8_t color) {
  MapDrawingOp op;
  op.What = MapDrawingOp::Type::Circle;
  op.X1 = x, op.Y1 = y, op.X2 = radius;
  op.Color = color;
  ops_.push_back(std::move(op));
}

void MapDrawingRecorder::Pixel(int x, int y, uint8_t color) {
  MapDrawingOp op;
  op.What = MapDrawingOp::Type::Pixel;
  op.X1 = x, op.Y1 = y;
  op.Color = color;
  ops_.push_back(std::move(op));
}

void MapDrawingRecorder::Text(int x, int y, std::string_view text, int height, uint8_t color) {
  MapDrawingOp op;
  op.What = MapDrawingOp::Type::Text;
  op.X1 = x, op.Y1 = y;
  op.Height = height;
  op.Color = color;
  op.Text = text;
  ops_.push_back(std::move(op));
}

void MapDrawingRecorder::Symbol(platform::SymbolKind kind, int stars, int x, int y, uint8_t color) {
  MapDrawingOp op;
  op.What = MapDrawingOp::Type::Symbol;
  op.X1 = x, op.Y1 = y;
  op.Color = color;
  op.Kind = kind;
  op.Stars = stars;
  ops_.push_back(std::move(op));
}

uint16_t SymbolGlyph(platform::SymbolKind kind, int stars) {
  const int k = static_cast<int>(kind);
  int index = k;  // the kinds before the star systems' four glyphs
  if (kind == platform::SymbolKind::StarSystem) {
    index = k + std::clamp(stars, 1, 4) - 1;
  } else if (kind > platform::SymbolKind::StarSystem) {
    index = k + 3;
  }
  return static_cast<uint16_t>(SymbolGlyphBase + std::clamp(index, 0, SymbolLookCount - 1));
}

std::string_view TextMapGlyph(uint16_t glyph, bool utf8, bool cp437Font) {
  if (glyph < SymbolGlyphBase) return GlyphFor(static_cast<uint8_t>(glyph), utf8);
  const SymbolLook& look = SymbolLooks[std::min<int>(glyph - SymbolGlyphBase, SymbolLookCount - 1)];
  return utf8 && !cp437Font ? std::string_view(look.Utf8) : GlyphFor(look.Cp437, utf8);
}

std::array<platform::Rgb, 16> ShownPalette() {
  std::array<platform::Rgb, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = platform::ShownColor(static_cast<uint8_t>(i));
  return palette;
}

std::vector<TextMapCell> LayOutTextMap(const std::vector<MapDrawingOp>& ops,
                                       const GraphicsPlacement& place, int columns, int rows,
                                       const platform::MouseCursorView& pointer) {
  Layout layout(place, columns, rows);
  for (const MapDrawingOp& op : ops) {
    switch (op.What) {
      case MapDrawingOp::Type::Line: layout.Line(op); break;
      case MapDrawingOp::Type::Text: layout.Text(op); break;
      case MapDrawingOp::Type::Symbol:
        layout.Spot(op.X1, op.Y1, SymbolGlyph(op.Kind, op.Stars), op.Color);
        break;
      case MapDrawingOp::Type::Circle: layout.Spot(op.X1, op.Y1, 'o', op.Color); break;
      case MapDrawingOp::Type::Pixel: layout.Spot(op.X1, op.Y1, 0xFA, op.Color); break;
    }
  }
  layout.Pointer(pointer);
  return layout.Take();
}

std::string UpdateTextMapFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                               const std::vector<MapDrawingOp>& ops,
                               const std::array<platform::Rgb, 16>& palette,
                               const platform::MouseCursorView& pointer, ShownGraphics& shown) {
  const size_t cellCount = static_cast<size_t>(columns) * rows;
  // Another size or other colours change every cell; so does a terminal that shows nothing.
  if (!shown.Valid || shown.Columns != columns || shown.Rows != rows ||
      shown.Base.Palette != palette || shown.Cells.size() != cellCount) {
    shown = ShownGraphics{};
    shown.Valid = true;
    shown.Columns = columns;
    shown.Rows = rows;
    shown.Base.Pixels.clear();  // the text map keeps no pixels
    shown.Base.Palette = palette;
    // After the clear of the screen every cell is a black blank.
    shown.Cells.assign(cellCount, CellState(TextMapCell{}));
  }
  const std::vector<TextMapCell> cells =
      LayOutTextMap(ops, PlaceGraphics(caps, columns, rows), columns, rows, pointer);
  std::string out;
  std::array<std::string, 256> sgr;  // by foreground + 16 x background, made when first used
  int shownColors = -1;
  int cursorColumn = -1, cursorRow = -1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t at = static_cast<size_t>(row) * columns + column;
      const TextMapCell& cell = cells[at];
      const int state = CellState(cell);
      if (shown.Cells[at] == state) continue;
      shown.Cells[at] = state;
      if (cursorRow != row || cursorColumn != column) {
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
      }
      // The pointer's cell is black on white; every other cell has a black background.
      const int fg = cell.Pointer ? 0 : cell.Color, bg = cell.Pointer ? 15 : 0;
      if ((fg | bg << 4) != shownColors) {
        std::string& sequence = sgr[static_cast<size_t>(fg | bg << 4)];
        if (sequence.empty()) sequence = PaletteSgr(palette, fg, bg, caps.Colors);
        out += sequence;
        shownColors = fg | bg << 4;
      }
      out += TextMapGlyph(cell.Glyph, caps.Utf8, caps.Cp437Font);
      cursorRow = row;
      cursorColumn = column + 1;
    }
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace hosts
