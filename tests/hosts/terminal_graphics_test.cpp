// Tests of the graphics screen in a terminal: the frames are decoded again (a small half-block
// screen, a sixel reader, Python's PNG reader) and compared with the picture; the probe talks to
// a pseudo-terminal that plays silent, kitty, sixel and tmux terminals; and the terminal
// host shows the map on a pseudo-terminal across Ctrl-Z and fg.
#include "hosts/terminal_graphics.h"
#include "hosts/terminal_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "hosts/headless_host.h"
#include "hosts/hosts.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"
#include "pty_session.h"
#include "support/independent_reader.h"
#include "support/mouse_calls.h"
#include "support/scratch_folder.h"

namespace {

using hosts::GraphicsPicture;
using hosts::PixelProtocol;
using hosts::TerminalGraphicsCaps;

constexpr int W = platform::GraphicsWidth;
constexpr int H = platform::GraphicsHeight;

constexpr platform::Rgb Vga[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

GraphicsPicture BlackPicture() {
  GraphicsPicture picture;
  for (int c = 0; c < 16; ++c) picture.Palette[c] = Vga[c];
  return picture;
}

void Fill(GraphicsPicture& picture, int x0, int y0, int x1, int y1, uint8_t color) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) picture.Pixels[y * W + x] = color;
}

// Deterministic noise, so a PNG gets large enough for many chunks.
GraphicsPicture NoisePicture() {
  GraphicsPicture picture = BlackPicture();
  uint32_t seed = 12345;
  for (auto& p : picture.Pixels) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint8_t>((seed >> 16) & 15);
  }
  Fill(picture, 0, 0, 639, 99, 0);  // and a long black stretch for the runs
  return picture;
}

TerminalGraphicsCaps Caps(PixelProtocol protocol, int cellW = 0, int cellH = 0) {
  TerminalGraphicsCaps caps;
  caps.Protocol = protocol;
  caps.CellWidthPx = cellW;
  caps.CellHeightPx = cellH;
  return caps;
}

// ---- a half-block screen: cursor moves, SGR colours and the two glyphs the frame uses ----

struct Cell {
  std::string Glyph;
  int Fg = -1, Bg = -1;  // SGR 30..37/90..97 and 40..47/100..107, or 1000000 + RGB
  bool Bold = false;
};

std::map<std::pair<int, int>, Cell> ReadBlocks(const std::string& frame) {
  std::map<std::pair<int, int>, Cell> screen;  // (column, row), 1-based
  int row = 1, column = 1, fg = -1, bg = -1;
  bool bold = false;
  for (size_t i = 0; i < frame.size();) {
    if (frame[i] == '\x1b') {
      size_t end = frame.find_first_of("Hm", i);
      std::string params = frame.substr(i + 2, end - i - 2);
      std::vector<int> values;
      size_t at = 0;
      while (at <= params.size()) {
        size_t semi = params.find(';', at);
        if (semi == std::string::npos) semi = params.size();
        values.push_back(std::atoi(params.substr(at, semi - at).c_str()));
        at = semi + 1;
      }
      if (frame[end] == 'H') {
        row = values[0];
        column = values[1];
      } else {
        for (size_t k = 0; k < values.size(); ++k) {
          int v = values[k];
          if (v == 38 || v == 48) {
            int rgb = 1000000 + values[k + 2] * 65536 + values[k + 3] * 256 + values[k + 4];
            (v == 38 ? fg : bg) = rgb;
            k += 4;
          } else if (v == 0) {
            fg = bg = -1;
            bold = false;
          } else if (v == 1 || v == 22) {
            bold = v == 1;
          } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            fg = v;
          } else {
            bg = v;
          }
        }
      }
      i = end + 1;
      continue;
    }
    size_t length = frame[i] == ' ' ? 1 : 3;
    screen[{column, row}] = {frame.substr(i, length), fg, bg, bold};
    ++column;
    i += length;
  }
  return screen;
}

std::pair<int, int> Key(int column, int row) { return {column, row}; }

const std::string HalfBlock = "\xe2\x96\x80";

// ---- a sixel reader for the subset the frames use ----

struct SixelImage {
  int Width = 0, Height = 0;
  std::map<int, std::string> Palette;  // "r;g;b" in percent
  std::vector<int> Pixels;             // -1 where nothing was painted
};

SixelImage ReadSixel(const std::string& frame) {
  SixelImage image;
  size_t i = frame.find('q') + 1;
  EXPECT_EQ(frame[i], '"');
  int pan, pad;
  EXPECT_EQ(std::sscanf(frame.c_str() + i, "\"%d;%d;%d;%d", &pan, &pad, &image.Width, &image.Height), 4);
  image.Pixels.assign(image.Width * image.Height, -1);
  i = frame.find('#', i);
  int color = 0, x = 0, band = 0;
  while (i < frame.size() && frame[i] != '\x1b') {
    char c = frame[i];
    if (c == '#') {
      size_t end = frame.find_first_not_of("0123456789;", i + 1);
      std::string entry = frame.substr(i + 1, end - i - 1);
      color = std::atoi(entry.c_str());
      if (entry.find(";2;") != std::string::npos) image.Palette[color] = entry.substr(entry.find(";2;") + 3);
      i = end;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      size_t end = frame.find_first_not_of("0123456789", i + 1);
      repeat = std::atoi(frame.substr(i + 1, end - i - 1).c_str());
      i = end;
      c = frame[i];
    }
    if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int k = 0; k < 6; ++k) {
          int y = band * 6 + k;
          if (((c - 63) >> k) & 1) {
            EXPECT_TRUE(x < image.Width && y < image.Height) << x << "," << y;
            if (x < image.Width && y < image.Height) image.Pixels[y * image.Width + x] = color;
          }
        }
      }
    }
    ++i;
  }
  return image;
}

// ---- half blocks ----

TEST(TerminalGraphicsBlocks, ThinLinesSymbolsAndMarginsOnAnEightyByTwentyFiveTerminal) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 0, 100, 639, 100, 10);    // a one-pixel line across
  picture.Pixels[300 * W + 333] = 14;     // a single yellow pixel
  Fill(picture, 0, 460, 30, 479, 9);      // a light blue patch in the bottom-left corner ...
  picture.Pixels[470 * W + 5] = 2;        // ... and one green pixel in it: blue is more
  Fill(picture, 600, 0, 639, 3, 4);       // red top-right corner

  // 80x25 with cells 1:2: 25 rows, 67 columns (4:3), centred from column 7.
  hosts::GraphicsPlacement place = hosts::PlaceGraphics(Caps(PixelProtocol::Blocks), 80, 25);
  EXPECT_EQ(place.Columns, 67);
  EXPECT_EQ(place.Rows, 25);
  EXPECT_EQ(place.Column, 6);
  EXPECT_EQ(place.Row, 0);

  auto screen = ReadBlocks(hosts::RenderGraphicsFrame(Caps(PixelProtocol::Blocks), 80, 25, picture));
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
  // The yellow pixel: column 333*67/640 = 34 -> cell 41; half row 300*50/480 = 31 -> bottom of row 16.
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
    int DarkLineFg;      // the dark green line's cell, drawn after it
    int YellowBg, RedCell;
  };
  const Case cases[] = {
      {hosts::ColorDepth::Eight, true, 32, 40, true, 32, 43, 31},
      {hosts::ColorDepth::Sixteen, true, 92, 40, false, 32, 103, 31},
      {hosts::ColorDepth::Sixteen, false, -1, 102, false, -1, 103, 41},
      {hosts::ColorDepth::Eight, false, -1, 42, false, -1, 43, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colours " << static_cast<int>(c.Colors) << " utf8 " << c.Utf8);
    TerminalGraphicsCaps caps = Caps(PixelProtocol::Blocks);
    caps.Colors = c.Colors;
    caps.Utf8 = c.Utf8;
    const std::string frame = hosts::RenderGraphicsFrame(caps, 80, 25, picture);
    if (!c.Utf8) {
      EXPECT_EQ(std::count_if(frame.begin(), frame.end(), [](char b) { return (b & 0x80) != 0; }), 0);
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

TEST(TerminalGraphicsBlocks, PictureKeepsFourToThreeOnMeasuredCells) {
  struct Case { int columns, rows, cellW, cellH; };
  for (Case c : {Case{80, 25, 0, 0}, Case{200, 50, 9, 18}, Case{100, 60, 10, 20}, Case{132, 43, 7, 15},
                 Case{40, 40, 8, 16}, Case{1000, 400, 8, 16}}) {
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

// ---- the mouse cursor ----

TEST(TerminalGraphicsCursor, ComposedWithAndXorMasksOverThePictureOnly) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 100, 101, 120, 101, 7);  // grey under row 1 of the cursor
  picture.Pixels[103 * W + 100] = 7;
  platform::MouseCursorView cursor;
  cursor.Visible = true;
  cursor.X = 102;
  cursor.Y = 102;
  cursor.HotX = 2;
  cursor.HotY = 2;  // the cursor's top-left lies at (100, 100)
  const uint16_t arrow[8] = {0x8000, 0xE000, 0xF800, 0xFE00, 0xD800, 0x0C00, 0x0600, 0x0300};
  for (int r = 0; r < 16; ++r) {
    cursor.ScreenMask[r] = 0xFFFF;
    cursor.CursorMask[r] = r < 8 ? arrow[r] : 0;
  }
  cursor.ScreenMask[3] = 0x7FFF;  // the leftmost pixel of row 3 is cleared before the XOR
  GraphicsPicture composed = picture;
  hosts::ComposeMouseCursor(composed, cursor);
  EXPECT_EQ(composed.At(100, 100), 15);  // black inverted
  EXPECT_EQ(composed.At(101, 100), 0);   // outside the arrow
  EXPECT_EQ(composed.At(102, 101), 7 ^ 15);
  EXPECT_EQ(composed.At(103, 101), 7);   // grey, beside the arrow
  EXPECT_EQ(composed.At(100, 103), 15);  // cleared, then inverted
  EXPECT_EQ(composed.At(107, 107), 15);  // row 7: 0300h = columns 6 and 7
  EXPECT_EQ(composed.At(105, 107), 0);

  // Clipped at the screen's edge, and a hidden cursor leaves the picture alone.
  cursor.X = 639 + cursor.HotX;
  cursor.Y = 479 + cursor.HotY;
  composed = picture;
  hosts::ComposeMouseCursor(composed, cursor);
  EXPECT_EQ(composed.At(639, 479), 15);
  cursor.Visible = false;
  composed = picture;
  hosts::ComposeMouseCursor(composed, cursor);
  EXPECT_EQ(composed.Pixels, picture.Pixels);
}

// ---- kitty ----

struct KittyChunk {
  std::string Keys, Payload;
};

std::vector<KittyChunk> KittyChunks(const std::string& frame) {
  std::vector<KittyChunk> chunks;
  for (size_t at = frame.find("\x1b_G"); at != std::string::npos; at = frame.find("\x1b_G", at + 1)) {
    size_t semi = frame.find(';', at), end = frame.find("\x1b\\", at);
    chunks.push_back({frame.substr(at + 3, semi - at - 3), frame.substr(semi + 1, end - semi - 1)});
  }
  return chunks;
}

TEST(TerminalGraphicsKitty, ChunkedPngReplacesTheImageByIdAtTheTopLeft) {
  GraphicsPicture picture = NoisePicture();
  std::string frame = hosts::RenderGraphicsFrame(Caps(PixelProtocol::Kitty, 10, 20), 120, 40, picture);
  EXPECT_EQ(frame.substr(0, 3), "\x1b[H");
  std::vector<KittyChunk> chunks = KittyChunks(frame);
  ASSERT_GT(chunks.size(), 2u);
  // 40 rows of 20 px = 800 px high; 107 columns of 10 px = 1070 px wide: 4:3.
  EXPECT_EQ(chunks[0].Keys, "a=T,f=100,i=6404,p=1,q=2,C=1,c=107,r=40,m=1");
  std::string payload;
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_LE(chunks[i].Payload.size(), 4096u);
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(chunks[i].Payload.size() % 4, 0u);
    }
    if (i > 0) {
      EXPECT_EQ(chunks[i].Keys, i + 1 < chunks.size() ? "m=1" : "m=0");
    }
    payload += chunks[i].Payload;
  }
  // The payload as Python's base64 and imaging library read it: a 640x480 4-bit palette
  // picture with the VGA colours and every pixel of the picture.
  if (!testing_support::HavePil()) GTEST_SKIP() << "python3 with PIL is missing";
  testing_support::ScratchFolder folder;
  testing_support::WriteFile("payload", payload);
  std::string out = testing_support::RunPython(
      "import sys, base64, io\nfrom PIL import Image\n"
      "data = base64.b64decode(open(sys.argv[1]).read(), validate=True)\n"
      "im = Image.open(io.BytesIO(data))\nim.load()\n"
      "sys.stdout.write(\"%d %d %s %d %s\\n\" % (im.size[0], im.size[1], im.mode, data[24], "
      "bytes(im.getpalette()[36:39]).hex()))\n"
      "sys.stdout.flush()\nsys.stdout.buffer.write(bytes(im.getdata()))",
      "payload");
  size_t eol = out.find('\n');
  ASSERT_NE(eol, std::string::npos) << out;
  EXPECT_EQ(out.substr(0, eol), "640 480 P 4 ff5555");
  EXPECT_EQ(out.substr(eol + 1), std::string(picture.Pixels.begin(), picture.Pixels.end()));
}

TEST(TerminalGraphicsKitty, InsideTmuxEveryChunkGoesThroughPassthrough) {
  TerminalGraphicsCaps caps = Caps(PixelProtocol::Kitty, 10, 20);
  caps.InTmux = true;
  std::string frame = hosts::RenderGraphicsFrame(caps, 80, 25, NoisePicture());
  size_t wrapped = 0;
  for (size_t at = frame.find("\x1bPtmux;"); at != std::string::npos; at = frame.find("\x1bPtmux;", at + 1)) {
    size_t end = frame.find("\x1b\\", at + 7);
    while (end != std::string::npos && frame[end - 1] == '\x1b') end = frame.find("\x1b\\", end + 2);
    std::string inner = frame.substr(at + 7, end - at - 7);
    // Every ESC inside is doubled.
    for (size_t e = inner.find('\x1b'); e != std::string::npos; e = inner.find('\x1b', e + 2))
      ASSERT_EQ(inner[e + 1], '\x1b');
    ++wrapped;
  }
  EXPECT_EQ(wrapped, KittyChunks(frame).size() + 1);  // the chunks and the outer cursor home
  EXPECT_EQ(hosts::ClearGraphicsFrame(caps),
            "\x1bPtmux;\x1b\x1b_Ga=d,d=A,q=2\x1b\x1b\\\x1b\\\x1b[0;40m\x1b[2J\x1b[0m\x1b[H");
  EXPECT_EQ(hosts::ClearGraphicsFrame(Caps(PixelProtocol::Blocks)),
            "\x1b[0;40m\x1b[2J\x1b[0m\x1b[H");
}

// ---- sixel ----

TEST(TerminalGraphicsSixel, HeaderPaletteAndPixelsAtFullSize) {
  GraphicsPicture picture = NoisePicture();
  std::string frame = hosts::RenderGraphicsFrame(Caps(PixelProtocol::Sixel, 10, 20), 80, 30, picture);
  EXPECT_EQ(frame.substr(0, 3), "\x1b[H");
  EXPECT_EQ(frame.substr(3, 21), "\x1bP0;1;0q\"1;1;640;480#");
  EXPECT_EQ(frame.substr(frame.size() - 2), "\x1b\\");
  SixelImage image = ReadSixel(frame);
  ASSERT_EQ(image.Palette.size(), 16u);
  EXPECT_EQ(image.Palette[0], "0;0;0");
  EXPECT_EQ(image.Palette[6], "67;33;0");
  EXPECT_EQ(image.Palette[14], "100;100;33");
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(image.Pixels[y * W + x], picture.At(x, y)) << x << "," << y;
}

TEST(TerminalGraphicsSixel, ShrinksToASmallTerminalKeepingThinLines) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 0, 241, 639, 241, 12);  // a one-pixel line
  // 40x13 cells of 8x16: 320 px wide, 12 usable rows = 192 px high -> 256x192.
  std::string frame = hosts::RenderGraphicsFrame(Caps(PixelProtocol::Sixel, 8, 16), 40, 13, picture);
  SixelImage image = ReadSixel(frame);
  ASSERT_EQ(image.Width, 256);
  ASSERT_EQ(image.Height, 192);
  int lineRow = 241 * 192 / 480;
  for (int x = 0; x < image.Width; ++x) {
    ASSERT_EQ(image.Pixels[lineRow * image.Width + x], 12) << x;
    ASSERT_EQ(image.Pixels[(lineRow + 1) * image.Width + x], 0) << x;
  }
}

// ---- mouse mapping ----

// The renderer's own inverse: a single pixel at the mapped screen position shows up in the
// very cell that was clicked, for every cell of the picture. Cells three apart share a
// picture: a pixel one cell off would light an unchecked cell and leave its own dark.
TEST(TerminalGraphicsMouse, CellReportsLandOnThePixelsThatCellShows) {
  struct Case { int columns, rows, cellW, cellH; };
  for (Case c : {Case{80, 25, 0, 0}, Case{120, 40, 9, 18}, Case{57, 31, 7, 15}, Case{300, 90, 8, 16}}) {
    TerminalGraphicsCaps caps = Caps(PixelProtocol::Blocks, c.cellW, c.cellH);
    auto place = hosts::PlaceGraphics(caps, c.columns, c.rows);
    for (int phase = 0; phase < 9; ++phase) {
      GraphicsPicture picture = BlackPicture();
      std::vector<std::pair<int, int>> clicked;
      for (int row = place.Row + 1 + phase / 3; row <= place.Row + place.Rows; row += 3) {
        for (int column = place.Column + 1 + phase % 3; column <= place.Column + place.Columns; column += 3) {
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
  // Sixel shrunk to 256x192: every terminal pixel maps into the pixel drawn there.
  TerminalGraphicsCaps sixel = Caps(PixelProtocol::Sixel, 8, 16);
  sixel.PixelOrigin = 0;
  for (int px = 0; px < 256; px += 5) {
    hosts::MapMouseToScreen(sixel, 40, 13, true, px, px * 3 / 4, sx, sy);
    EXPECT_EQ(sx * 256 / W, px);
    EXPECT_EQ(sy * 192 / H, px * 3 / 4);
  }
  // Outside the picture: clamped.
  struct Clamp { bool pixels; int x, y, sx, sy; };
  for (Clamp c : {Clamp{true, 5000, 5000, 639, 479}, Clamp{true, -3, -3, 0, 0},
                  Clamp{false, 1, 1, 4, 8}, Clamp{false, 120, 40, 639, 479}}) {
    hosts::MapMouseToScreen(sixel, 120, 40, c.pixels, c.x, c.y, sx, sy);
    EXPECT_EQ(sx, c.sx) << c.x;
    EXPECT_EQ(sy, c.sy) << c.y;
  }
  hosts::MapMouseToScreen(Caps(PixelProtocol::Blocks), 80, 25, false, 2, 13, sx, sy);
  EXPECT_EQ(sx, 0);  // in the left margin
}

// ---- frames that send only what changed ----

// The arrow of the map's cursor at (X, Y), shown.
platform::MouseCursorView Arrow(int x, int y) {
  platform::MouseCursorView cursor;
  cursor.Visible = true;
  cursor.X = x;
  cursor.Y = y;
  const uint16_t arrow[8] = {0x8000, 0xE000, 0xF800, 0xFE00, 0xD800, 0x0C00, 0x0600, 0x0300};
  for (int row = 0; row < 16; ++row) {
    cursor.ScreenMask[row] = 0xFFFF;
    cursor.CursorMask[row] = row < 8 ? arrow[row] : 0;
  }
  return cursor;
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
  // Unknown cell height: the whole picture, when it changed.
  hosts::ShownGraphics unknown;
  const TerminalGraphicsCaps whole = Caps(PixelProtocol::Sixel);
  hosts::UpdateGraphicsFrame(whole, 80, 30, picture, {}, unknown);
  EXPECT_EQ(hosts::UpdateGraphicsFrame(whole, 80, 30, picture, {}, unknown), "");
  EXPECT_EQ(hosts::UpdateGraphicsFrame(whole, 80, 30, picture, Arrow(5, 5), unknown)
                .rfind("\x1b[H\x1bP0;1;0q\"1;1;640;480#", 0),
            0u);
}

TEST(TerminalGraphicsFrames, KittyReplacesThePictureInPlaceAndSendsAMovedPointerAlone) {
  const TerminalGraphicsCaps caps = Caps(PixelProtocol::Kitty, 10, 20);
  GraphicsPicture picture = NoisePicture();
  hosts::ShownGraphics shown;
  // Without zlib the pictures go in stored blocks, in many chunks.
  const bool compressed = hosts::EncodeGraphicsPng(BlackPicture()).size() < 2000;
  const std::string first =
      hosts::UpdateGraphicsFrame(caps, 120, 40, picture, Arrow(50, 50), shown);
  std::vector<KittyChunk> chunks = KittyChunks(first);
  ASSERT_GE(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].Keys.substr(0, 21), "a=T,f=100,i=6404,p=1,");
  // The pointer: the last image, one layer up over the same cells.
  size_t pointerAt = 0;
  while (pointerAt < chunks.size() && chunks[pointerAt].Keys.find("i=6405") == std::string::npos)
    ++pointerAt;
  ASSERT_LT(pointerAt, chunks.size());
  EXPECT_EQ(chunks[pointerAt].Keys.substr(0, 44), "a=T,f=100,i=6405,p=1,q=2,C=1,c=107,r=40,z=1,");
  EXPECT_EQ(hosts::UpdateGraphicsFrame(caps, 120, 40, picture, Arrow(50, 50), shown), "");
  const std::string moved =
      hosts::UpdateGraphicsFrame(caps, 120, 40, picture, Arrow(300, 200), shown);
  chunks = KittyChunks(moved);
  ASSERT_GE(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].Keys.substr(0, 16), "a=T,f=100,i=6405");
  EXPECT_EQ(moved.find("6404"), std::string::npos);
  if (compressed) {
    EXPECT_EQ(chunks.size(), 1u);
    EXPECT_LT(moved.size(), 2000u);
  }
  std::string payload;
  for (const KittyChunk& chunk : chunks) payload += chunk.Payload;
  // The pointer as Python's imaging library sees it: transparent but where the arrow is,
  // and there the picture inverted by the cursor mask.
  if (testing_support::HavePil()) {
    testing_support::ScratchFolder folder;
    testing_support::WriteFile("payload", payload);
    const std::string out = testing_support::RunPython(
        "import sys, base64, io\nfrom PIL import Image\n"
        "im = "
        "Image.open(io.BytesIO(base64.b64decode(open(sys.argv[1]).read()))).convert(\"RGBA\")\n"
        "box = im.getbbox()\n"
        "print(box, im.getpixel((300, 200)), im.getpixel((307, 201)))",
        "payload");
    const platform::Rgb under = Vga[picture.At(300, 200) ^ 15];
    EXPECT_EQ(out, "(300, 200, 308, 208) (" + std::to_string(under.R) + ", " +
                       std::to_string(under.G) + ", " + std::to_string(under.B) +
                       ", 255) (0, 0, 0, 0)\n");
  }
  // Hidden: the pointer's image goes; the picture changed: only the picture is sent again.
  platform::MouseCursorView hidden = Arrow(300, 200);
  hidden.Visible = false;
  EXPECT_EQ(hosts::UpdateGraphicsFrame(caps, 120, 40, picture, hidden, shown),
            "\x1b_Ga=d,d=I,i=6405,q=2\x1b\\");
  picture.Pixels[0] = 9;
  chunks = KittyChunks(hosts::UpdateGraphicsFrame(caps, 120, 40, picture, hidden, shown));
  ASSERT_GE(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].Keys.substr(0, 16), "a=T,f=100,i=6404");
  for (const KittyChunk& chunk : chunks) EXPECT_EQ(chunk.Keys.find("6405"), std::string::npos);
}

// The gate before any of this: whether the planes, the palette, the drawn cursor or the
// size may have changed the picture.
TEST(TerminalGraphicsFrames, FrameIsDueOnlyWhenSomethingThatIsDrawnChanged) {
  hosts::HeadlessHost host;
  host.SetMouse(true);
  platform::InstallHost(&host);
  platform::ResetMouseDriver();
  platform::SetGraphicsMode(true);
  using testing_support::MouseCall;
  MouseCall(0);
  hosts::GraphicsFrameMemo memo;
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));  // nothing shown yet
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 80, 25));
  MouseCall(3);  // polls of the mouse change nothing drawn
  MouseCall(0x0B);
  MouseCall(4, 100, 100);  // nor moves of a hidden cursor
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 80, 25));
  MouseCall(1);  // shown
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));
  MouseCall(4, 100, 100);  // put where it is
  MouseCall(3);
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 80, 25));
  platform::MouseHostInput(120, 100, 0);  // the person moves it
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));
  platform::WritePixel(5, 5, 3);
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 100, 25));
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 100, 25));
  memo = hosts::GraphicsFrameMemo{};  // a reset memo forces a frame
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 100, 25));
  platform::SetGraphicsMode(false);
  platform::InstallHost(nullptr);
}

// ---- the probe against a pseudo-terminal ----

class TerminalGraphicsProbe : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TMUX", "COLORTERM"}) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&terminal_, &program_, nullptr, nullptr, &size), 0);
    termios mode{};
    tcgetattr(program_, &mode);
    cfmakeraw(&mode);
    tcsetattr(program_, TCSANOW, &mode);
  }
  void TearDown() override {
    close(terminal_);
    close(program_);
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void SetPixels(int width, int height) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    size.ws_xpixel = static_cast<unsigned short>(width);
    size.ws_ypixel = static_cast<unsigned short>(height);
    ioctl(terminal_, TIOCSWINSZ, &size);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(terminal_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // What the program wrote to the terminal, waiting up to FirstWaitMs for its first byte.
  std::string Sent(int firstWaitMs = 50) {
    std::string sent;
    char buffer[512];
    for (;;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(terminal_, &readable);
      int waitMs = sent.empty() ? firstWaitMs : 50;
      timeval none{waitMs / 1000, (waitMs % 1000) * 1000};
      if (select(terminal_ + 1, &readable, nullptr, nullptr, &none) <= 0) break;
      ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n <= 0) break;
      sent.append(buffer, static_cast<size_t>(n));
    }
    return sent;
  }
  TerminalGraphicsCaps Probe(int timeoutMs = 400,
                             std::optional<PixelProtocol> forced = std::nullopt) {
    return hosts::ProbeTerminalGraphics(program_, program_, timeoutMs, forced, decoder_, typed_);
  }
  // The keys typed during the probe as (ascii, scan) pairs; replies never among them.
  std::vector<std::pair<int, int>> Typed() const {
    std::vector<std::pair<int, int>> keys;
    for (const hosts::InputEvent& e : typed_) {
      EXPECT_EQ(e.What, hosts::InputEvent::Type::Key);
      keys.emplace_back(e.Ascii, e.Scan);
    }
    return keys;
  }

  int terminal_ = -1, program_ = -1;
  hosts::KeyDecoder decoder_;
  std::vector<hosts::InputEvent> typed_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(TerminalGraphicsProbe, SilentTerminalTimesOutIntoTheTextMap) {
  auto start = std::chrono::steady_clock::now();
  TerminalGraphicsCaps caps = Probe(300);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Text);
  EXPECT_FALSE(caps.SgrPixelMouse);
  EXPECT_EQ(caps.CellWidthPx, 0);
  EXPECT_GE(elapsed.count(), 250);
  EXPECT_LT(elapsed.count(), 1500);  // a bound against hanging, not a speed target
  EXPECT_TRUE(typed_.empty());
  EXPECT_EQ(Sent(), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[?1016$p\x1b[>0q\x1b[c");
}

TEST_F(TerminalGraphicsProbe, KittyRepliesGiveKittyCellSizeAndPixelMouse) {
  Type("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?1016;2$y\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;22c");
  auto start = std::chrono::steady_clock::now();
  TerminalGraphicsCaps caps = Probe(3000);
  // The answer to DA1 ends the probe; the timeout is only for silent terminals.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(caps.Protocol, PixelProtocol::Kitty);
  EXPECT_EQ(caps.CellWidthPx, 10);
  EXPECT_EQ(caps.CellHeightPx, 20);
  EXPECT_TRUE(caps.SgrPixelMouse);
  EXPECT_EQ(caps.PixelOrigin, 0);  // kitty counts its pixels from 0
  EXPECT_FALSE(caps.InTmux);
  EXPECT_TRUE(typed_.empty());
}

TEST_F(TerminalGraphicsProbe, SixelFromDa1WithCellsFromTheWindowSizeAndTypedKeysKept) {
  SetPixels(800, 500);  // 10x20 cells: no need to ask
  Type("ab\x1b[A\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1016;0$y\x1bx\x1b[?62;4;22cq");
  TerminalGraphicsCaps caps = Probe();
  EXPECT_EQ(caps.Protocol, PixelProtocol::Sixel);
  EXPECT_EQ(caps.CellWidthPx, 10);
  EXPECT_EQ(caps.CellHeightPx, 20);
  EXPECT_FALSE(caps.SgrPixelMouse);  // mode 1016 not recognised
  EXPECT_EQ(caps.PixelOrigin, 1);
  EXPECT_EQ(Typed(),
            (std::vector<std::pair<int, int>>{{'a', 30}, {'b', 48}, {0, 72}, {0, 45}, {'q', 16}}));
  EXPECT_EQ(Sent().find("\x1b[16t"), std::string::npos);
}

TEST_F(TerminalGraphicsProbe, InsideTmuxQueriesGoThroughPassthroughAndLateSplitRepliesCount) {
  setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
  std::string sent;
  std::thread outerTerminal([&] {
    // Answers once the last query is there, in two pieces cut inside a reply.
    sent = Sent(2000);
    if (sent.find("\x1b\x1b[c\x1b\\") == std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Type("\x1b_Gi=31;O");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Type("K\x1b\\\x1b[6;16;8t\x1b[?62;4c");
  });
  TerminalGraphicsCaps caps = Probe(500);
  outerTerminal.join();
  EXPECT_TRUE(caps.InTmux);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Kitty);
  EXPECT_EQ(caps.CellWidthPx, 8);
  EXPECT_EQ(caps.CellHeightPx, 16);
  EXPECT_EQ(sent,
            "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
            "\x1bPtmux;\x1b\x1b[16t\x1b\\"
            "\x1b[?1016$p\x1b[>0q"
            "\x1bPtmux;\x1b\x1b[c\x1b\\");
  EXPECT_TRUE(typed_.empty());
}

TEST_F(TerminalGraphicsProbe, ASequenceCutOffByTheTimeoutStaysWithTheKeyDecoder) {
  Type("z\x1b[1");  // half a key sequence, no DA1 ever
  TerminalGraphicsCaps caps = Probe(300);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Text);
  EXPECT_EQ(Typed(), (std::vector<std::pair<int, int>>{{'z', 44}}));
  EXPECT_EQ(decoder_.Pending, "\x1b[1");
  // The rest of the key comes after the probe, as a person types on.
  std::vector<hosts::InputEvent> events;
  hosts::DecodeBytes(decoder_, "~", events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Scan, 71);  // Home
}

TEST_F(TerminalGraphicsProbe, TheUserCanForceTheProtocolWhereNoAnswerComes) {
  // Inside tmux with passthrough the outer terminal's answer may never arrive.
  Type("\x1b[?62;22c");
  EXPECT_EQ(Probe(400, PixelProtocol::Kitty).Protocol, PixelProtocol::Kitty);
  Type("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
  EXPECT_EQ(Probe(400, PixelProtocol::Blocks).Protocol, PixelProtocol::Blocks);
  Type("\x1b[?62;22c");
  EXPECT_EQ(Probe(400, PixelProtocol::Sixel).Protocol, PixelProtocol::Sixel);
  struct Case {
    const char* Value;
    std::optional<PixelProtocol> Expected;
  };
  for (Case c :
       {Case{"kitty", PixelProtocol::Kitty}, Case{"sixel", PixelProtocol::Sixel},
        Case{"blocks", PixelProtocol::Blocks}, Case{"text", PixelProtocol::Text},
        Case{"", std::nullopt}, Case{nullptr, std::nullopt}, Case{"Kitty", std::nullopt}}) {
    EXPECT_EQ(hosts::ForcedPixelProtocol(c.Value), c.Expected) << (c.Value ? c.Value : "unset");
  }
}

// ---- the map shown by the terminal host on a pseudo-terminal ----

// The child: the terminal host shows a blue graphics screen and reports each key as
// "k<ascii>;" until Enter.
void ShowMapUntilEnter(int results) {
  setenv("LANG", "C.UTF-8", 1);
  setenv("STERNKAT_COLORS", "16", 1);
  setenv("STERNKAT_GRAPHICS", "blocks", 1);  // the planes' pixels, not a drawing
  for (const char* name : {"LC_ALL", "LC_CTYPE", "TMUX", "STERNKAT_NO_MOUSE"}) unsetenv(name);
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::SetGraphicsMode(true);
  platform::FillScreen(1);
  (void)!write(results, "[map]", 5);
  for (;;) {
    const int ascii = platform::ReadKey();
    const std::string entry = "k" + std::to_string(ascii) + ";";
    (void)!write(results, entry.data(), entry.size());
    if (ascii == 13) break;
  }
  platform::SetGraphicsMode(false);
  host->Finish();
  platform::InstallHost(nullptr);
}

// Whether the terminal shows its cursor after Bytes: the last ?25h or ?25l decides; without
// one it stays as it was (Shown).
bool CursorShownAfter(const std::string& bytes, bool shown) {
  const size_t at = bytes.rfind("\x1b[?25");
  if (at == std::string::npos || at + 5 >= bytes.size()) return shown;
  return bytes[at + 5] == 'h';
}

TEST(TerminalGraphicsOnPty, TheTextCursorStaysHiddenOnTheMapAfterCtrlZAndFg) {
  using namespace pty_session;
  PtyChild child = StartUnderShell(ShowMapUntilEnter);
  ASSERT_GT(child.Pid, 0);
  std::string screen, results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[c", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[?62c");  // no pictures; half blocks as asked
  ASSERT_TRUE(ReadUntil(child.Results, results, "[map]", 3000)) << results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[0;34;44m", 3000)) << Printable(screen);
  ReadQuiet(child.Master, screen, 100);
  EXPECT_FALSE(CursorShownAfter(screen, true));

  Type(child.Master, "\x1a");  // Ctrl-Z; the shell continues the job at once
  ASSERT_TRUE(ReadUntil(child.Results, results, "[stopped][continued]", 3000)) << results;
  Type(child.Master, "x");
  ASSERT_TRUE(ReadUntil(child.Results, results, "k120;", 3000)) << results;
  ReadQuiet(child.Master, screen, 100);
  // The terminal was given back while stopped and taken again, the picture drawn anew.
  const size_t left = screen.rfind("\x1b[?1049l");
  const size_t back = screen.rfind("\x1b[?1049h");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  ASSERT_LT(left, back);
  const std::string resumed = screen.substr(back);
  EXPECT_NE(resumed.find("\x1b[0;34;44m"), std::string::npos);
  EXPECT_FALSE(CursorShownAfter(resumed, true)) << Printable(resumed.substr(0, 200));
  // Cleared on black before the picture, as when the map opened: a light terminal's
  // background shows nowhere in the margins.
  const size_t lastErase = resumed.rfind("\x1b[2J");
  ASSERT_NE(lastErase, std::string::npos);
  ASSERT_GE(lastErase, 7u);
  EXPECT_EQ(resumed.substr(lastErase - 7, 7), "\x1b[0;40m") << Printable(resumed.substr(0, 200));

  Type(child.Master, "\r");
  std::string end;
  ASSERT_TRUE(ReadUntil(child.Master, end, "\x1b[?1049l", 3000));
  EXPECT_TRUE(CursorShownAfter(end, false));  // shown again at the end
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(child.Master);
  close(child.Results);
}

// The child: the map's mouse on a graphics screen; after the key "g" the driver's status
// is read twice and reported as "b<buttons>;".
void ReadMouseStatusAfterAKey(int results) {
  setenv("STERNKAT_COLORS", "16", 1);
  for (const char* name : {"TMUX", "STERNKAT_NO_MOUSE", "STERNKAT_GRAPHICS"}) unsetenv(name);
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::SetGraphicsMode(true);
  testing_support::MouseCall(0);  // reset
  (void)!write(results, "[map]", 5);
  while (platform::ReadKey() != 'g') {
  }
  for (int i = 0; i < 2; ++i) {
    const std::string entry = "b" + std::to_string(testing_support::MouseCall(3).BX) + ";";
    (void)!write(results, entry.data(), entry.size());
  }
  platform::SetGraphicsMode(false);
  host->Finish();
  platform::InstallHost(nullptr);
}

// A tap: the press and the release in one write, read at once; the next poll of the
// driver still sees the button once.
TEST(TerminalGraphicsOnPty, APressAndReleaseInOneReadIsOneClick) {
  using namespace pty_session;
  PtyChild child = StartOnPty(ReadMouseStatusAfterAKey);
  ASSERT_GT(child.Pid, 0);
  std::string screen, results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[c", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[?62c");
  ASSERT_TRUE(ReadUntil(child.Results, results, "[map]", 3000)) << results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[?1006h", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[<0;30;10M\x1b[<0;30;10mg");
  ASSERT_TRUE(ReadUntil(child.Results, results, "b0;", 3000)) << results;
  EXPECT_EQ(results, "[map]b1;b0;");
  WaitForChild(child.Pid);
  close(child.Master);
  close(child.Results);
}

}  // namespace
