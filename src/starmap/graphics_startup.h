// Graphics start-up: map settings, registration of driver and font, the critical error
// screen, and opening and closing the graphics mode.
#pragma once

namespace starmap {

void RegisterGraphics();
[[noreturn]] void CriticalError();
void OpenGraphics();
void CloseGraphics();

}  // namespace starmap
