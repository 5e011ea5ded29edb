// The star map's mouse through interrupt 33h, and the map's event wait over keyboard and
// mouse. Without a driver the interrupt leaves the registers as they were handed in, all
// zero here, so polls see no button and motion reads count nothing.
#include "starmap/mouse.h"

#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "toolkit/toolkit.h"

namespace starmap {

int16_t MouseX = 0;
int16_t MouseY = 0;
int16_t MouseButtons = 0;
bool MouseClicked = false;

const uint16_t MouseCursorShape[32] = {
    // screen mask: the picture under the cursor stays
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  //
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  //
    // cursor mask: a small arrow pointing up and left, inverting what it covers
    0x8000, 0xE000, 0xF800, 0xFE00, 0xD800, 0x0C00, 0x0600, 0x0300,  //
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};

namespace {
// Between two polls the program waits for input without limit: nothing on the map changes
// but through a key or the mouse, so an idle map sleeps instead of polling.
constexpr int PollPauseMs = -1;

platform::Registers CallDriver(uint16_t function, uint16_t bx = 0, uint16_t cx = 0,
                               uint16_t dx = 0) {
  platform::Registers r;
  r.AX = function;
  r.BX = bx;
  r.CX = cx;
  r.DX = dx;
  platform::Intr(0x33, r);
  return r;
}
}  // namespace

void MouseInit(bool withPanel) {
  platform::Registers r = CallDriver(0);
  if (r.AX != 0xFFFF) return;  // no driver, or no mouse
  platform::Registers shape;
  shape.AX = 9;
  shape.BX = 0;  // hot spot: the top-left pixel
  shape.CX = 0;
  shape.EsDx = const_cast<uint16_t*>(MouseCursorShape);
  platform::Intr(0x33, shape);
  MouseShow();
  CallDriver(4, 0, 320, 240);
  MouseSetRange(withPanel);
}

void MouseShow() { CallDriver(1); }
void MouseHide() { CallDriver(2); }

bool MouseButtonsUp() { return (CallDriver(3).BX & 3) == 0; }

bool MousePollClick() {
  platform::Registers r = CallDriver(3);
  MouseX = static_cast<int16_t>(r.CX);
  MouseY = static_cast<int16_t>(r.DX);
  MouseButtons = static_cast<int16_t>(r.BX & 3);
  MouseClicked = MouseButtons > 0;
  if (MouseClicked) {
    // The click counts once both buttons are up; meanwhile nothing else is read.
    while (!MouseButtonsUp()) platform::WaitForInput(PollPauseMs);
  }
  return MouseClicked;
}

void MouseCentre(bool withPanel) { CallDriver(4, 0, withPanel ? 240 : 320, 240); }

void MouseSetRange(bool withPanel) {
  if (withPanel) {
    CallDriver(7, 0, 20, 460);
    CallDriver(8, 0, 20, 460);
  } else {
    CallDriver(8, 0, 20, 460);
    CallDriver(7, 0, 20, 620);
  }
}

MouseMotion MouseReadMotion() {
  platform::Registers r = CallDriver(0x0B);
  return {static_cast<int16_t>(r.CX), static_cast<int16_t>(r.DX)};
}

MouseMotion WaitMapEvent(bool freeMouse, bool withPanel) {
  // Keys typed during the last redraw are dropped; a burst or a paste is kept.
  platform::DropKeysTypedAhead();
  for (;;) {
    if (platform::KeyPressed()) {
      console::LastKey = platform::ReadKey();
      console::LastKeyExtended = console::LastKey == 0;
      if (console::LastKeyExtended) console::LastKey = platform::ReadKey();
      MouseClicked = false;
      return {};
    }
    if (MousePollClick()) {
      console::LastKey = ' ';
      return {};
    }
    if (freeMouse) {
      MouseMotion motion = MouseReadMotion();
      MouseCentre(withPanel);
      MouseReadMotion();  // the counts of putting the cursor back are no motion
      if (motion.H != 0 || motion.V != 0) {
        console::LastKey = ' ';
        return motion;
      }
    }
    platform::WaitForInput(PollPauseMs);
  }
}

}  // namespace starmap
