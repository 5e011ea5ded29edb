// The command set of the object browser: every key that is not a navigation key.
#pragma once

namespace console {

// Acts on LastKey/LastKeyExtended; may change CurrentObject and leave a value in LastKey.
void HandleBrowserCommand();

}  // namespace console
