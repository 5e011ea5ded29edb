// Where the picture lies on terminals of every size, and the way back from a terminal
// mouse report to the screen pixel under it.
#include "hosts/graphics/terminal_graphics.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hosts/graphics/frame_readers.h"

namespace {

using namespace graphics_testing;

TEST(TerminalGraphicsBlocks, PictureKeepsFourToThreeOnMeasuredCells) {
  struct Case {
    int columns, rows, cellW, cellH;
  };
  for (Case c : {Case{80, 25, 0, 0}, Case{200, 50, 9, 18}, Case{100, 60, 10, 20},
                 Case{132, 43, 7, 15}, Case{40, 40, 8, 16}, Case{1000, 400, 8, 16}}) {
    for (PixelProtocol protocol : {PixelProtocol::Blocks, PixelProtocol::Kitty}) {
      auto place = hosts::PlaceGraphics(Caps(protocol, c.cellW, c.cellH), c.columns, c.rows);
      SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " cell " << c.cellW << "x"
                                      << c.cellH << " protocol " << static_cast<int>(protocol));
      EXPECT_LE(place.Column + place.Columns, c.columns);
      EXPECT_LE(place.Row + place.Rows, c.rows);
      double aspect = static_cast<double>(place.Width) / place.Height;
      EXPECT_NEAR(aspect, 4.0 / 3.0, 4.0 / 3.0 / place.Columns + 0.01);
      // It fills the terminal in one direction at least (up to the blocks' finest grain).
      if (protocol == PixelProtocol::Kitty || c.columns < 320) {
        EXPECT_TRUE(place.Rows == c.rows || place.Columns >= c.columns - 1);
      }
    }
  }
}

// ---- mouse mapping ----

// The renderer's own inverse: a single pixel at the mapped screen position shows up in the
// very cell that was clicked, for every cell of the picture. Cells three apart share a
// picture: a pixel one cell off would light an unchecked cell and leave its own dark.
TEST(TerminalGraphicsMouse, CellReportsLandOnThePixelsThatCellShows) {
  struct Case {
    int columns, rows, cellW, cellH;
  };
  for (Case c :
       {Case{80, 25, 0, 0}, Case{120, 40, 9, 18}, Case{57, 31, 7, 15}, Case{300, 90, 8, 16}}) {
    TerminalGraphicsCaps caps = Caps(PixelProtocol::Blocks, c.cellW, c.cellH);
    auto place = hosts::PlaceGraphics(caps, c.columns, c.rows);
    for (int phase = 0; phase < 9; ++phase) {
      GraphicsPicture picture = BlackPicture();
      std::vector<std::pair<int, int>> clicked;
      for (int row = place.Row + 1 + phase / 3; row <= place.Row + place.Rows; row += 3) {
        for (int column = place.Column + 1 + phase % 3; column <= place.Column + place.Columns;
             column += 3) {
          int sx, sy;
          hosts::MapMouseToScreen(caps, c.columns, c.rows, false, column, row, sx, sy);
          picture.Pixels[sy * W + sx] = 15;
          clicked.push_back({column, row});
        }
      }
      auto screen = ReadBlocks(hosts::RenderGraphicsFrame(caps, c.columns, c.rows, picture));
      for (auto [column, row] : clicked) {
        const Cell& cell = screen[Key(column, row)];
        ASSERT_TRUE(cell.Fg == 97 || cell.Bg == 107)
            << c.columns << "x" << c.rows << " cell " << column << "," << row;
      }
    }
  }
}

TEST(TerminalGraphicsMouse, PixelReportsScaleThePictureAreaAndEverythingClamps) {
  // Kitty on 10x20 cells, 120x40: picture 1070x800 px at the top-left. The terminal's
  // pixel under the centre of each screen pixel, reported as kitty (top-left 0;0) and as
  // xterm (1;1) count, lands on that screen pixel.
  int sx, sy;
  for (int origin : {0, 1}) {
    TerminalGraphicsCaps kitty = Caps(PixelProtocol::Kitty, 10, 20);
    kitty.SgrPixelMouse = true;
    kitty.PixelOrigin = origin;
    auto place = hosts::PlaceGraphics(kitty, 120, 40);
    for (int screenX : {0, 1, 319, 320, 638, 639}) {
      for (int screenY : {0, 239, 479}) {
        int px = origin + place.Left + static_cast<int>((screenX + 0.5) * place.Width / W);
        int py = origin + place.Top + static_cast<int>((screenY + 0.5) * place.Height / H);
        hosts::MapMouseToScreen(kitty, 120, 40, true, px, py, sx, sy);
        EXPECT_EQ(sx, screenX) << px << " counted from " << origin;
        EXPECT_EQ(sy, screenY) << py << " counted from " << origin;
      }
    }
  }
  // At 1:1 (sixel at full size), xterm's pixel 1;1 is the screen's 0;0 and 640;480 its last.
  TerminalGraphicsCaps xterm = Caps(PixelProtocol::Sixel, 8, 16);
  hosts::MapMouseToScreen(xterm, 120, 40, true, 1, 1, sx, sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
  hosts::MapMouseToScreen(xterm, 120, 40, true, 101, 51, sx, sy);
  EXPECT_EQ(sx, 100);
  EXPECT_EQ(sy, 50);
  // Shrunk pictures: every terminal pixel maps into the block of screen pixels the
  // reduction shows there. Sixel at 256x192, mlterm's 608x456, kitty's 630x475.
  struct Shrunk {
    PixelProtocol Protocol;
    int Columns, Rows, CellW, CellH, Width, Height;
  };
  for (Shrunk c : {Shrunk{PixelProtocol::Sixel, 40, 13, 8, 16, 256, 192},
                   Shrunk{PixelProtocol::Sixel, 80, 25, 10, 19, 608, 456},
                   Shrunk{PixelProtocol::Kitty, 80, 25, 10, 19, 630, 475}}) {
    TerminalGraphicsCaps caps = Caps(c.Protocol, c.CellW, c.CellH);
    caps.PixelOrigin = 0;
    ASSERT_EQ(hosts::PlaceGraphics(caps, c.Columns, c.Rows).Width, c.Width);
    int wrong = 0;
    for (int px = 0; px < c.Width; ++px) {
      const int py = px * c.Height / c.Width;
      hosts::MapMouseToScreen(caps, c.Columns, c.Rows, true, px, py, sx, sy);
      wrong += sx * c.Width / W != px || sy * c.Height / H != py;
    }
    EXPECT_EQ(wrong, 0) << c.Width << "x" << c.Height;
  }
  TerminalGraphicsCaps sixel = Caps(PixelProtocol::Sixel, 8, 16);
  sixel.PixelOrigin = 0;
  // Outside the picture: clamped.
  struct Clamp {
    bool pixels;
    int x, y, sx, sy;
  };
  for (Clamp c : {Clamp{true, 5000, 5000, 639, 479}, Clamp{true, -3, -3, 0, 0},
                  Clamp{false, 1, 1, 4, 8}, Clamp{false, 120, 40, 639, 479}}) {
    hosts::MapMouseToScreen(sixel, 120, 40, c.pixels, c.x, c.y, sx, sy);
    EXPECT_EQ(sx, c.sx) << c.x;
    EXPECT_EQ(sy, c.sy) << c.y;
  }
  hosts::MapMouseToScreen(Caps(PixelProtocol::Blocks), 80, 25, false, 2, 13, sx, sy);
  EXPECT_EQ(sx, 0);  // in the left margin
}

}  // namespace
