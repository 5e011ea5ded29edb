// The host that runs the program. Until one is installed, a quiet host without input.
#include "platform/host.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"

namespace platform {

bool Host::ReadStandardInput(std::string& text) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<size_t>(got));
    } else if (got == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    } else {
      // A signal asked to end (SIGTERM while the writer of a pipe is still busy): end now,
      // not when the writer is done. The import has not begun, so the list is whole.
      ServeEndRequest();
    }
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
