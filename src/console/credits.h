// The hidden credits screen and the effects-and-credits module's start-up.
#pragma once

namespace console {

void ShowCredits();
// Clears SweepInWindow and, for the first argument "gribbelzon", shows the credits.
void InitEffectsAndCredits();

}  // namespace console
