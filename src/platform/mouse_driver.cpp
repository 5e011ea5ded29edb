// The mouse driver behind interrupt 33h (being written): for now no driver is installed.
#include "platform/graphics_view.h"
#include "platform/interrupts.h"

namespace platform {

void MouseDriverService(Registers& registers) {
  if (registers.AX == 0) registers.AX = 0;
}
MouseCursorView MouseCursorForHost() { return {}; }
void MouseHostInput(int, int, int) {}
void MouseHostMotion(int, int) {}

}  // namespace platform
