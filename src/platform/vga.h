// The VGA of the virtual PC in its 640x480 16-colour mode: four bit planes of display
// memory at segment A000h, the graphics controller's read map select (ports 3CEh/3CFh),
// the BIOS data word at 0040:004Ah, and the attribute palette and DAC registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics_view.h"

namespace platform {

// The 16 colours of the text modes and of the graphics mode after the BIOS set it, in BIOS
// order, in 8 bits a channel. The one table of them: the DAC's standard registers are built
// to show exactly these, and the terminal hosts send them.
inline constexpr Rgb StandardColors[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

inline constexpr int PlaneCount = 4;
// Bytes of one display line (80) and of the visible picture in one plane (38400).
inline constexpr int BytesPerDisplayLine = 80;
inline constexpr int VisiblePlaneBytes = BytesPerDisplayLine * 480;
// Each plane is a whole 64 KiB segment, so every 16-bit offset addresses display memory.
inline constexpr int PlaneSize = 65536;

// Switches between the text mode and the 640x480 16-colour graphics mode. Opening clears
// the planes and loads the standard palette; closing leaves the text buffer as it was.
// The host is told either way.
void SetGraphicsMode(bool graphics);

// Plane P as memory, for the graphics library (writes) and tests (reads).
uint8_t* Plane(int p);
// One pixel as WritePixel was asked to write it.
struct PixelWrite {
  int16_t X, Y;
  uint8_t Color;
};

namespace detail {
extern uint8_t* const planeMemory;  // the four planes, PlaneSize bytes apart
extern uint64_t graphicsChanges;
extern uint8_t* pixelBatch;  // one byte a pixel while a PixelBatch is open, else null
extern std::vector<PixelWrite>* pixelRecording;  // while a PixelRecording is open
}  // namespace detail

// Sets one pixel to Color (0..15) in all four planes; pixels outside the screen are ignored.
// Inline and without branches per plane: the star map draws millions of them.
inline void WritePixel(int x, int y, uint8_t color) {
  if (x < 0 || y < 0 || x >= GraphicsWidth || y >= GraphicsHeight) return;
  if (detail::pixelRecording) [[unlikely]] {
    detail::pixelRecording->push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), color});
    return;
  }
  ++detail::graphicsChanges;
  if (detail::pixelBatch) {
    detail::pixelBatch[static_cast<size_t>(y) * GraphicsWidth + static_cast<size_t>(x)] = color;
    return;
  }
  uint8_t* byte = detail::planeMemory + static_cast<size_t>(y) * BytesPerDisplayLine +
                  static_cast<size_t>(x >> 3);
  const unsigned bit = 0x80u >> (x & 7);
  for (int p = 0; p < PlaneCount; ++p, byte += PlaneSize) {
    const unsigned set = 0u - ((color >> p) & 1u);  // all ones where the plane's bit is set
    *byte = static_cast<uint8_t>((*byte & ~bit) | (set & bit));
  }
}

// Many pixels scattered over the screen (a million symbols of the star map) are written
// into one byte a pixel while a batch is open: one memory access a pixel instead of four
// in four planes. The planes get the pixels back when it closes; meanwhile only
// WritePixel may touch the screen. Batches do not nest.
class PixelBatch {
 public:
  PixelBatch();
  ~PixelBatch();
  PixelBatch(const PixelBatch&) = delete;
  PixelBatch& operator=(const PixelBatch&) = delete;
};

// While open, WritePixel writes nothing and appends each pixel it is given to Into: the
// pixels of a drawing, to be stamped many times (the star map's symbols).
class PixelRecording {
 public:
  explicit PixelRecording(std::vector<PixelWrite>& into);
  ~PixelRecording();
  PixelRecording(const PixelRecording&) = delete;
  PixelRecording& operator=(const PixelRecording&) = delete;
};
// Fills the visible picture with one colour.
void FillScreen(uint8_t color);
// Code that changes the planes or the registers directly marks the change for the hosts.
void MarkGraphicsChanged();

// Port output; 3CEh selects a graphics controller register, 3CFh writes it. Register 4 is
// the read map select: the plane that reads of display memory return.
void PortOut(uint16_t port, uint8_t value);
// One byte of display memory at A000h:Offset, from the plane the read map select names.
uint8_t ReadVideoMemory(uint16_t offset);

// A 16-bit word of the BIOS data area at 0040h:Offset; 004Ah is the number of character
// columns (80). Words the virtual BIOS does not keep read as 0.
uint16_t BiosWord(uint16_t offset);

// The attribute palette register I (0..15): which DAC register colour I shows.
uint8_t AttributePaletteRegister(uint8_t index);
// The DAC register D (0..255): red, green, blue as 6-bit values 0..63.
struct DacColor {
  uint8_t Red = 0, Green = 0, Blue = 0;
};
DacColor DacRegister(uint8_t d);

}  // namespace platform
