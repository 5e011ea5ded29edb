// Software interrupts: the register record and the call. Interrupt 10h is the video BIOS
// (functions 1003h, 1007h, 1017h), interrupt 33h the mouse driver.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;
  // Where a function takes or fills memory at ES:DX, the memory itself.
  void* EsDx = nullptr;
};

void Intr(uint8_t number, Registers& registers);

// The two services behind Intr, each in its own file.
void VideoBiosService(Registers& registers);   // interrupt 10h
void MouseDriverService(Registers& registers);  // interrupt 33h

}  // namespace platform
