// Readers for the graphics frames, so a test compares what a terminal would show with the
// picture: a small half-block screen, a sixel reader for the subset the frames use and the
// kitty chunks; and the pictures, capabilities and mouse pointer the tests draw with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hosts/graphics/terminal_graphics.h"
#include "platform/graphics_view.h"

namespace graphics_testing {

using hosts::GraphicsPicture;
using hosts::PixelProtocol;
using hosts::TerminalGraphicsCaps;

// Builds pictures of palette indices and turns rendered escape sequences back into cells, pixels
// or chunks that can be checked against those pictures. The noise picture starts from the black
// one and is painted over with Fill, where a later fill wins. Each reader scans one frame string
// from front to back with its state in local variables, so calls don't depend on each other. They
// accept well-formed frames in the forms handled here and are not general terminal parsers.
constexpr int W = platform::GraphicsWidth;
constexpr int H = platform::GraphicsHeight;

constexpr platform::Rgb Vga[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                   {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                   {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                   {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

inline GraphicsPicture BlackPicture() {
  GraphicsPicture picture;
  for (int c = 0; c < 16; ++c) picture.Palette[c] = Vga[c];
  return picture;
}

// Both corners are inclusive, so y0 == y1 paints a one-pixel line. Nothing is clipped: coordinates
// must lie within W by H.
inline void Fill(GraphicsPicture& picture, int x0, int y0, int x1, int y1, uint8_t color) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) picture.Pixels[y * W + x] = color;
}

// Deterministic noise, so a PNG gets large enough for many chunks.
inline GraphicsPicture NoisePicture() {
  GraphicsPicture picture = BlackPicture();
  uint32_t seed = 12345;
  for (auto& p : picture.Pixels) {
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 19 give an index from 0 to 15; the low bits of such a generator repeat after
    // short periods.
    p = static_cast<uint8_t>((seed >> 16) & 15);
  }
  Fill(picture, 0, 0, 639, 99, 0);  // and a long black stretch for the runs
  return picture;
}

inline TerminalGraphicsCaps Caps(PixelProtocol protocol, int cellW = 0, int cellH = 0) {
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

inline std::map<std::pair<int, int>, Cell> ReadBlocks(const std::string& frame) {
  std::map<std::pair<int, int>, Cell> screen;  // (column, row), 1-based
  // Position and colours carry over from one sequence to the next, as on a terminal; -1 means no
  // colour has been set since the start or the last reset.
  int row = 1, column = 1, fg = -1, bg = -1;
  bool bold = false;
  for (size_t i = 0; i < frame.size();) {
    if (frame[i] == '\x1b') {
      size_t end = frame.find_first_of("Hm", i);
      std::string params = frame.substr(i + 2, end - i - 2);
      std::vector<int> values;
      size_t at = 0;
      // The <= makes an empty parameter list yield a single 0, so a bare ESC [ m counts as a
      // reset.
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
            // Skips the mode number at k + 1. The offset keeps RGB values clear of SGR codes and
            // of -1: 200;10;10 becomes 14109770, and black is 1000000.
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
    // The key is column first, the reverse of the row;column order in a cursor move. A cell
    // written twice keeps its last content.
    screen[{column, row}] = {frame.substr(i, length), fg, bg, bold};
    ++column;
    i += length;
  }
  return screen;
}

inline std::pair<int, int> Key(int column, int row) { return {column, row}; }

// Upper half block, U+2580: the foreground colours the top half of the cell and the background the
// bottom half.
inline const std::string HalfBlock = "\xe2\x96\x80";

// ---- a sixel reader for the subset the frames use ----

struct SixelImage {
  int Width = 0, Height = 0;
  std::map<int, std::string> Palette;  // "r;g;b" in percent
  std::vector<int> Pixels;             // -1 where nothing was painted
};

inline SixelImage ReadSixel(const std::string& frame) {
  SixelImage image;
  size_t i = frame.find('q') + 1;
  EXPECT_EQ(frame[i], '"');
  int pan, pad;
  EXPECT_EQ(
      std::sscanf(frame.c_str() + i, "\"%d;%d;%d;%d", &pan, &pad, &image.Width, &image.Height), 4);
  image.Pixels.assign(image.Width * image.Height, -1);
  i = frame.find('#', i);
  int color = 0, x = 0, band = 0;
  while (i < frame.size() && frame[i] != '\x1b') {
    char c = frame[i];
    if (c == '#') {
      size_t end = frame.find_first_not_of("0123456789;", i + 1);
      std::string entry = frame.substr(i + 1, end - i - 1);
      color = std::atoi(entry.c_str());
      // "12;2;100;33;33" defines colour 12 as "100;33;33" and also selects it; a plain "12" only
      // selects it.
      if (entry.find(";2;") != std::string::npos)
        image.Palette[color] = entry.substr(entry.find(";2;") + 3);
      i = end;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      size_t end = frame.find_first_not_of("0123456789", i + 1);
      repeat = std::atoi(frame.substr(i + 1, end - i - 1).c_str());
      // Leaves i on the repeated character, so the ++i at the end of the loop steps past it: "!5~"
      // paints five columns.
      i = end;
      c = frame[i];
    }
    if (c == '$') {
      // Returns to the left edge of the same band, so another colour can be laid over it.
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int k = 0; k < 6; ++k) {
          int y = band * 6 + k;
          // The six bits run from top to bottom: 'A' is 65 - 63 = 2, so only k = 1 is painted,
          // which in band 2 is y 13. Clear bits leave earlier colours alone.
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

// ---- kitty ----

struct KittyChunk {
  std::string Keys, Payload;
};

// Also finds chunks inside tmux passthrough, since the second ESC of a doubled pair still starts a
// match; the payload then ends with one extra ESC.
inline std::vector<KittyChunk> KittyChunks(const std::string& frame) {
  std::vector<KittyChunk> chunks;
  for (size_t at = frame.find("\x1b_G"); at != std::string::npos;
       at = frame.find("\x1b_G", at + 1)) {
    size_t semi = frame.find(';', at), end = frame.find("\x1b\\", at);
    chunks.push_back({frame.substr(at + 3, semi - at - 3), frame.substr(semi + 1, end - semi - 1)});
  }
  return chunks;
}

// ---- the map's mouse pointer ----

// The arrow of the map's cursor at (X, Y), shown.
inline platform::MouseCursorView Arrow(int x, int y) {
  platform::MouseCursorView cursor;
  cursor.Visible = true;
  cursor.X = x;
  cursor.Y = y;
  // Bit 15 is the leftmost pixel: 0xE000 covers columns 0 to 2, 0x0300 columns 6 and 7.
  const uint16_t arrow[8] = {0x8000, 0xE000, 0xF800, 0xFE00, 0xD800, 0x0C00, 0x0600, 0x0300};
  for (int row = 0; row < 16; ++row) {
    // An all-ones screen mask keeps the picture, and the cursor mask then inverts it, so black 0
    // shows as 15 under the arrow and the zero rows change nothing.
    cursor.ScreenMask[row] = 0xFFFF;
    cursor.CursorMask[row] = row < 8 ? arrow[row] : 0;
  }
  return cursor;
}

}  // namespace graphics_testing
