// The graphics screen through the kitty graphics protocol: the picture as a PNG under one
// image id, replaced in place when its pixels change, and the mouse pointer as a second
// image laid over it, so a moving pointer sends only the pointer.
#pragma once

#include <string>

#include "hosts/graphics/graphics_picture.h"
#include "hosts/graphics/graphics_placement.h"

namespace hosts {

// The ids under which the terminal keeps the picture and the pointer.
inline constexpr int KittyPictureId = 6404;
inline constexpr int KittyPointerId = 6405;

// The picture (without pointer) as the terminal is sent it, all of it.
std::string KittyPicture(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture);
// The pointer over Picture: a picture of the screen's size that is transparent but where
// the cursor's masks touch, placed exactly over the picture one layer up.
std::string KittyPointer(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture, const platform::MouseCursorView& pointer);
// Removes the pointer.
std::string KittyPointerGone(const TerminalGraphicsCaps& caps);

}  // namespace hosts
