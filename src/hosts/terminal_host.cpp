// The terminal host on /dev/tty (being written).
#include "hosts/hosts.h"

namespace hosts {

std::unique_ptr<platform::Host> CreateTerminalHost(std::string& error) {
  error = "Das Terminal wird noch nicht unterstuetzt.";
  return nullptr;
}

}  // namespace hosts
