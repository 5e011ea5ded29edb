// The graphics screen through the kitty graphics protocol: the picture as a PNG under one
// image id, replaced in place when its pixels change, and the mouse pointer as a small
// second image laid over it. The pointer's image is drawn in the terminal's own pixels and
// placed at a cell with a pixel offset inside it, so it sits exactly where the driver draws
// it; a moving pointer whose image stays the same moves its placement only.
#pragma once

#include <string>
#include <vector>

#include "hosts/graphics/graphics_picture.h"
#include "hosts/graphics/graphics_placement.h"

namespace hosts {

// The ids under which the terminal keeps the picture and the pointer; leaving the map
// deletes these and nothing else.
inline constexpr int KittyPictureId = 6404;
inline constexpr int KittyPointerId = 6405;

// The pixel size of the PNG sent for the picture: the picture itself where it is shown
// at its size or larger (kitty enlarges it onto the cells), otherwise the picture reduced
// to the pixels it is shown on, with every line and stroke kept, so kitty need not drop
// rows and columns to make it smaller.
void KittyImageSize(const GraphicsPlacement& place, int& width, int& height);

// A PNG of the picture at its own size (4-bit palette), as sent to kitty.
std::string EncodeGraphicsPng(const GraphicsPicture& picture);

// The picture (without pointer) as the terminal is sent it, all of it.
std::string KittyPicture(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture);

// The pointer as kitty shows it: its image in terminal pixels (colour indices, Transparent
// where the picture shows through) and the cell and pixel offset of its top-left corner.
struct KittyPointerFrame {
  static constexpr uint8_t Transparent = 16;
  int Width = 0, Height = 0;  // 0: nothing of the pointer is on the picture
  std::vector<uint8_t> Pixels;
  int Column = 0, Row = 0;  // 0-based cell
  int X = 0, Y = 0;         // pixels inside that cell
};
KittyPointerFrame KittyPointerOver(const TerminalGraphicsCaps& caps, int columns, int rows,
                                   const GraphicsPicture& picture,
                                   const platform::MouseCursorView& pointer);

// What kitty holds of the pointer: the image last sent (Width 0: none) and whether and
// where it is placed.
struct KittyPointerShown {
  KittyPointerFrame Sent;
  bool Placed = false;
};
// Appends what brings kitty from Shown to Pointer over Picture: the image when it differs
// from the one kitty holds, else a move of its placement; a hidden pointer loses its
// placement but kitty keeps its image for the next time it shows.
void UpdateKittyPointer(const TerminalGraphicsCaps& caps, int columns, int rows,
                        const GraphicsPicture& picture, const platform::MouseCursorView& pointer,
                        KittyPointerShown& shown, std::string& out);

// Deletes the picture and the pointer with their data, leaving other images alone.
std::string KittyDeleteOwnImages(const TerminalGraphicsCaps& caps);

}  // namespace hosts
