// The graphics screen in half blocks, read back by a small half-block screen: thin lines,
// colours for every depth a terminal offers, and frames that send only the changed cells.
#include "hosts/graphics/terminal_graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosts/graphics/frame_readers.h"

namespace {

using namespace graphics_testing;

TEST(TerminalGraphicsBlocks, ThinLinesSymbolsAndMarginsOnAnEightyByTwentyFiveTerminal) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 0, 100, 639, 100, 10);  // a one-pixel line across
  picture.Pixels[300 * W + 333] = 14;   // a single yellow pixel
  Fill(picture, 0, 460, 30, 479, 9);    // a light blue patch in the bottom-left corner ...
  picture.Pixels[470 * W + 5] = 2;      // ... and one green pixel in it: blue is more
  Fill(picture, 600, 0, 639, 3, 4);     // red top-right corner

  // 80x25 with cells 1:2: 25 rows, 67 columns (4:3), centred from column 7.
  hosts::GraphicsPlacement place = hosts::PlaceGraphics(Caps(PixelProtocol::Blocks), 80, 25);
  EXPECT_EQ(place.Columns, 67);
  EXPECT_EQ(place.Rows, 25);
  EXPECT_EQ(place.Column, 6);
  EXPECT_EQ(place.Row, 0);

  auto screen =
      ReadBlocks(hosts::RenderGraphicsFrame(Caps(PixelProtocol::Blocks), 80, 25, picture));
  ASSERT_EQ(screen.size(), 80u * 25u);
  // Margins are black blanks.
  EXPECT_EQ(screen[Key(1, 1)].Glyph, " ");
  EXPECT_EQ(screen[Key(1, 1)].Bg, 40);
  EXPECT_EQ(screen[Key(80, 25)].Glyph, " ");
  EXPECT_EQ(screen[Key(80, 25)].Bg, 40);
  // The line at y 100 lies in half row 100*50/480 = 10: top halves of cell row 6.
  for (int column = 7; column <= 73; ++column) {
    const Cell& cell = screen[Key(column, 6)];
    ASSERT_EQ(cell.Glyph, HalfBlock) << column;
    EXPECT_EQ(cell.Fg, 92) << column;  // light green
    EXPECT_EQ(cell.Bg, 40) << column;
  }
  // The yellow pixel: column 333*67/640 = 34 -> cell 41; half row 300*50/480 = 31 -> bottom of
  // row 16.
  EXPECT_EQ(screen[Key(41, 16)].Bg, 103);
  EXPECT_EQ(screen[Key(41, 16)].Fg, 30);
  // The patch keeps its blue (more pixels than the white one); red shows as 31 in ANSI order.
  EXPECT_EQ(screen[Key(7, 25)].Fg, 94);
  EXPECT_EQ(screen[Key(7, 25)].Bg, 104);
  EXPECT_EQ(screen[Key(73, 1)].Fg, 31);
}

TEST(TerminalGraphicsBlocks, TrueColorUsesTheShownColorsAndOddPalettesFindTheNearest) {
  GraphicsPicture picture = BlackPicture();
  picture.Palette[6] = {200, 10, 10};  // a changed DAC entry
  Fill(picture, 0, 0, 639, 479, 6);
  TerminalGraphicsCaps caps = Caps(PixelProtocol::Blocks);
  caps.Colors = hosts::ColorDepth::TrueColor;
  auto screen = ReadBlocks(hosts::RenderGraphicsFrame(caps, 80, 25, picture));
  EXPECT_EQ(screen[Key(40, 12)].Fg, 1000000 + 200 * 65536 + 10 * 256 + 10);
  EXPECT_EQ(screen[Key(40, 12)].Bg, 1000000 + 200 * 65536 + 10 * 256 + 10);
  EXPECT_EQ(screen[Key(1, 1)].Bg, 1000000);  // margin: black
  screen = ReadBlocks(hosts::RenderGraphicsFrame(Caps(PixelProtocol::Blocks), 80, 25, picture));
  EXPECT_EQ(screen[Key(40, 12)].Fg, 31);  // nearest standard colour: red
}

// With 8 colours the map follows the text screen's rule: a bright top pixel (the
// foreground) is bold with its dark colour, a bright bottom pixel (the background) shows
// as its dark half. Outside UTF-8 each cell is a space in its most frequent colour other
// than black. Neither form may send a bright SGR colour or a byte above ASCII.
TEST(TerminalGraphicsBlocks, EightColoursAndAsciiOnlyTerminalsGetWhatTheyCanShow) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 0, 100, 639, 100, 10);  // light green line: top halves of row 6
  Fill(picture, 0, 120, 639, 120, 2);   // dark green line: top halves of row 7
  picture.Pixels[300 * W + 333] = 14;   // yellow: bottom half of cell (41, 16)
  Fill(picture, 600, 0, 639, 3, 4);     // red top-right corner: (73, 1)
  struct Case {
    hosts::ColorDepth Colors;
    bool Utf8;
    int LineFg, LineBg;  // the light green line's cell
    bool LineBold;
    int DarkLineFg;  // the dark green line's cell, drawn after it
    int YellowBg, RedCell;
  };
  const Case cases[] = {
      {hosts::ColorDepth::Eight, true, 32, 40, true, 32, 43, 31},
      {hosts::ColorDepth::Sixteen, true, 92, 40, false, 32, 103, 31},
      {hosts::ColorDepth::Sixteen, false, -1, 102, false, -1, 103, 41},
      {hosts::ColorDepth::Eight, false, -1, 42, false, -1, 43, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "colours " << static_cast<int>(c.Colors) << " utf8 " << c.Utf8);
    TerminalGraphicsCaps caps = Caps(PixelProtocol::Blocks);
    caps.Colors = c.Colors;
    caps.Utf8 = c.Utf8;
    const std::string frame = hosts::RenderGraphicsFrame(caps, 80, 25, picture);
    if (!c.Utf8) {
      EXPECT_EQ(std::count_if(frame.begin(), frame.end(), [](char b) { return (b & 0x80) != 0; }),
                0);
    }
    auto screen = ReadBlocks(frame);
    ASSERT_EQ(screen.size(), 80u * 25u);
    for (const auto& [at, cell] : screen) {
      if (c.Colors == hosts::ColorDepth::Eight) {
        ASSERT_TRUE(cell.Fg == -1 || (cell.Fg >= 30 && cell.Fg <= 37)) << cell.Fg;
        ASSERT_TRUE(cell.Bg >= 40 && cell.Bg <= 47) << cell.Bg;
      }
      ASSERT_EQ(cell.Glyph, c.Utf8 && at.first >= 7 && at.first <= 73 ? HalfBlock : " ");
    }
    const Cell& line = screen[Key(40, 6)];
    if (c.Utf8) {
      EXPECT_EQ(line.Fg, c.LineFg);
      EXPECT_EQ(screen[Key(40, 7)].Fg, c.DarkLineFg);
      EXPECT_FALSE(screen[Key(40, 7)].Bold);  // bold does not run on into dark colours
      EXPECT_EQ(screen[Key(73, 1)].Fg, c.RedCell);
    } else {
      EXPECT_EQ(screen[Key(40, 7)].Bg, 42);
      EXPECT_EQ(screen[Key(73, 1)].Bg, c.RedCell);
    }
    EXPECT_EQ(line.Bg, c.LineBg);
    EXPECT_EQ(line.Bold, c.LineBold);
    EXPECT_EQ(screen[Key(41, 16)].Bg, c.YellowBg);
    EXPECT_EQ(screen[Key(1, 1)].Bg, 40);  // margins stay black
  }
}

TEST(TerminalGraphicsFrames, HalfBlocksSendTheChangedCellsOnlyAndNothingWhenNothingChanged) {
  const TerminalGraphicsCaps caps = Caps(PixelProtocol::Blocks);
  GraphicsPicture before = NoisePicture();
  hosts::ShownGraphics shown;
  const std::string first = hosts::UpdateGraphicsFrame(caps, 80, 25, before, {}, shown);
  auto screen = ReadBlocks(first);
  EXPECT_EQ(screen.size(), 80u * 25u);
  EXPECT_EQ(hosts::UpdateGraphicsFrame(caps, 80, 25, before, {}, shown), "");
  // A small symbol and the pointer: a few cells change, and the terminal then shows what a
  // whole frame of the new picture shows.
  GraphicsPicture after = before;
  Fill(after, 300, 20, 309, 29, 14);
  const std::string change = hosts::UpdateGraphicsFrame(caps, 80, 25, after, Arrow(100, 30), shown);
  const auto changed = ReadBlocks(change);
  EXPECT_LT(changed.size(), 20u);
  EXPECT_LT(change.size(), 600u);
  for (const auto& [at, cell] : changed) screen[at] = cell;
  GraphicsPicture composed = after;
  hosts::ComposeMouseCursor(composed, Arrow(100, 30));
  const auto whole = ReadBlocks(hosts::RenderGraphicsFrame(caps, 80, 25, composed));
  for (const auto& [at, cell] : whole) {
    EXPECT_EQ(screen[at].Glyph, cell.Glyph) << at.first << "," << at.second;
    EXPECT_EQ(screen[at].Fg, cell.Fg) << at.first << "," << at.second;
    EXPECT_EQ(screen[at].Bg, cell.Bg) << at.first << "," << at.second;
  }
  // A pointer that is hidden changes nothing wherever it is; another size draws anew.
  platform::MouseCursorView hidden = Arrow(100, 30);
  hidden.Visible = false;
  EXPECT_NE(hosts::UpdateGraphicsFrame(caps, 80, 25, after, hidden, shown), "");  // taken away
  hidden.X = 400;
  EXPECT_EQ(hosts::UpdateGraphicsFrame(caps, 80, 25, after, hidden, shown), "");
  EXPECT_EQ(ReadBlocks(hosts::UpdateGraphicsFrame(caps, 100, 30, after, hidden, shown)).size(),
            100u * 30u);
}

}  // namespace
