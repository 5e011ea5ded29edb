// The mouse driver behind interrupt 33h, fed by the host: position, buttons and motion
// counters, the cursor's visibility counter, shape and range. The host draws the cursor
// over the picture; it never enters the display memory.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/graphics_view.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/vga.h"

namespace platform {

namespace {
// The driver's default cursor: an arrow, as the cursor mask over a full screen mask.
constexpr uint16_t DefaultCursorMask[16] = {0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00,
                                            0xFE00, 0xF800, 0xD800, 0x8C00, 0x0C00, 0x0600,
                                            0x0600, 0x0000, 0x0000, 0x0000};

struct DriverState {
  int Visibility = -1;  // the cursor shows while this is 0
  int X = 320, Y = 240;
  int MinX = 0, MaxX = GraphicsWidth - 1, MinY = 0, MaxY = GraphicsHeight - 1;
  int Buttons = 0;
  // Buttons pressed since the last status read (function 3), kept until it has seen them,
  // so a press and release between two reads is still one click.
  int Latched = 0;
  int MickeysX = 0, MickeysY = 0;  // since the last read of function 0Bh
  int HotX = 0, HotY = 0;
  uint16_t ScreenMask[16] = {};
  uint16_t CursorMask[16] = {};
  // Where the host's pointer was last reported, to turn positions into motion.
  bool HostSeen = false;
  int HostX = 0, HostY = 0;
};
DriverState state;

void LoadDefaultCursor() {
  std::fill(std::begin(state.ScreenMask), std::end(state.ScreenMask), uint16_t{0xFFFF});
  std::copy(std::begin(DefaultCursorMask), std::end(DefaultCursorMask), state.CursorMask);
  state.HotX = state.HotY = 0;
}

void ClampPosition() {
  state.X = std::clamp(state.X, state.MinX, state.MaxX);
  state.Y = std::clamp(state.Y, state.MinY, state.MaxY);
}

// Counts wrap like the driver's 16-bit registers.
uint16_t Word(int value) { return static_cast<uint16_t>(value); }
int Signed(uint16_t value) { return static_cast<int16_t>(value); }

// A motion added to a mickey count, which is read as a 16-bit word: it wraps as that word
// does, whatever the size of the motion.
int AddMickeys(int count, int64_t motion) {
  return Signed(
      static_cast<uint16_t>(static_cast<uint64_t>(count) + static_cast<uint64_t>(motion)));
}

// A position moved by Motion, held within int before the screen's limits are applied.
int MovedBy(int at, int64_t motion) {
  return static_cast<int>(std::clamp<int64_t>(at + motion, INT32_MIN, INT32_MAX));
}

void Reset(Registers& r) {
  bool host = state.HostSeen;
  int hx = state.HostX, hy = state.HostY;
  state = DriverState{};
  state.HostSeen = host;
  state.HostX = hx;
  state.HostY = hy;
  LoadDefaultCursor();
  r.AX = 0xFFFF;
  r.BX = 2;  // two buttons
}

void SetRange(int& lo, int& hi, uint16_t a, uint16_t b) {
  lo = std::min(Signed(a), Signed(b));
  hi = std::max(Signed(a), Signed(b));
  ClampPosition();
}
}  // namespace

void ResetMouseDriver() { state = DriverState{}; }

void MouseDriverService(Registers& r) {
  // Without a mouse no driver is loaded: the interrupt returns at once, registers as they were.
  // So the reset's AX stays 0: "no driver".
  if (!ActiveHost().HasMouse()) return;
  switch (r.AX) {
    case 0x0000:
      Reset(r);
      break;
    case 0x0001:
      if (state.Visibility < 0) ++state.Visibility;  // the counter never rises above 0
      break;
    case 0x0002:
      --state.Visibility;
      break;
    case 0x0003:
      r.BX = Word(state.Buttons | state.Latched);
      state.Latched = 0;
      r.CX = Word(state.X);
      r.DX = Word(state.Y);
      break;
    case 0x0004:
      state.X = Signed(r.CX);
      state.Y = Signed(r.DX);
      ClampPosition();
      break;
    case 0x0007:
      SetRange(state.MinX, state.MaxX, r.CX, r.DX);
      break;
    case 0x0008:
      SetRange(state.MinY, state.MaxY, r.CX, r.DX);
      break;
    case 0x0009: {
      state.HotX = Signed(r.BX);
      state.HotY = Signed(r.CX);
      if (r.EsDx) {
        const auto* words = static_cast<const uint16_t*>(r.EsDx);
        std::memcpy(state.ScreenMask, words, sizeof state.ScreenMask);
        std::memcpy(state.CursorMask, words + 16, sizeof state.CursorMask);
      }
      break;
    }
    case 0x000B:
      r.CX = Word(state.MickeysX);
      r.DX = Word(state.MickeysY);
      state.MickeysX = state.MickeysY = 0;
      break;
    default:
      break;
  }
  // The cursor is no part of the planes: the host compares the drawn cursor itself, so a
  // call that changes nothing visible sends nothing.
}

MouseCursorView MouseCursorForHost() {
  MouseCursorView view;
  view.Visible = ActiveHost().HasMouse() && GraphicsActive() && state.Visibility == 0;
  view.X = state.X;
  view.Y = state.Y;
  view.HotX = state.HotX;
  view.HotY = state.HotY;
  std::copy(std::begin(state.ScreenMask), std::end(state.ScreenMask), view.ScreenMask);
  std::copy(std::begin(state.CursorMask), std::end(state.CursorMask), view.CursorMask);
  return view;
}

void MouseHostInput(int x, int y, int buttons) {
  // A pointer that moved counts as motion too, one mickey a pixel.
  const int64_t dx = state.HostSeen ? int64_t{x} - state.HostX : 0;
  const int64_t dy = state.HostSeen ? int64_t{y} - state.HostY : 0;
  state.MickeysX = AddMickeys(state.MickeysX, dx);
  state.MickeysY = AddMickeys(state.MickeysY, dy);
  if (state.Visibility == 0) {
    // A shown cursor sits under the person's pointer.
    state.X = x;
    state.Y = y;
  } else {
    // A hidden one moves as a mouse moves it, from where the program put it: in free-mouse
    // mode the map puts it back on the centre on every pass, so a click without a move (or
    // the first report of all) lands on the centre.
    state.X = MovedBy(state.X, dx);
    state.Y = MovedBy(state.Y, dy);
  }
  state.HostSeen = true;
  state.HostX = x;
  state.HostY = y;
  ClampPosition();
  const int now = buttons & 7;
  state.Latched |= now & ~state.Buttons;
  state.Buttons = now;
}

void MouseHostMotion(int mickeysX, int mickeysY) {
  state.MickeysX = AddMickeys(state.MickeysX, mickeysX);
  state.MickeysY = AddMickeys(state.MickeysY, mickeysY);
  state.X = MovedBy(state.X, mickeysX);
  state.Y = MovedBy(state.Y, mickeysY);
  ClampPosition();
}

}  // namespace platform
