// Showing the 640x480 graphics screen in a terminal: pixel-exact through the kitty graphics
// protocol or sixel where the terminal answers for them, otherwise with block characters;
// and turning terminal mouse positions into positions on the 640x480 screen.
#pragma once

#include <string>

namespace hosts {

enum class PixelProtocol { Blocks, Kitty, Sixel };

struct TerminalGraphicsCaps {
  PixelProtocol Protocol = PixelProtocol::Blocks;
  bool InTmux = false;         // graphics go through tmux passthrough
  int CellWidthPx = 0;         // 0 when unknown
  int CellHeightPx = 0;
  bool SgrPixelMouse = false;  // the terminal confirmed mouse mode 1016
  bool TrueColor = false;      // COLORTERM says truecolor
};

// Asks the terminal once what it can show, with a hard timeout; never guesses from names
// alone. Bytes that arrive meanwhile and belong to no reply (keys typed) go to Leftover.
TerminalGraphicsCaps ProbeTerminalGraphics(int ttyIn, int ttyOut, int timeoutMs,
                                           std::string& leftover);

// The bytes that show the current graphics screen (the planes through platform::PixelAt and
// platform::ShownColor, with the mouse cursor of platform::MouseCursorForHost drawn over
// it) on a terminal of Columns x Rows cells.
std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows);

// The bytes that remove the picture again when graphics close.
std::string ClearGraphicsFrame(const TerminalGraphicsCaps& caps);

// Maps a terminal mouse position to the 640x480 screen: Pixels true for a 0-based pixel
// report (mode 1016), false for a 1-based cell report.
void MapMouseToScreen(const TerminalGraphicsCaps& caps, int columns, int rows, bool pixels,
                      int x, int y, int& screenX, int& screenY);

}  // namespace hosts
