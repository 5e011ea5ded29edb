// The graphics screen in sixels at the top-left, at the terminal's own pixel size (shrunk
// on small terminals). A frame sends only the rows of cells whose pixels changed, as a
// strip of its own, narrowed to the columns of cells that changed; where the cell size is
// unknown, the whole picture when it changed.
#pragma once

#include <string>
#include <vector>

#include "hosts/graphics/graphics_picture.h"
#include "hosts/graphics/graphics_placement.h"

namespace hosts {

// Appends to Out what changes the terminal from Shown (the picture at its shown size; empty:
// unknown) to the picture, and updates Shown.
void UpdateSixel(const TerminalGraphicsCaps& caps, int columns, int rows,
                 const GraphicsPicture& picture, std::vector<uint8_t>& shown, std::string& out);

}  // namespace hosts
