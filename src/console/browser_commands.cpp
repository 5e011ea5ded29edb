// The browser commands (being written).
#include "console/browser_commands.h"

namespace console {

void HandleBrowserCommand() {}

}  // namespace console
