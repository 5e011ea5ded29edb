// Threads that only compute (the star map's drawing workers) leave the program's signals
// to the threads that were there before them, so that a signal sent to the process is
// handled where it was before those threads existed.
#pragma once

#include <functional>

namespace platform {

// Runs Start with every signal that comes from outside blocked in the calling thread (not
// the ones a fault of a thread raises: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP), then
// unblocks them again; threads that Start starts keep them blocked for good.
void StartWithoutSignals(const std::function<void()>& start);

}  // namespace platform
