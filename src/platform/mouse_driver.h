// The mouse driver of the virtual PC, reached through interrupt 33h (functions 0, 1, 2, 3,
// 4, 7, 8, 9 and 0Bh). It keeps the cursor's visibility counter, shape, position and range,
// the buttons and the motion counters; the host feeds it through the functions of
// graphics_view.h. Without a mouse at the host the interrupt changes no register.
#pragma once

namespace platform {

// The driver's state as after loading: no reset yet, cursor hidden (tests).
void ResetMouseDriver();

}  // namespace platform
