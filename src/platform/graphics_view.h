// What a host needs of the graphics side: the 640x480 picture as colour indices, the
// colours as the VGA shows them, the mouse cursor to draw over the picture, and the way
// to feed mouse input to the mouse driver.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int GraphicsWidth = 640;
inline constexpr int GraphicsHeight = 480;

// True between opening and closing graphics.
bool GraphicsActive();
// Counts every change of the planes or the palette, so hosts redraw only when needed.
uint64_t GraphicsChanges();
// The colour index 0..15 of one pixel, read from the four bit planes.
uint8_t PixelAt(int x, int y);

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};
// Colour index 0..15 as shown: attribute palette register, then DAC register, in 8 bits.
Rgb ShownColor(uint8_t index);

// The mouse cursor as the driver would draw it over the picture (never into the planes).
struct MouseCursorView {
  bool Visible = false;
  int X = 0, Y = 0;             // position of the hot spot
  int HotX = 0, HotY = 0;
  uint16_t ScreenMask[16] = {};  // AND, bit 15 leftmost
  uint16_t CursorMask[16] = {};  // XOR
};
MouseCursorView MouseCursorForHost();

// Host side of the mouse driver: the pointer is at (X, Y) on the 640x480 screen with these
// buttons down (bit 0 left, bit 1 right, bit 2 middle), having moved by the given mickeys.
void MouseHostInput(int x, int y, int buttons);
void MouseHostMotion(int mickeysX, int mickeysY);

}  // namespace platform
