// Reading the graphics screen back in tests: an area as text, and the lit pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics_view.h"

namespace testing_support {

// The pixels of a W x H area from (X, Y): "." for colour 0, else the colour in hex.
inline std::string Picture(int x, int y, int w, int h) {
  std::string s;
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) {
      uint8_t c = platform::PixelAt(col, row);
      s += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    s += '\n';
  }
  return s;
}

// How many pixels of the whole screen are not black.
inline int LitPixels() {
  int n = 0;
  for (int y = 0; y < platform::GraphicsHeight; ++y)
    for (int x = 0; x < platform::GraphicsWidth; ++x) n += platform::PixelAt(x, y) != 0;
  return n;
}

}  // namespace testing_support
