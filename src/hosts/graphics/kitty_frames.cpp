// Kitty frames: chunked base64 PNGs under fixed ids, and the pointer's placement.
#include "hosts/graphics/kitty_frames.h"

#include <algorithm>
#include <array>

#include "hosts/graphics/graphics_sequences.h"
#include "imaging/base64.h"
#include "imaging/png_encoder.h"
#include "imaging/png_overlay.h"

namespace hosts {

namespace {

constexpr int ScreenW = platform::GraphicsWidth;
constexpr int ScreenH = platform::GraphicsHeight;

std::vector<imaging::PaletteColor> PaletteOf(const GraphicsPicture& picture) {
  std::vector<imaging::PaletteColor> palette;
  for (platform::Rgb c : picture.Palette) palette.push_back({c.R, c.G, c.B});
  return palette;
}

// Sends a PNG with the control keys Keys (action, id, placement), the cursor put at the cell
// first, since kitty places an image at the cursor. q=2: no replies; C=1: the cursor stays.
std::string Transmit(const TerminalGraphicsCaps& caps, int column, int row, const std::string& keys,
                     const std::string& png) {
  const std::string payload = imaging::Base64(png);
  constexpr size_t ChunkSize = 4096;
  std::string out;
  for (size_t at = 0; at < payload.size(); at += ChunkSize) {
    const bool more = at + ChunkSize < payload.size();
    const std::string control = (at == 0 ? keys + "," : std::string()) + (more ? "m=1" : "m=0");
    // Each chunk at the cell: inside tmux the cursor may have gone home between two.
    out += AtCell(column, row, "\x1b_G" + control + ";" + payload.substr(at, ChunkSize) + "\x1b\\",
                  caps.InTmux);
  }
  return out;
}

// One side of the picture's way onto the terminal: Source picture pixels shown on Shown
// terminal pixels. Shrunk, each terminal pixel shows a block of picture pixels, as the
// reduction gives it; enlarged, kitty stretches each picture pixel over one or more.
struct Axis {
  int Shown;
  int Source;
  // The first terminal pixel that shows picture pixel X.
  int First(int x) const {
    return Shown <= Source ? x * Shown / Source : (x * Shown + Source - 1) / Source;
  }
  // The terminal pixels needed for Count picture pixels.
  int Scaled(int count) const { return std::max(1, (count * Shown + Source - 1) / Source); }
  // The picture pixels [From, To) counted from a pointer's corner that its terminal pixel K
  // shows. Counted from the pointer's own corner, not from the picture's, the pointer keeps
  // its shape wherever it stands, so one image serves every place over the same pixels.
  void Span(int k, int& from, int& to) const {
    if (Shown <= Source) {
      from = (k * Source + Shown - 1) / Shown;
      to = std::max(from + 1, ((k + 1) * Source + Shown - 1) / Shown);
    } else {
      from = k * Source / Shown;
      to = from + 1;
    }
  }
};

std::string PointerPlacementKeys(const KittyPointerFrame& frame) {
  return "i=" + std::to_string(KittyPointerId) + ",p=1,q=2,C=1,X=" + std::to_string(frame.X) +
         ",Y=" + std::to_string(frame.Y) + ",z=1";
}

// The pointer's image as a PNG of the few colours it shows: transparent first, so the
// transparency takes one byte, then each colour used; it goes again on every move where
// the pointer crosses something drawn, so every byte counts.
std::string PointerPng(const KittyPointerFrame& frame, const GraphicsPicture& picture) {
  std::array<int, KittyPointerFrame::Transparent + 1> slot{};
  slot.fill(-1);
  slot[KittyPointerFrame::Transparent] = 0;
  std::vector<imaging::PaletteColor> palette{{0, 0, 0}};
  std::vector<uint8_t> indices(frame.Pixels.size());
  for (size_t i = 0; i < frame.Pixels.size(); ++i) {
    const uint8_t pixel = frame.Pixels[i];
    if (slot[pixel] < 0) {
      slot[pixel] = static_cast<int>(palette.size());
      const platform::Rgb c = picture.Palette[pixel];
      palette.push_back({c.R, c.G, c.B});
    }
    indices[i] = static_cast<uint8_t>(slot[pixel]);
  }
  return imaging::EncodeIndexedPngWithTransparency(frame.Width, frame.Height, indices, palette, 0);
}

}  // namespace

void KittyImageSize(const GraphicsPlacement& place, int& width, int& height) {
  width = std::min(place.Width, ScreenW);
  height = std::min(place.Height, ScreenH);
}

std::string EncodeGraphicsPng(const GraphicsPicture& picture) {
  return imaging::EncodeIndexedPng(ScreenW, ScreenH, picture.Pixels, PaletteOf(picture));
}

std::string KittyPicture(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture) {
  const GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  int width = 0, height = 0;
  KittyImageSize(place, width, height);
  const std::string png =
      width == ScreenW && height == ScreenH
          ? EncodeGraphicsPng(picture)
          : imaging::EncodeIndexedPng(width, height, ReducePicture(picture, width, height),
                                      PaletteOf(picture));
  return Transmit(caps, 0, 0,
                  "a=T,f=100,i=" + std::to_string(KittyPictureId) + ",p=1,q=2,C=1,c=" +
                      std::to_string(place.Columns) + ",r=" + std::to_string(place.Rows),
                  png);
}

KittyPointerFrame KittyPointerOver(const TerminalGraphicsCaps& caps, int columns, int rows,
                                   const GraphicsPicture& picture,
                                   const platform::MouseCursorView& pointer) {
  KittyPointerFrame frame;
  if (!pointer.Visible) return frame;
  const int left = pointer.X - pointer.HotX, top = pointer.Y - pointer.HotY;
  const int x0 = std::max(left, 0), x1 = std::min(left + 16, ScreenW);
  const int y0 = std::max(top, 0), y1 = std::min(top + 16, ScreenH);
  if (x0 >= x1 || y0 >= y1) return frame;
  // The driver's drawing: AND with the screen mask, XOR with the cursor mask; only the
  // pixels either mask touches belong to the pointer.
  auto touched = [&](int x, int y) {
    if (x < left || x >= left + 16 || y < top || y >= top + 16) return false;
    const uint16_t bit = static_cast<uint16_t>(0x8000u >> (x - left));
    return !(pointer.ScreenMask[y - top] & bit) || (pointer.CursorMask[y - top] & bit);
  };
  auto drawn = [&](int x, int y) {
    uint8_t pixel = picture.At(x, y);
    if (x < left || x >= left + 16 || y < top || y >= top + 16) return pixel;
    const uint16_t bit = static_cast<uint16_t>(0x8000u >> (x - left));
    if (!(pointer.ScreenMask[y - top] & bit)) pixel = 0;
    if (pointer.CursorMask[y - top] & bit) pixel ^= 15;
    return pixel;
  };
  const GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  const Axis across{place.Width, ScreenW}, down{place.Height, ScreenH};
  // The corner sits on the terminal pixel that shows the picture pixel under it, so the
  // hot spot is exact to the pixel.
  const int i0 = across.First(x0), j0 = down.First(y0);
  frame.Width = std::min(across.Scaled(x1 - x0), place.Width - i0);
  frame.Height = std::min(down.Scaled(y1 - y0), place.Height - j0);
  frame.Pixels.assign(static_cast<size_t>(frame.Width) * frame.Height,
                      KittyPointerFrame::Transparent);
  const std::array<int, 16> order = ColorsBrightestFirst(picture.Palette);
  for (int j = 0; j < frame.Height; ++j) {
    int fromY = 0, toY = 0;
    down.Span(j, fromY, toY);
    fromY += y0;
    toY = std::min(toY + y0, y1);
    for (int i = 0; i < frame.Width; ++i) {
      int fromX = 0, toX = 0;
      across.Span(i, fromX, toX);
      fromX += x0;
      toX = std::min(toX + x0, x1);
      // A terminal pixel that shows any of the pointer shows what the reduction makes of
      // its block with the pointer drawn in.
      bool any = false;
      std::array<int, 16> counts{};
      for (int y = fromY; y < toY; ++y) {
        for (int x = fromX; x < toX; ++x) {
          any = any || touched(x, y);
          ++counts[drawn(x, y) & 15];
        }
      }
      if (any) {
        frame.Pixels[static_cast<size_t>(j) * frame.Width + i] = PrevailingColor(counts, order);
      }
    }
  }
  const int px = place.Left + i0, py = place.Top + j0;
  frame.Column = px / place.CellWidth;
  frame.X = px % place.CellWidth;
  frame.Row = py / place.CellHeight;
  frame.Y = py % place.CellHeight;
  return frame;
}

void UpdateKittyPointer(const TerminalGraphicsCaps& caps, int columns, int rows,
                        const GraphicsPicture& picture, const platform::MouseCursorView& pointer,
                        KittyPointerShown& shown, std::string& out) {
  const KittyPointerFrame frame = KittyPointerOver(caps, columns, rows, picture, pointer);
  if (frame.Width == 0) {
    if (shown.Placed) {
      // The placement goes; the image stays with kitty for the pointer's return.
      out += Passthrough("\x1b_Ga=d,d=i,i=" + std::to_string(KittyPointerId) + ",q=2\x1b\\",
                         caps.InTmux);
      shown.Placed = false;
    }
    return;
  }
  const bool sameImage = shown.Sent.Width == frame.Width && shown.Sent.Height == frame.Height &&
                         shown.Sent.Pixels == frame.Pixels;
  if (!sameImage) {
    out += Transmit(caps, frame.Column, frame.Row, "a=T,f=100," + PointerPlacementKeys(frame),
                    PointerPng(frame, picture));
  } else if (!shown.Placed || shown.Sent.Column != frame.Column || shown.Sent.Row != frame.Row ||
             shown.Sent.X != frame.X || shown.Sent.Y != frame.Y) {
    out += AtCell(frame.Column, frame.Row, "\x1b_Ga=p," + PointerPlacementKeys(frame) + "\x1b\\",
                  caps.InTmux);
  }
  shown.Sent = frame;
  shown.Placed = true;
}

std::string KittyDeleteOwnImages(const TerminalGraphicsCaps& caps) {
  std::string out;
  for (int id : {KittyPointerId, KittyPictureId}) {
    out += Passthrough("\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\", caps.InTmux);
  }
  return out;
}

}  // namespace hosts
