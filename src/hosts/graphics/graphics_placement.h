// What a terminal can show of the 640x480 graphics screen, where the picture lies on it,
// and the way back from a terminal mouse position to a pixel of the screen.
#pragma once

#include "hosts/output/terminal_output.h"

namespace hosts {

// Text: the map in character cells, laid out from its drawing; Blocks: the picture's pixels
// in half blocks.
enum class PixelProtocol { Blocks, Kitty, Sixel, Text };

struct TerminalGraphicsCaps {
  PixelProtocol Protocol = PixelProtocol::Blocks;
  bool InTmux = false;  // graphics go through tmux passthrough
  int CellWidthPx = 0;  // 0 when unknown
  int CellHeightPx = 0;
  bool SgrPixelMouse = false;  // the terminal confirmed mouse mode 1016
  // Where the terminal's pixel reports count from: xterm's top-left pixel is 1;1, as its
  // cells are; kitty's is 0;0.
  int PixelOrigin = 1;
  // How half blocks are coloured and drawn: the host sets these as for its text screen
  // (bright colours through bold and dark backgrounds on 8 colours; outside UTF-8 plain
  // spaces in the cell's colour instead of half blocks).
  ColorDepth Colors = ColorDepth::Sixteen;
  bool Utf8 = true;
  // The terminal's font has only code page 437's glyphs (the Linux console): in UTF-8 the
  // text map then keeps to characters of that code page.
  bool Cp437Font = false;
};

// Where the picture lies on a terminal of Columns x Rows cells. Cell sizes are the measured
// ones, or a nominal 8x16 when unknown; the area is in terminal pixels of that cell size.
// Rendering and mouse mapping both use it, so one is the inverse of the other.
struct GraphicsPlacement {
  int CellWidth = 8, CellHeight = 16;  // the usual 1:2 cell unless measured
  int Column = 0, Row = 0;             // first cell of the picture, 0-based
  int Columns = 0, Rows = 0;           // cells the picture covers
  int Left = 0, Top = 0;               // the picture's area in terminal pixels
  int Width = 0, Height = 0;
};
GraphicsPlacement PlaceGraphics(const TerminalGraphicsCaps& caps, int columns, int rows);

// Maps a terminal mouse position to the 640x480 screen: Pixels true for a pixel report
// (mode 1016, counted from caps.PixelOrigin), false for a 1-based cell report. Clamped to
// the screen.
void MapMouseToScreen(const TerminalGraphicsCaps& caps, int columns, int rows, bool pixels, int x,
                      int y, int& screenX, int& screenY);

}  // namespace hosts
