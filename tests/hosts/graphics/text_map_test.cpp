// The text map: a drawing laid out on character cells and sent as changed cells. The frames
// are read back by a small terminal screen (cursor moves, colours, UTF-8 characters), and the
// mouse mapping is checked against the layout at the window sizes players use.
#include "hosts/graphics/text_map_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/graphics/graphics_placement.h"
#include "hosts/output/terminal_output.h"

namespace {

using hosts::MapDrawingRecorder;
using hosts::PixelProtocol;
using hosts::TerminalGraphicsCaps;
using platform::SymbolKind;

// What a terminal shows after the frames it was sent: one character and the SGR in force
// per cell.
struct ReadScreen {
  ReadScreen(int columns, int rows)
      : Columns(columns), Chars(static_cast<size_t>(columns) * rows, " "), Sgr(Chars.size()) {}
  void Apply(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
        const std::string params = bytes.substr(i + 2, end - i - 2);
        if (bytes[end] == 'H') {
          const size_t semi = params.find(';');
          Row = std::stoi(params.substr(0, semi)) - 1;
          Column = std::stoi(params.substr(semi + 1)) - 1;
        } else if (bytes[end] == 'm') {
          Current = params;
        }
        i = end + 1;
        continue;
      }
      size_t length = 1;
      const auto lead = static_cast<unsigned char>(bytes[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      const size_t at = static_cast<size_t>(Row) * Columns + Column;
      Chars.at(at) = bytes.substr(i, length);
      Sgr.at(at) = Current;
      ++Column;
      i += length;
    }
  }
  std::string Line(int row) const {
    std::string line;
    for (int c = 0; c < Columns; ++c) line += Chars[static_cast<size_t>(row) * Columns + c];
    return line;
  }
  const std::string& At(int column, int row) const {
    return Chars[static_cast<size_t>(row) * Columns + column];
  }
  const std::string& SgrAt(int column, int row) const {
    return Sgr[static_cast<size_t>(row) * Columns + column];
  }
  // The column where Text starts on Row, counted in cells; -1 when it is not there.
  int Find(int row, const std::string& text) const {
    const std::string line = Line(row);
    const size_t at = line.find(text);
    if (at == std::string::npos) return -1;
    int cells = 0;
    for (size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++cells;
    return cells;
  }

  int Columns;
  std::vector<std::string> Chars, Sgr;
  int Column = 0, Row = 0;
  std::string Current;
};

std::array<platform::Rgb, 16> Palette() {
  std::array<platform::Rgb, 16> palette{};
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<uint8_t>(i * 16);
    palette[static_cast<size_t>(i)] = {v, v, v};
  }
  return palette;
}

TerminalGraphicsCaps TextCaps(bool utf8 = true) {
  TerminalGraphicsCaps caps;
  caps.Protocol = PixelProtocol::Text;
  caps.Utf8 = utf8;
  return caps;
}

// A small map drawn as the star map draws: frame, cross, a legend line, a planetary system
// with its labels, and a gas cloud under the name's letters.
void DrawSmallMap(MapDrawingRecorder& r, int gasCloudX) {
  r.Clear();
  r.Line(20, 20, 460, 20, 15);
  r.Line(460, 20, 460, 460, 15);
  r.Line(460, 460, 20, 460, 15);
  r.Line(20, 460, 20, 20, 15);
  r.Line(250, 240, 230, 240, 7);
  r.Line(240, 250, 240, 230, 7);
  r.Text(470, 120, "5 = GS", 14, 15);
  r.Symbol(SymbolKind::GasCloud, 0, 540, 125, 10);  // the legend's, centred on its line
  r.Text(470, 260, "X : 0", 14, 15);
  r.Text(470, 380, "(D)ateiname: sehrlang.pcx und noch viel mehr", 14, 15);
  r.Symbol(SymbolKind::GasCloud, 0, gasCloudX, 106, 10);
  r.Symbol(SymbolKind::PlanetSystem, 0, 100, 100, 15);
  r.Text(100 - 16, 106, "Tavor", 14, 15);
  r.Text(100 - 8, 88, "9,14", 14, 15);
}

TEST(TextMapTest, LaysOutFrameCrossSymbolsAndTextsAsThePictureDrawsThem) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{160, 50}, std::pair{200, 60}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    const TerminalGraphicsCaps caps = TextCaps();
    const hosts::GraphicsPlacement place = hosts::PlaceGraphics(caps, columns, rows);
    // The whole height, 4:3 in the nominal 8x16 cells, centred.
    EXPECT_EQ(place.Rows, rows);
    EXPECT_NEAR(place.Columns * 8.0 / (place.Rows * 16.0), 4.0 / 3.0, 0.02);
    EXPECT_EQ(place.Column, (columns - place.Columns) / 2);
    auto column = [&](int x) { return place.Column + x * place.Columns / 640; };
    auto row = [&](int y) { return y * place.Rows / 480; };

    MapDrawingRecorder recorder;
    DrawSmallMap(recorder, 300);
    ReadScreen screen(columns, rows);
    hosts::ShownGraphics shown;
    screen.Apply(hosts::UpdateTextMapFrame(caps, columns, rows, recorder.Ops(), Palette(),
                                           platform::MouseCursorView{}, shown));
    const int left = column(20), right = column(460), top = row(20), bottom = row(460);
    EXPECT_EQ(screen.At(left, top), "┌");
    EXPECT_EQ(screen.At(right, top), "┐");
    EXPECT_EQ(screen.At(left, bottom), "└");
    EXPECT_EQ(screen.At(right, bottom), "┘");
    EXPECT_EQ(screen.At(left + 1, top), "─");
    EXPECT_EQ(screen.At(left, top + 1), "│");
    EXPECT_EQ(screen.At(column(240), row(240)), "┼");
    EXPECT_EQ(screen.At(column(240) - 1, row(240)), "─");
    // Texts start in the cell of their left edge, on the row of their capitals' middle.
    EXPECT_EQ(screen.Find(row(265), "X : 0"), column(470));
    // A legend's symbol stays on its text's row.
    const int legend = row(125);
    EXPECT_EQ(screen.Find(legend, "5 = GS"), column(470));
    EXPECT_EQ(screen.At(column(540), legend), "□");
    // One that needs more room than the picture gives runs on, cut at the window's edge.
    const std::string name = "(D)ateiname: sehrlang.pcx und noch viel mehr";
    const size_t fits = std::min(name.size(), static_cast<size_t>(columns - column(470)));
    EXPECT_GT(column(470) + static_cast<int>(name.size()), column(640)) << "past the frame";
    EXPECT_EQ(screen.Find(row(385), name.substr(0, fits)), column(470));
    if (fits < name.size()) {
      EXPECT_EQ(screen.At(columns - 1, row(385)), name.substr(fits - 1, 1));
    }
    EXPECT_EQ(screen.At(column(300), row(106)), "□");
    EXPECT_EQ(screen.Find(row(111), "Tavor"), column(84));
    EXPECT_EQ(screen.Find(row(93), "9,14"), column(92));
    // Colours: the symbol in its own, the cross in light grey.
    EXPECT_NE(screen.SgrAt(column(300), row(106)), screen.SgrAt(column(470), row(265)));
    EXPECT_NE(screen.SgrAt(column(240), row(240)), screen.SgrAt(column(470), row(265)));
  }
}

TEST(TextMapTest, TextIsDrawnOverSymbolsInTheOrderOfTheDrawing) {
  MapDrawingRecorder recorder;
  recorder.Symbol(SymbolKind::BlackHole, 0, 200, 240, 10);
  recorder.Text(200, 236, "A B", 14, 15);  // its first letter on the symbol's cell
  recorder.Symbol(SymbolKind::MegaBlackHole, 0, 210, 240, 12);  // drawn after the text
  const hosts::GraphicsPlacement place = hosts::PlaceGraphics(TextCaps(), 80, 25);
  const std::vector<hosts::TextMapCell> cells =
      hosts::LayOutTextMap(recorder.Ops(), place, 80, 25, platform::MouseCursorView{});
  const int row = 240 * 25 / 480, first = place.Column + 200 * place.Columns / 640;
  auto at = [&](int c) { return cells[static_cast<size_t>(row) * 80 + c]; };
  EXPECT_EQ(at(first).Glyph, 'A');
  EXPECT_EQ(at(first + 2).Glyph, 'B');
  // The blank between leaves what is under it; the later symbol covers the text.
  EXPECT_EQ(at(place.Column + 210 * place.Columns / 640).Glyph,
            hosts::SymbolGlyph(SymbolKind::MegaBlackHole, 0));
  EXPECT_EQ(at(place.Column + 210 * place.Columns / 640).Color, 12);
}

TEST(TextMapTest, EveryKindHasAGlyphOfItsOwnInUtf8AndOutside) {
  const std::pair<SymbolKind, int> symbols[] = {
      {SymbolKind::PlanetSystem, 0}, {SymbolKind::StarSystem, 1},  {SymbolKind::StarSystem, 2},
      {SymbolKind::StarSystem, 3},   {SymbolKind::StarSystem, 4},  {SymbolKind::NeutronStar, 0},
      {SymbolKind::Supernova, 0},    {SymbolKind::GasCloud, 0},    {SymbolKind::BlackHole, 0},
      {SymbolKind::UnknownStar, 0},  {SymbolKind::UnknownMass, 0}, {SymbolKind::MegaBlackHole, 0}};
  const char* expected[] = {"○", "·", ":", "∴", "∷", "Φ", "◎", "□", "△", "+", "×", "◇"};
  std::vector<std::string> ascii;
  for (size_t i = 0; i < std::size(symbols); ++i) {
    const uint16_t glyph = hosts::SymbolGlyph(symbols[i].first, symbols[i].second);
    EXPECT_EQ(hosts::TextMapGlyph(glyph, true), expected[i]) << i;
    const std::string_view plain = hosts::TextMapGlyph(glyph, false);
    ASSERT_EQ(plain.size(), 1u) << i;
    EXPECT_LT(static_cast<unsigned char>(plain[0]), 128) << i;
    ascii.emplace_back(plain);
  }
  // Outside UTF-8 the kinds stay apart, save the star systems' numbers of stars.
  EXPECT_EQ(ascii[0], "o");
  EXPECT_EQ(ascii[7], "#");
  EXPECT_EQ(ascii[8], "^");
  EXPECT_EQ(ascii[10], "x");
}

// The Linux console's font holds code page 437 and shows any other character as its
// square bullet, so that ◎, □ and △ would all look alike: there the kinds keep to that
// code page and still stand apart.
TEST(TextMapTest, AFontOfCodePage437OnlyGetsGlyphsFromItAndTheKindsStayApart) {
  std::set<std::string_view> cp437;
  for (int byte = 0; byte < 256; ++byte)
    cp437.insert(hosts::GlyphFor(static_cast<uint8_t>(byte), true));
  const std::pair<SymbolKind, int> kinds[] = {
      {SymbolKind::PlanetSystem, 0}, {SymbolKind::StarSystem, 1},  {SymbolKind::NeutronStar, 0},
      {SymbolKind::Supernova, 0},    {SymbolKind::GasCloud, 0},    {SymbolKind::BlackHole, 0},
      {SymbolKind::UnknownStar, 0},  {SymbolKind::UnknownMass, 0}, {SymbolKind::MegaBlackHole, 0}};
  std::set<std::string_view> shown;
  for (const auto& [kind, stars] : kinds) {
    const std::string_view glyph = hosts::TextMapGlyph(hosts::SymbolGlyph(kind, stars), true, true);
    EXPECT_TRUE(cp437.contains(glyph)) << glyph;
    shown.insert(glyph);
  }
  EXPECT_EQ(shown.size(), std::size(kinds));
  for (int stars = 2; stars <= 4; ++stars) {
    EXPECT_TRUE(cp437.contains(
        hosts::TextMapGlyph(hosts::SymbolGlyph(SymbolKind::StarSystem, stars), true, true)));
  }
}

TEST(TextMapTest, OnlyChangedCellsAreSentAndAnUnchangedMapSendsNothing) {
  const TerminalGraphicsCaps caps = TextCaps();
  MapDrawingRecorder recorder;
  DrawSmallMap(recorder, 300);
  hosts::ShownGraphics shown;
  ReadScreen screen(80, 25);
  const std::string first = hosts::UpdateTextMapFrame(caps, 80, 25, recorder.Ops(), Palette(),
                                                      platform::MouseCursorView{}, shown);
  screen.Apply(first);
  DrawSmallMap(recorder, 300);  // drawn again, the same
  EXPECT_EQ(hosts::UpdateTextMapFrame(caps, 80, 25, recorder.Ops(), Palette(),
                                      platform::MouseCursorView{}, shown),
            "");
  // The gas cloud moves four cells: its old and its new cell are sent, nothing else.
  const hosts::GraphicsPlacement place = hosts::PlaceGraphics(caps, 80, 25);
  const int step = 640 / place.Columns + 1;
  DrawSmallMap(recorder, 300 + 4 * step);
  const std::string moved = hosts::UpdateTextMapFrame(caps, 80, 25, recorder.Ops(), Palette(),
                                                      platform::MouseCursorView{}, shown);
  EXPECT_LT(moved.size(), 60u);
  screen.Apply(moved);
  const int row = 106 * 25 / 480;
  EXPECT_EQ(screen.At(place.Column + 300 * place.Columns / 640, row), " ");
  EXPECT_EQ(screen.At(place.Column + (300 + 4 * step) * place.Columns / 640, row), "□");
  // The pointer is a highlighted cell; moving it sends its old and its new cell.
  platform::MouseCursorView pointer;
  pointer.Visible = true;
  pointer.X = 300;
  pointer.Y = 300;
  screen.Apply(hosts::UpdateTextMapFrame(caps, 80, 25, recorder.Ops(), Palette(), pointer, shown));
  const int pc = place.Column + 300 * place.Columns / 640, pr = 300 * 25 / 480;
  const std::string highlight = screen.SgrAt(pc, pr);
  EXPECT_NE(highlight, screen.SgrAt(pc + 1, pr));
  pointer.X += step;
  const std::string pointerMove =
      hosts::UpdateTextMapFrame(caps, 80, 25, recorder.Ops(), Palette(), pointer, shown);
  EXPECT_LT(pointerMove.size(), 60u);
  screen.Apply(pointerMove);
  EXPECT_EQ(screen.SgrAt(pc + 1, pr), highlight);
  EXPECT_NE(screen.SgrAt(pc, pr), highlight);
  // Another window size draws every cell again.
  EXPECT_GT(
      hosts::UpdateTextMapFrame(caps, 100, 30, recorder.Ops(), Palette(), pointer, shown).size(),
      moved.size());
}

TEST(TextMapTest, OutsideUtf8FramesAndSymbolsAreAscii) {
  MapDrawingRecorder recorder;
  DrawSmallMap(recorder, 300);
  hosts::ShownGraphics shown;
  const std::string frame = hosts::UpdateTextMapFrame(
      TextCaps(false), 80, 25, recorder.Ops(), Palette(), platform::MouseCursorView{}, shown);
  for (char c : frame) EXPECT_LT(static_cast<unsigned char>(c), 128);
  ReadScreen screen(80, 25);
  screen.Apply(frame);
  const hosts::GraphicsPlacement place = hosts::PlaceGraphics(TextCaps(false), 80, 25);
  EXPECT_EQ(screen.At(place.Column + 20 * place.Columns / 640, 1), "+");
  EXPECT_EQ(screen.At(place.Column + 300 * place.Columns / 640, 106 * 25 / 480), "#");
}

// A click on a cell lands on the pixel at the cell's centre, which the layout puts in that
// very cell: at 80x25, at a large window, and with measured cells of a VTE terminal.
TEST(TextMapTest, AClickOnACellLandsOnThePixelAtItsCentre) {
  struct Case {
    int Columns, Rows, CellW, CellH;
  };
  for (const Case& c :
       {Case{80, 25, 0, 0}, Case{200, 60, 0, 0}, Case{80, 25, 10, 19}, Case{240, 70, 9, 18}}) {
    SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows));
    TerminalGraphicsCaps caps = TextCaps();
    caps.CellWidthPx = c.CellW;
    caps.CellHeightPx = c.CellH;
    const hosts::GraphicsPlacement place = hosts::PlaceGraphics(caps, c.Columns, c.Rows);
    for (int row = place.Row; row < place.Row + place.Rows; ++row) {
      for (int column = place.Column; column < place.Column + place.Columns; ++column) {
        int x = 0, y = 0;
        hosts::MapMouseToScreen(caps, c.Columns, c.Rows, false, column + 1, row + 1, x, y);
        platform::MouseCursorView pointer;
        pointer.Visible = true;
        pointer.X = x;
        pointer.Y = y;
        const std::vector<hosts::TextMapCell> cells =
            hosts::LayOutTextMap({}, place, c.Columns, c.Rows, pointer);
        ASSERT_TRUE(cells[static_cast<size_t>(row) * c.Columns + column].Pointer)
            << "cell " << column << "," << row << " -> pixel " << x << "," << y;
        // The centre: half a cell's pixels to either side stay in the cell.
        EXPECT_NEAR(x, (column - place.Column + 0.5) * 640.0 / place.Columns, 1.0);
        EXPECT_NEAR(y, (row - place.Row + 0.5) * 480.0 / place.Rows, 1.0);
      }
    }
  }
}

}  // namespace
