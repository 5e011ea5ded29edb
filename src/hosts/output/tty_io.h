// The one way bytes go to the terminal: every byte written, waiting in select while the
// terminal is full rather than spinning. Only async-signal-safe calls, so the signal
// handlers may use it too.
#pragma once

#include <cstddef>

namespace hosts {

void WriteAll(int fd, const char* data, size_t size);

}  // namespace hosts
