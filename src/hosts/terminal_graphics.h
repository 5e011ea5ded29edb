// Showing the 640x480 graphics screen in a terminal: pixel-exact through the kitty graphics
// protocol or sixel where the terminal answers for them, otherwise with block characters;
// and turning terminal mouse positions into positions on the 640x480 screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal_output.h"
#include "platform/graphics_view.h"

namespace hosts {

enum class PixelProtocol { Blocks, Kitty, Sixel };

struct TerminalGraphicsCaps {
  PixelProtocol Protocol = PixelProtocol::Blocks;
  bool InTmux = false;         // graphics go through tmux passthrough
  int CellWidthPx = 0;         // 0 when unknown
  int CellHeightPx = 0;
  bool SgrPixelMouse = false;  // the terminal confirmed mouse mode 1016
  // How half blocks are coloured and drawn: the host sets these as for its text screen
  // (bright colours through bold and dark backgrounds on 8 colours; outside UTF-8 plain
  // spaces in the cell's colour instead of half blocks).
  ColorDepth Colors = ColorDepth::Sixteen;
  bool Utf8 = true;
};

// Asks the terminal once what it can show, with a hard timeout; never guesses from names
// alone. Bytes that arrive meanwhile and belong to no reply (keys typed) go to Leftover.
// The terminal must already be in raw mode (no line buffering, no echo). Turning on mode
// 1016 when SgrPixelMouse is set is left to the caller.
TerminalGraphicsCaps ProbeTerminalGraphics(int ttyIn, int ttyOut, int timeoutMs,
                                           std::string& leftover);

// One consistent copy of what the graphics screen shows: colour indices with the mouse
// cursor already composed over them, and the 16 colours as shown.
struct GraphicsPicture {
  std::vector<uint8_t> Pixels =
      std::vector<uint8_t>(platform::GraphicsWidth * platform::GraphicsHeight);
  std::array<platform::Rgb, 16> Palette{};
  uint8_t At(int x, int y) const { return Pixels[y * platform::GraphicsWidth + x]; }
};

// The picture of the planes (platform::PixelAt, platform::ShownColor) with the cursor of
// platform::MouseCursorForHost composed over it.
GraphicsPicture CaptureGraphicsPicture();
// Draws the driver's cursor over the picture as the driver does on a 16-colour screen:
// each pixel is ANDed with the screen mask and XORed with the cursor mask in all planes.
void ComposeMouseCursor(GraphicsPicture& picture, const platform::MouseCursorView& cursor);

// Where the picture lies on a terminal of Columns x Rows cells. Cell sizes are the measured
// ones, or a nominal 8x16 when unknown; the area is in terminal pixels of that cell size.
// Rendering and mouse mapping both use it, so one is the inverse of the other.
struct GraphicsPlacement {
  int CellWidth = 8, CellHeight = 16;  // the usual 1:2 cell unless measured
  int Column = 0, Row = 0;       // first cell of the picture, 0-based
  int Columns = 0, Rows = 0;     // cells the picture covers
  int Left = 0, Top = 0;         // the picture's area in terminal pixels
  int Width = 0, Height = 0;
};
GraphicsPlacement PlaceGraphics(const TerminalGraphicsCaps& caps, int columns, int rows);

// The bytes that show the current graphics screen (the planes through platform::PixelAt and
// platform::ShownColor, with the mouse cursor of platform::MouseCursorForHost drawn over
// it) on a terminal of Columns x Rows cells. The screen should have been cleared with
// ClearGraphicsFrame when graphics opened; each frame replaces the previous one.
std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows);
// The same for a given picture.
std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                                const GraphicsPicture& picture);

// What the last frame was made from, so a host renders again only when something changed.
struct GraphicsFrameMemo {
  bool Valid = false;
  uint64_t Changes = 0;
  platform::MouseCursorView Cursor{};
  int Columns = 0, Rows = 0;
};
// True (and remembers the present state) when the planes, palette, cursor or terminal
// size changed since the memo was taken; reset the memo to force a frame.
bool GraphicsFrameDue(GraphicsFrameMemo& memo, int columns, int rows);

// The bytes that remove the picture again when graphics close (and clear the screen
// before the first frame when they open).
std::string ClearGraphicsFrame(const TerminalGraphicsCaps& caps);

// Maps a terminal mouse position to the 640x480 screen: Pixels true for a 0-based pixel
// report (mode 1016), false for a 1-based cell report. Clamped to the screen.
void MapMouseToScreen(const TerminalGraphicsCaps& caps, int columns, int rows, bool pixels,
                      int x, int y, int& screenX, int& screenY);

// A PNG of the picture (4-bit palette, compressed), as sent to kitty. Exposed for tests.
std::string EncodeGraphicsPng(const GraphicsPicture& picture);

}  // namespace hosts
