// The signal mask that worker threads are started with.
#include "platform/worker_signals.h"

#include <pthread.h>

#include <csignal>

namespace platform {

void StartWithoutSignals(const std::function<void()>& start) {
  sigset_t blocked, previous;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  struct Restore {
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    const sigset_t& mask;
  } restore{previous};
  start();
}

}  // namespace platform
