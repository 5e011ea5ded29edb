// Capturing the graphics screen for the terminal, the cursor over it, and its reduction.
#include "hosts/graphics/graphics_picture.h"

#include <algorithm>

#include "platform/vga.h"

namespace hosts {

namespace {
constexpr int ScreenW = platform::GraphicsWidth;
constexpr int ScreenH = platform::GraphicsHeight;

// The weights add up to 1000 and the sum is left undivided: only comparisons use it, and a
// division would round close colours together.
int Luminance(platform::Rgb c) { return 299 * c.R + 587 * c.G + 114 * c.B; }
}  // namespace

GraphicsPicture CaptureGraphicsPlanes() {
  GraphicsPicture picture;
  // Eight pixels at a time from the four planes' bytes: bit 7 is the leftmost pixel.
  const uint8_t* planes[platform::PlaneCount];
  for (int p = 0; p < platform::PlaneCount; ++p) planes[p] = platform::Plane(p);
  uint8_t* out = picture.Pixels.data();
  // Each byte offset yields eight pixels, and out simply runs on, so the plane bytes must follow
  // the picture's rows without gaps. A pixel set in planes 0 and 2 alone gets colour 1 + 4 = 5.
  for (int offset = 0; offset < platform::VisiblePlaneBytes; ++offset) {
    const unsigned b0 = planes[0][offset], b1 = planes[1][offset], b2 = planes[2][offset],
                   b3 = planes[3][offset];
    for (int bit = 7; bit >= 0; --bit) {
      *out++ = static_cast<uint8_t>(((b0 >> bit) & 1) | ((b1 >> bit) & 1) << 1 |
                                    ((b2 >> bit) & 1) << 2 | ((b3 >> bit) & 1) << 3);
    }
  }
  for (int c = 0; c < 16; ++c) picture.Palette[c] = platform::ShownColor(static_cast<uint8_t>(c));
  return picture;
}

void ComposeMouseCursor(GraphicsPicture& picture, const platform::MouseCursorView& cursor) {
  if (!cursor.Visible) return;
  // The hot spot is the point the position refers to, so near the left or top edge the shape
  // starts at negative coordinates; the loops clip it pixel by pixel.
  int left = cursor.X - cursor.HotX, top = cursor.Y - cursor.HotY;
  for (int row = 0; row < 16; ++row) {
    int y = top + row;
    if (y < 0 || y >= ScreenH) continue;
    for (int bit = 0; bit < 16; ++bit) {
      int x = left + bit;
      if (x < 0 || x >= ScreenW) continue;
      uint16_t mask = static_cast<uint16_t>(0x8000u >> bit);
      uint8_t& pixel = picture.Pixels[static_cast<size_t>(y) * ScreenW + x];
      // The AND must come before the XOR. Screen bit 1 with cursor bit 1 inverts the pixel, so
      // colour 2 becomes 13; screen bit 0 gives 0 or 15 by the cursor bit.
      if (!(cursor.ScreenMask[row] & mask)) pixel = 0;
      if (cursor.CursorMask[row] & mask) pixel ^= 15;
    }
  }
}

bool SameDrawnCursor(const platform::MouseCursorView& a, const platform::MouseCursorView& b) {
  if (!a.Visible && !b.Visible) return true;
  // What counts is the drawn corner, not the position: X 10 with HotX 2 draws where X 8 with HotX
  // 0 does.
  return a.Visible == b.Visible && a.X - a.HotX == b.X - b.HotX && a.Y - a.HotY == b.Y - b.HotY &&
         std::equal(a.ScreenMask, a.ScreenMask + 16, b.ScreenMask) &&
         std::equal(a.CursorMask, a.CursorMask + 16, b.CursorMask);
}

std::array<int, 16> ColorsBrightestFirst(const std::array<platform::Rgb, 16>& palette) {
  std::array<int, 16> order{};
  for (int c = 0; c < 16; ++c) order[c] = c;
  // Sorting starts after the first entry, which keeps 0 in front. The stable sort leaves equally
  // bright colours in index order, so ties fall the same way each time.
  std::stable_sort(order.begin() + 1, order.end(),
                   [&](int a, int b) { return Luminance(palette[a]) > Luminance(palette[b]); });
  return order;
}

uint8_t PrevailingColor(const std::array<int, 16>& counts, const std::array<int, 16>& order) {
  int best = 0, bestCount = 0;
  // Starts at 1 to skip the background in order[0]: a block of 60 background pixels and 2 white
  // ones turns white. Only a strictly larger count replaces the best, so on a tie the earlier,
  // brighter colour stays.
  for (int i = 1; i < 16; ++i) {
    const int c = order[i];
    if (counts[c] > bestCount) {
      best = c;
      bestCount = counts[c];
    }
  }
  return static_cast<uint8_t>(best);
}

std::vector<uint8_t> ReducePicture(const GraphicsPicture& picture, int width, int height) {
  if (width == ScreenW && height == ScreenH) return picture.Pixels;
  std::vector<uint8_t> reduced(static_cast<size_t>(width) * height);
  std::vector<int> columnOf(ScreenW);
  // The division rounds down, so 640 pixels reduced to 80 columns put x 0 to 7 into column 0 and x
  // 8 to 15 into column 1.
  for (int x = 0; x < ScreenW; ++x) columnOf[x] = x * width / ScreenW;
  const std::array<int, 16> order = ColorsBrightestFirst(picture.Palette);
  std::vector<std::array<int, 16>> counts(width);
  int y = 0;
  for (int row = 0; row < height; ++row) {
    for (auto& c : counts) c.fill(0);
    for (; y < ScreenH && y * height / ScreenH == row; ++y) {
      const uint8_t* line = &picture.Pixels[static_cast<size_t>(y) * ScreenW];
      for (int x = 0; x < ScreenW; ++x) ++counts[columnOf[x]][line[x] & 15];
    }
    for (int column = 0; column < width; ++column) {
      reduced[static_cast<size_t>(row) * width + column] = PrevailingColor(counts[column], order);
    }
  }
  return reduced;
}

bool GraphicsFrameDue(GraphicsFrameMemo& memo, int columns, int rows) {
  uint64_t changes = platform::GraphicsChanges();
  platform::MouseCursorView cursor = platform::MouseCursorForHost();
  // A fresh memo is not valid, so the first call asks for a frame.
  bool due = !memo.Valid || memo.Changes != changes || memo.Columns != columns ||
             memo.Rows != rows || !SameDrawnCursor(memo.Cursor, cursor);
  // The new state is remembered at once, so a caller that gets true has to draw: the next call no
  // longer reports this change.
  memo = {true, changes, cursor, columns, rows};
  return due;
}

}  // namespace hosts
