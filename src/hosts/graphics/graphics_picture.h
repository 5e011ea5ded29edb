// One consistent copy of what the graphics screen shows, read from the planes, with the
// mouse cursor drawn over it as the driver draws it; its reduction to fewer pixels; and the
// cheap test whether anything that could change it changed at all.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics_view.h"

namespace hosts {

// Colour indices and the 16 colours as shown.
struct GraphicsPicture {
  std::vector<uint8_t> Pixels =
      std::vector<uint8_t>(platform::GraphicsWidth * platform::GraphicsHeight);
  std::array<platform::Rgb, 16> Palette{};
  uint8_t At(int x, int y) const { return Pixels[y * platform::GraphicsWidth + x]; }
  bool operator==(const GraphicsPicture& other) const = default;
};

// The picture of the planes and the palette (platform::Plane, platform::ShownColor),
// without the mouse cursor.
GraphicsPicture CaptureGraphicsPlanes();
// Draws the driver's cursor over the picture as the driver does on a 16-colour screen:
// each pixel is ANDed with the screen mask and XORed with the cursor mask in all planes.
void ComposeMouseCursor(GraphicsPicture& picture, const platform::MouseCursorView& cursor);
// The same cursors drawn: hidden ones are equal wherever they stand.
bool SameDrawnCursor(const platform::MouseCursorView& a, const platform::MouseCursorView& b);

// The colour indices from the brightest to the darkest of the palette, the background 0
// always first; PrevailingColor's order for ties.
std::array<int, 16> ColorsBrightestFirst(const std::array<platform::Rgb, 16>& palette);
// What a block of pixels with these colour counts shows: its most frequent colour other than
// the background 0, the brighter one on a tie (by Order, from ColorsBrightestFirst); 0 when
// the block holds nothing else.
uint8_t PrevailingColor(const std::array<int, 16>& counts, const std::array<int, 16>& order);

// The picture reduced to Width x Height pixels, neither larger than the picture. Each output pixel
// stands for a block of source pixels and takes its most frequent colour other than the background
// 0 (the brighter one on a tie), so one-pixel lines and small symbols survive the reduction.
std::vector<uint8_t> ReducePicture(const GraphicsPicture& picture, int width, int height);

// What the last frame was made from, so a host looks at the picture again only when the
// planes, the palette, the drawn cursor or the terminal's size may have changed it.
struct GraphicsFrameMemo {
  bool Valid = false;
  uint64_t Changes = 0;
  platform::MouseCursorView Cursor{};
  int Columns = 0, Rows = 0;
};
// True (and remembers the present state) when something changed since the memo was taken;
// reset the memo to force a frame.
bool GraphicsFrameDue(GraphicsFrameMemo& memo, int columns, int rows);

}  // namespace hosts
