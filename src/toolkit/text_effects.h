// The two text-screen effects: a sweeping bright band over a centred line and the wipe.
#pragma once

#include <string_view>

namespace console {

extern bool SweepInWindow;
void SweepLine(std::string_view text, bool centred);
void WipeScreen();

}  // namespace console
