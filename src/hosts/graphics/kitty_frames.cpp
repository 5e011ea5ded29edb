// Kitty frames: chunked base64 PNGs under fixed ids.
#include "hosts/graphics/kitty_frames.h"

#include "hosts/graphics/graphics_sequences.h"
#include "imaging/base64.h"
#include "imaging/png_encoder.h"
#include "imaging/png_overlay.h"

namespace hosts {

namespace {

constexpr int ScreenW = platform::GraphicsWidth;
constexpr int ScreenH = platform::GraphicsHeight;
// The pointer's picture uses the 16 colours and one more, which is transparent.
constexpr uint8_t Transparent = 16;

std::vector<imaging::PaletteColor> PaletteOf(const GraphicsPicture& picture) {
  std::vector<imaging::PaletteColor> palette;
  for (platform::Rgb c : picture.Palette) palette.push_back({c.R, c.G, c.B});
  return palette;
}

// Sends a PNG under Id, replacing what the id held, at the top-left scaled onto the cells
// chosen for 4:3. q=2: no replies; C=1: the cursor stays; z orders the layers.
std::string Transmit(const TerminalGraphicsCaps& caps, int columns, int rows, int id, int layer,
                     const std::string& png) {
  const GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  const std::string payload = imaging::Base64(png);
  constexpr size_t ChunkSize = 4096;
  std::string out = PlaceCursorForPicture(0, 0, caps.InTmux);
  for (size_t at = 0; at < payload.size(); at += ChunkSize) {
    const bool more = at + ChunkSize < payload.size();
    std::string keys;
    if (at == 0) {
      keys =
          "a=T,f=100,i=" + std::to_string(id) + ",p=1,q=2,C=1,c=" + std::to_string(place.Columns) +
          ",r=" + std::to_string(place.Rows) + (layer ? ",z=" + std::to_string(layer) : "") + ",";
    }
    keys += more ? "m=1" : "m=0";
    out +=
        Passthrough("\x1b_G" + keys + ";" + payload.substr(at, ChunkSize) + "\x1b\\", caps.InTmux);
  }
  return out;
}

}  // namespace

std::string EncodeGraphicsPng(const GraphicsPicture& picture) {
  return imaging::EncodeIndexedPng(ScreenW, ScreenH, picture.Pixels, PaletteOf(picture));
}

std::string KittyPicture(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture) {
  return Transmit(caps, columns, rows, KittyPictureId, 0, EncodeGraphicsPng(picture));
}

std::string KittyPointer(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture, const platform::MouseCursorView& pointer) {
  GraphicsPicture composed = picture;
  ComposeMouseCursor(composed, pointer);
  std::vector<uint8_t> overlay(composed.Pixels.size(), Transparent);
  const int left = pointer.X - pointer.HotX, top = pointer.Y - pointer.HotY;
  for (int row = 0; row < 16; ++row) {
    const int y = top + row;
    if (y < 0 || y >= ScreenH) continue;
    for (int bit = 0; bit < 16; ++bit) {
      const int x = left + bit;
      const uint16_t mask = static_cast<uint16_t>(0x8000u >> bit);
      const bool touched = !(pointer.ScreenMask[row] & mask) || (pointer.CursorMask[row] & mask);
      if (x < 0 || x >= ScreenW || !touched) continue;
      const size_t at = static_cast<size_t>(y) * ScreenW + x;
      overlay[at] = composed.Pixels[at];
    }
  }
  std::vector<imaging::PaletteColor> palette = PaletteOf(picture);
  palette.push_back({0, 0, 0});
  return Transmit(
      caps, columns, rows, KittyPointerId, 1,
      imaging::EncodeIndexedPngWithTransparency(ScreenW, ScreenH, overlay, palette, Transparent));
}

std::string KittyPointerGone(const TerminalGraphicsCaps& caps) {
  return Passthrough("\x1b_Ga=d,d=I,i=" + std::to_string(KittyPointerId) + ",q=2\x1b\\",
                     caps.InTmux);
}

}  // namespace hosts
