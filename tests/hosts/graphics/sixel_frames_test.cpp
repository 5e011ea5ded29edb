// The graphics screen in sixels, read back pixel by pixel: at full size, shrunk to a small
// terminal, and as strips of the changed cells.
#include "hosts/graphics/terminal_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/graphics/frame_readers.h"
#include "hosts/pty_session.h"

namespace {

using namespace graphics_testing;

TEST(TerminalGraphicsSixel, HeaderPaletteAndPixelsAtFullSize) {
  GraphicsPicture picture = NoisePicture();
  std::string frame =
      hosts::RenderGraphicsFrame(Caps(PixelProtocol::Sixel, 10, 20), 80, 30, picture);
  EXPECT_EQ(frame.substr(0, 3), "\x1b[H");
  EXPECT_EQ(frame.substr(3, 21), "\x1bP0;1;0q\"1;1;640;480#");
  EXPECT_EQ(frame.substr(frame.size() - 2), "\x1b\\");
  SixelImage image = ReadSixel(frame);
  ASSERT_EQ(image.Palette.size(), 16u);
  EXPECT_EQ(image.Palette[0], "0;0;0");
  EXPECT_EQ(image.Palette[6], "67;33;0");
  EXPECT_EQ(image.Palette[14], "100;100;33");
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(image.Pixels[y * W + x], picture.At(x, y)) << x << "," << y;
}

TEST(TerminalGraphicsSixel, ShrinksToASmallTerminalKeepingThinLines) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 0, 241, 639, 241, 12);  // a one-pixel line
  // 40x13 cells of 8x16: 320 px wide, 12 usable rows = 192 px high -> 256x192.
  std::string frame =
      hosts::RenderGraphicsFrame(Caps(PixelProtocol::Sixel, 8, 16), 40, 13, picture);
  SixelImage image = ReadSixel(frame);
  ASSERT_EQ(image.Width, 256);
  ASSERT_EQ(image.Height, 192);
  int lineRow = 241 * 192 / 480;
  for (int x = 0; x < image.Width; ++x) {
    ASSERT_EQ(image.Pixels[lineRow * image.Width + x], 12) << x;
    ASSERT_EQ(image.Pixels[(lineRow + 1) * image.Width + x], 0) << x;
  }
}

// A picture that does not end on a cell boundary: the image still covers whole cells, the
// rest painted black, since mlterm paints what an image leaves of a cell in its own
// (white) background. The picture itself keeps its size.
TEST(TerminalGraphicsSixel, ImageCoversWholeCellsWithTheRestBlack) {
  struct Case {
    int Columns, Rows, CellW, CellH;
    int PictureW, PictureH, ImageW, ImageH;
  };
  for (Case c : {Case{80, 25, 10, 19, 608, 456, 610, 456},  // mlterm: 60.8 cells wide
                 Case{100, 40, 6, 13, 600, 450, 600, 455},  // 34.6 cells high
                 Case{80, 30, 10, 20, 640, 480, 640, 480}}) {
    GraphicsPicture picture = NoisePicture();
    const std::string frame = hosts::RenderGraphicsFrame(
        Caps(PixelProtocol::Sixel, c.CellW, c.CellH), c.Columns, c.Rows, picture);
    const SixelImage image = ReadSixel(frame);
    const std::string what = std::to_string(c.Columns) + "x" + std::to_string(c.Rows);
    ASSERT_EQ(image.Width, c.ImageW) << what;
    ASSERT_EQ(image.Height, c.ImageH) << what;
    const std::vector<uint8_t> reduced = hosts::ReducePicture(picture, c.PictureW, c.PictureH);
    int wrong = 0;
    for (int y = 0; y < image.Height; ++y) {
      for (int x = 0; x < image.Width; ++x) {
        const bool inPicture = x < c.PictureW && y < c.PictureH;
        const int expected = inPicture ? reduced[static_cast<size_t>(y) * c.PictureW + x] : 0;
        wrong += image.Pixels[static_cast<size_t>(y) * image.Width + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << what;
  }
}

TEST(TerminalGraphicsFrames, SixelSendsTheChangedCellsAsOneStripAtTheirPlace) {
  const TerminalGraphicsCaps caps = Caps(PixelProtocol::Sixel, 10, 20);
  GraphicsPicture picture = NoisePicture();
  hosts::ShownGraphics shown;
  ASSERT_NE(hosts::UpdateGraphicsFrame(caps, 80, 30, picture, {}, shown), "");
  EXPECT_EQ(hosts::UpdateGraphicsFrame(caps, 80, 30, picture, {}, shown), "");
  // The pointer at 50..57 x 205..212 lies in the cell at column 5, row 10 (50..59 x
  // 200..219): one image of 10 x 20 pixels there.
  const std::string frame =
      hosts::UpdateGraphicsFrame(caps, 80, 30, picture, Arrow(50, 205), shown);
  EXPECT_EQ(frame.rfind("\x1b[11;6H\x1bP0;1;0q\"1;1;10;20#", 0), 0u)
      << pty_session::Printable(frame.substr(0, 30));
  EXPECT_EQ(frame.find("\x1bP", 8), std::string::npos);  // one image
  SixelImage strip = ReadSixel(frame);
  GraphicsPicture composed = picture;
  hosts::ComposeMouseCursor(composed, Arrow(50, 205));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(strip.Pixels[y * 10 + x], composed.At(50 + x, 200 + y)) << x << "," << y;
  // Moved across the border of two rows and of two columns: where it was and where it is,
  // as one image of the cells from column 5 and row 10.
  const std::string moved =
      hosts::UpdateGraphicsFrame(caps, 80, 30, picture, Arrow(60, 215), shown);
  EXPECT_EQ(moved.rfind("\x1b[11;6H\x1bP0;1;0q\"1;1;20;40#", 0), 0u)
      << pty_session::Printable(moved.substr(0, 30));
  // Inside tmux the strip goes with its cell in one passthrough: tmux puts the outer
  // cursor home after each one.
  TerminalGraphicsCaps inTmux = caps;
  inTmux.InTmux = true;
  hosts::ShownGraphics tmuxShown;
  hosts::UpdateGraphicsFrame(inTmux, 80, 30, picture, {}, tmuxShown);
  EXPECT_EQ(hosts::UpdateGraphicsFrame(inTmux, 80, 30, picture, Arrow(50, 205), tmuxShown)
                .rfind("\x1b[11;6H\x1bPtmux;\x1b\x1b[11;6H\x1b\x1bP0;1;0q", 0),
            0u);
  // Unknown cell height: the whole picture, when it changed.
  hosts::ShownGraphics unknown;
  const TerminalGraphicsCaps whole = Caps(PixelProtocol::Sixel);
  hosts::UpdateGraphicsFrame(whole, 80, 30, picture, {}, unknown);
  EXPECT_EQ(hosts::UpdateGraphicsFrame(whole, 80, 30, picture, {}, unknown), "");
  EXPECT_EQ(hosts::UpdateGraphicsFrame(whole, 80, 30, picture, Arrow(5, 5), unknown)
                .rfind("\x1b[H\x1bP0;1;0q\"1;1;640;480#", 0),
            0u);
}

}  // namespace
