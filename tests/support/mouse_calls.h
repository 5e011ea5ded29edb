// Calling the mouse driver behind interrupt 33h from tests.
#pragma once

#include <cstdint>

#include "platform/interrupts.h"

namespace testing_support {

inline platform::Registers MouseCall(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  platform::Registers r;
  r.AX = function;
  r.CX = cx;
  r.DX = dx;
  platform::Intr(0x33, r);
  return r;
}

}  // namespace testing_support
