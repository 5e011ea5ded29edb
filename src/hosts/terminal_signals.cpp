// The terminal's signal handling: every signal that ends the program gives the terminal back
// first, Ctrl-Z gives it back while stopped and SIGCONT takes it again, SIGWINCH wakes the
// host's loop to measure the terminal anew.
#include "hosts/terminal_signals.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "hosts/terminal_output.h"

namespace hosts {

int ttyFd = -1;
int wakePipe[2] = {-1, -1};
termios savedTermios{};
termios rawTermios{};
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t terminalWanted = 0;
volatile sig_atomic_t mouseReporting = 0;

namespace {
constexpr int FatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
constexpr int OtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previousActions[std::size(FatalSignals) + std::size(OtherSignals)];

}  // namespace

void WriteRaw(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(fd, &writable);
      select(fd + 1, nullptr, &writable, nullptr, nullptr);
    } else {
      return;  // the terminal is gone; nothing more to show
    }
  }
}

void WriteRaw(std::string_view bytes) { WriteRaw(ttyFd, bytes.data(), bytes.size()); }

void Wake(char reason) {
  const int saved = errno;
  if (wakePipe[1] >= 0) (void)!write(wakePipe[1], &reason, 1);
  errno = saved;
}

void RestoreTerminal() {
  if (!terminalTaken) return;
  terminalTaken = 0;
  WriteRaw(LeaveScreenSequence);
  tcsetattr(ttyFd, TCSAFLUSH, &savedTermios);
}

void TakeTerminal() {
  if (terminalTaken) return;
  tcsetattr(ttyFd, TCSANOW, &rawTermios);
  WriteRaw(EnterScreenSequence);
  if (mouseReporting) WriteRaw(MouseOnSequence);
  if (mouseReporting == 2) WriteRaw(PixelMouseOnSequence);
  terminalTaken = 1;
}

void SetHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

namespace {
// A signal that ends the program: the terminal first, then the signal's own end.
void OnFatalSignal(int signalNumber) {
  RestoreTerminal();
  SetHandler(signalNumber, SIG_DFL, 0);
  raise(signalNumber);  // delivered with the default action once the handler returns
}

// Ctrl-Z: give the terminal back while stopped; SIGCONT takes it again.
void OnStopSignal(int) {
  const int saved = errno;
  RestoreTerminal();
  SetHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Running again.
  SetHandler(SIGTSTP, OnStopSignal, SA_RESTART);
  if (terminalWanted && !terminalTaken) {
    TakeTerminal();
    Wake(WakeRedraw);
  }
  errno = saved;
}

// Also after a stop from outside: the shell may have changed the modes meanwhile.
void OnContinueSignal(int) {
  const int saved = errno;
  if (terminalWanted) {
    if (terminalTaken) {
      tcsetattr(ttyFd, TCSANOW, &rawTermios);
    } else {
      TakeTerminal();
    }
    Wake(WakeRedraw);
  }
  errno = saved;
}

void OnResizeSignal(int) { Wake(WakeResized); }

}  // namespace

void InstallSignalHandlers() {
  size_t slot = 0;
  const auto install = [&slot](int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction& previous = previousActions[slot++];
    sigaction(signalNumber, &action, &previous);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) sigaction(signalNumber, &previous, nullptr);
  };
  for (int signalNumber : FatalSignals) install(signalNumber, OnFatalSignal, 0);
  install(SIGTSTP, OnStopSignal, SA_RESTART);
  install(SIGCONT, OnContinueSignal, SA_RESTART);
  install(SIGWINCH, OnResizeSignal, SA_RESTART);
}

void RemoveSignalHandlers() {
  size_t slot = 0;
  for (int signalNumber : FatalSignals) sigaction(signalNumber, &previousActions[slot++], nullptr);
  for (int signalNumber : OtherSignals) sigaction(signalNumber, &previousActions[slot++], nullptr);
}

void RestoreAtExit() {
  terminalWanted = 0;
  RestoreTerminal();
}

}  // namespace hosts
