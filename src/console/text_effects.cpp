// The text effects (being written).
#include "console/text_effects.h"

namespace console {

bool SweepInWindow = false;
void SweepLine(std::string_view, bool) {}
void WipeScreen() {}

}  // namespace console
