// Software interrupts, dispatched to the services of the virtual PC.
#include "platform/interrupts.h"

namespace platform {

void Intr(uint8_t number, Registers& registers) {
  switch (number) {
    case 0x10:
      VideoBiosService(registers);
      break;
    case 0x33:
      MouseDriverService(registers);
      break;
    default:
      break;  // no other interrupt has a handler; the registers come back unchanged
  }
}

}  // namespace platform
