// The host that runs the program. Until one is installed, a quiet host without input.
#include "platform/host.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"

namespace platform {

long Host::ReadStandardInput(char* buffer, size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
    // A signal asked to end (SIGTERM while the writer of a pipe is still busy): end now,
    // not when the writer is done.
    ServeEndRequest();
  }
}

namespace {
class QuietHost : public Host {
 public:
  void Present() override {}
  void PollInput() override {}
  // Nothing will ever arrive: end instead of hanging.
  void WaitForInput(int) override { RunError(ioerror::DiskRead, "Tastatur"); }
  void Sleep(unsigned) override {}
  bool HasMouse() const override { return false; }
  void GraphicsModeChanged(bool) override {}
  void Finish() override {}
};

QuietHost quietHost;
Host* activeHost = &quietHost;
}  // namespace

void InstallHost(Host* host) { activeHost = host ? host : &quietHost; }
Host& ActiveHost() { return *activeHost; }

}  // namespace platform
