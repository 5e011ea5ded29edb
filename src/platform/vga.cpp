// The VGA in 640x480 16-colour mode (being written).
#include "platform/graphics_view.h"

namespace platform {

bool GraphicsActive() { return false; }
uint64_t GraphicsChanges() { return 0; }
uint8_t PixelAt(int, int) { return 0; }
Rgb ShownColor(uint8_t) { return {}; }

}  // namespace platform
