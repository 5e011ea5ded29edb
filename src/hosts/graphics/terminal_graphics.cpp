// Graphics frames: what changed since the last frame, in the terminal's protocol.
#include "hosts/graphics/terminal_graphics.h"

#include "hosts/graphics/half_block_frames.h"
#include "hosts/graphics/sixel_frames.h"

namespace hosts {

std::string UpdateGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                                const GraphicsPicture& picture,
                                const platform::MouseCursorView& pointer, ShownGraphics& shown) {
  // Another size or other colours change every cell; so does a terminal that shows nothing.
  if (!shown.Valid || shown.Columns != columns || shown.Rows != rows ||
      shown.Base.Palette != picture.Palette) {
    shown = ShownGraphics{};
    shown.Valid = true;
    shown.Columns = columns;
    shown.Rows = rows;
    shown.Base.Pixels.clear();  // nothing sent yet
    shown.Base.Palette = picture.Palette;
  }
  std::string out;
  if (caps.Protocol == PixelProtocol::Kitty) {
    const bool pictureChanged = shown.Base.Pixels != picture.Pixels;
    if (pictureChanged) {
      out += KittyPicture(caps, columns, rows, picture);
      shown.Base = picture;
    }
    UpdateKittyPointer(caps, columns, rows, picture, pointer, shown.Pointer, out);
    return out;
  }
  GraphicsPicture composed = picture;
  ComposeMouseCursor(composed, pointer);
  if (caps.Protocol == PixelProtocol::Sixel) {
    UpdateSixel(caps, columns, rows, composed, shown.Reduced, out);
  } else {
    UpdateHalfBlocks(caps, columns, rows, composed, shown.Cells, out);
  }
  return out;
}

std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                                const GraphicsPicture& picture) {
  ShownGraphics shown;
  return UpdateGraphicsFrame(caps, columns, rows, picture, platform::MouseCursorView{}, shown);
}

std::string ClearGraphicsFrame(const TerminalGraphicsCaps& caps) {
  std::string out;
  if (caps.Protocol == PixelProtocol::Kitty) {
    out += KittyDeleteOwnImages(caps);
  }
  // Erased on a black background, so margins stay black on a light terminal too.
  return out + "\x1b[0;40m\x1b[2J\x1b[0m\x1b[H";
}

}  // namespace hosts
