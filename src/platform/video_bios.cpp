// The video BIOS, interrupt 10h: the functions of the palette group (AH = 10h) that the
// program calls.
#include "platform/crt.h"
#include "platform/interrupts.h"
#include "platform/vga.h"

namespace platform {

void VideoBiosService(Registers& registers) {
  switch (registers.AX) {
    case 0x1003:  // toggle intensity/blinking: BL = 0 bright backgrounds, 1 blinking
      SetBrightBackgrounds((registers.BX & 0xFF) == 0);
      break;
    case 0x1007: {  // read attribute palette register BL into BH
      uint8_t index = static_cast<uint8_t>(registers.BX & 0xFF);
      // Registers 0..15 are the palette; 11h, the overscan colour, is black.
      uint8_t value = index < 16 ? AttributePaletteRegister(index) : 0;
      registers.BX = static_cast<uint16_t>((registers.BX & 0x00FF) | (value << 8));
      break;
    }
    case 0x1017: {  // read CX DAC registers from BX into ES:DX, red/green/blue each
      auto* out = static_cast<uint8_t*>(registers.EsDx);
      if (!out) break;
      for (unsigned i = 0; i < registers.CX; ++i) {
        DacColor c = DacRegister(static_cast<uint8_t>(registers.BX + i));
        out[3 * i] = c.Red;
        out[3 * i + 1] = c.Green;
        out[3 * i + 2] = c.Blue;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
