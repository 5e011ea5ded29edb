// The picture's place on the terminal and the mouse mapping back to the screen.
#include "hosts/graphics/graphics_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics_view.h"

namespace hosts {

namespace {
constexpr int ScreenW = platform::GraphicsWidth;
constexpr int ScreenH = platform::GraphicsHeight;
// Half blocks stop getting finer here: each cell keeps at least 2x2 source pixels per half,
// which also keeps the mouse mapping an exact inverse of the rendering.
constexpr int MaxBlockColumns = ScreenW / 2;
constexpr int MaxBlockRows = ScreenH / 4;
}  // namespace

GraphicsPlacement PlaceGraphics(const TerminalGraphicsCaps& caps, int columns, int rows) {
  GraphicsPlacement place;
  bool cellKnown = caps.CellWidthPx > 0 && caps.CellHeightPx > 0;
  if (cellKnown) {
    place.CellWidth = caps.CellWidthPx;
    place.CellHeight = caps.CellHeightPx;
  }
  const int cw = place.CellWidth, ch = place.CellHeight;
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (caps.Protocol == PixelProtocol::Sixel) {
    // Sixel pixels are the terminal's own: shrink to fit, never enlarge. The last row stays
    // free, since a picture reaching it would scroll the screen. Unknown cells: full size.
    int width = ScreenW;
    if (cellKnown) {
      width = std::min({ScreenW, columns * cw, std::max(rows - 1, 1) * ch * 4 / 3});
      width = std::max(4, width / 4 * 4);
    }
    place.Width = width;
    place.Height = width * 3 / 4;
    place.Columns = (place.Width + cw - 1) / cw;
    place.Rows = (place.Height + ch - 1) / ch;
    return place;
  }
  // Kitty, half blocks and the text map: a box of whole cells whose sides in pixels are 4:3.
  // The text map's cells get no finer than the picture's pixels.
  const bool blocks = caps.Protocol == PixelProtocol::Blocks;
  const bool text = caps.Protocol == PixelProtocol::Text;
  int fitRows = std::min(rows, columns * cw * 3 / (4 * ch));
  if (blocks) fitRows = std::min(fitRows, MaxBlockRows);
  if (text) fitRows = std::min(fitRows, ScreenH);
  fitRows = std::max(fitRows, 1);
  int fitColumns = std::min(columns, (8 * fitRows * ch + 3 * cw) / (6 * cw));  // rounded
  if (blocks) fitColumns = std::min(fitColumns, MaxBlockColumns);
  if (text) fitColumns = std::min(fitColumns, ScreenW);
  fitColumns = std::max(fitColumns, 1);
  place.Columns = fitColumns;
  place.Rows = fitRows;
  if (blocks || text) {  // centred; kitty's picture sits at the top-left
    place.Column = (columns - fitColumns) / 2;
    place.Row = (rows - fitRows) / 2;
  }
  place.Left = place.Column * cw;
  place.Top = place.Row * ch;
  place.Width = fitColumns * cw;
  place.Height = fitRows * ch;
  return place;
}

void MapMouseToScreen(const TerminalGraphicsCaps& caps, int columns, int rows, bool pixels, int x,
                      int y, int& screenX, int& screenY) {
  GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  // The centre of the reported pixel, or of the reported cell, in terminal pixels from 0.
  double px = pixels ? x - caps.PixelOrigin + 0.5 : (x - 0.5) * place.CellWidth;
  double py = pixels ? y - caps.PixelOrigin + 0.5 : (y - 0.5) * place.CellHeight;
  int sx = static_cast<int>(std::floor((px - place.Left) * ScreenW / place.Width));
  int sy = static_cast<int>(std::floor((py - place.Top) * ScreenH / place.Height));
  if (pixels) {
    // A picture shown smaller than it is shows in each terminal pixel a block of screen
    // pixels (those x with x * Width / 640 the same); the pixel under the mouse is one of
    // them, so the pointer is drawn where the mouse is and a click lands on what shows.
    auto intoBlock = [](int s, double terminal, int shown, int screen) {
      if (shown >= screen || terminal < 0) return s;
      const int t = static_cast<int>(terminal);
      return std::clamp(s, (t * screen + shown - 1) / shown,
                        ((t + 1) * screen + shown - 1) / shown - 1);
    };
    sx = intoBlock(sx, px - place.Left, place.Width, ScreenW);
    sy = intoBlock(sy, py - place.Top, place.Height, ScreenH);
  }
  screenX = std::clamp(sx, 0, ScreenW - 1);
  screenY = std::clamp(sy, 0, ScreenH - 1);
}

}  // namespace hosts
