// The hidden credits screen (being written).
#include "console/credits.h"

#include "console/text_effects.h"

namespace console {

void ShowCredits() {}
void InitEffectsAndCredits() { SweepInWindow = false; }

}  // namespace console
