// The graphics screen in half blocks: each cell shows two picture pixels, the upper one in
// the foreground colour of the upper half block; outside UTF-8 one pixel as a coloured
// blank. Like the text screen, a frame sends only the cells whose colours changed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "hosts/graphics/graphics_picture.h"
#include "hosts/graphics/graphics_placement.h"

namespace hosts {

// The SGR sequence for a cell whose foreground shows colour Fg and whose background shows
// Bg of Palette. Exact RGB on true colour; otherwise the nearest of the 16 standard colours,
// sent as the text screen sends an attribute of those colours, so 8-colour terminals get
// bold for a bright foreground and the dark half of a bright background.
std::string PaletteSgr(const std::array<platform::Rgb, 16>& palette, int fg, int bg,
                       ColorDepth colors);

// Appends to Out what changes the terminal from Cells (one state a cell, row by row; empty
// or -1: unknown) to the picture, and updates Cells.
void UpdateHalfBlocks(const TerminalGraphicsCaps& caps, int columns, int rows,
                      const GraphicsPicture& picture, std::vector<int>& cells, std::string& out);

}  // namespace hosts
