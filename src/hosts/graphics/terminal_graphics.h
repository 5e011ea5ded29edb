// Showing the 640x480 graphics screen in a terminal: pixel-exact through the kitty graphics
// protocol or sixel where the terminal answers for them, otherwise with half blocks. Each
// frame brings the terminal from what it shows to the present picture and sends only what
// changed; an unchanged picture sends nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/graphics/graphics_picture.h"
#include "hosts/graphics/graphics_placement.h"
#include "hosts/graphics/kitty_frames.h"

namespace hosts {

// What the terminal shows of the graphics screen as far as our frames know.
struct ShownGraphics {
  bool Valid = false;  // false: the terminal shows nothing of ours; the next frame is whole
  int Columns = 0, Rows = 0;
  // Half blocks: each cell's colours (CellState), row by row over the whole terminal.
  std::vector<int> Cells;
  // Sixel: the picture at its shown size, and its palette.
  std::vector<uint8_t> Reduced;
  // Kitty: the picture without the pointer, and the pointer laid over it.
  GraphicsPicture Base;
  KittyPointerShown Pointer;
};

// The bytes that bring the terminal from Shown to Picture (Pointer drawn over it) on a
// terminal of Columns x Rows cells, and Shown up to date. Empty when nothing changed.
std::string UpdateGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                                const GraphicsPicture& picture,
                                const platform::MouseCursorView& pointer, ShownGraphics& shown);
// A whole frame of a picture whose pointer is already composed in (tests, benchmarks).
std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                                const GraphicsPicture& picture);

// The bytes that remove the picture again when graphics close, and clear the screen to
// black before the first frame when they open (the margins beside a picture stay black).
// Only Sternkat's own images are deleted: other images on the screen stay.
std::string ClearGraphicsFrame(const TerminalGraphicsCaps& caps);

}  // namespace hosts
