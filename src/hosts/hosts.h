// The hosts that present the virtual PC: the terminal (the default) and the headless host
// of tests and scripted runs.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace hosts {

// The terminal host on /dev/tty. Returns nullptr and sets Error when there is no terminal.
std::unique_ptr<platform::Host> CreateTerminalHost(std::string& error);

}  // namespace hosts
