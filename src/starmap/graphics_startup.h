// Graphics start-up: map settings, registration of driver and font, the critical error
// screen, and opening and closing the graphics mode.
#pragma once

namespace starmap {

// The driver and font blocks linked into the program, as RegisterGraphics hands them to
// the graphics library (tests put a damaged block here to reach the failure path).
extern const void* LinkedDriver;
extern const void* LinkedFont;

void RegisterGraphics();
[[noreturn]] void CriticalError();
void OpenGraphics();
void CloseGraphics();

}  // namespace starmap
