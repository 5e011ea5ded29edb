// The terminal's signal handling: every signal that ends the program gives the terminal back
// first; SIGHUP and SIGTERM instead ask for the end that saves, served at the next wait;
// Ctrl-Z gives the terminal back while stopped and SIGCONT takes it again; SIGWINCH wakes
// the host's loop to measure the terminal anew.
#include "hosts/terminal/terminal_signals.h"

#include <unistd.h>

#include <cerrno>

#include "hosts/output/terminal_output.h"
#include "hosts/output/tty_io.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"

namespace hosts {

int ttyFd = -1;
int wakePipe[2] = {-1, -1};
termios savedTermios{};
termios rawTermios{};
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t terminalWanted = 0;
volatile sig_atomic_t mouseReporting = 0;
char keypadOn[64] = "";
char keypadOff[64] = "";

namespace {
// The signals whose default action does not end the process; every other one that can be
// caught, the real-time signals among them, gives the terminal back before it ends it.
constexpr int HarmlessSignals[] = {SIGCHLD, SIGCONT, SIGSTOP,  SIGTSTP, SIGTTIN,
                                   SIGTTOU, SIGURG,  SIGWINCH, SIGKILL};
struct sigaction previousActions[NSIG];
bool handled[NSIG] = {};

bool EndsTheProcess(int signalNumber) {
  for (int harmless : HarmlessSignals)
    if (signalNumber == harmless) return false;
  return true;
}
}  // namespace

void WriteRaw(int fd, const char* data, size_t size) { WriteAll(fd, data, size); }

void WriteRaw(std::string_view bytes) { WriteRaw(ttyFd, bytes.data(), bytes.size()); }

void Wake(char reason) {
  const int saved = errno;
  if (wakePipe[1] >= 0) (void)!write(wakePipe[1], &reason, 1);
  errno = saved;
}

void RestoreTerminal() {
  if (!terminalTaken) return;
  terminalTaken = 0;
  WriteRaw(keypadOff);
  WriteRaw(LeaveScreenSequence);
  tcsetattr(ttyFd, TCSAFLUSH, &savedTermios);
}

void TakeTerminal() {
  if (terminalTaken) return;
  tcsetattr(ttyFd, TCSANOW, &rawTermios);
  WriteRaw(EnterScreenSequence);
  WriteRaw(keypadOn);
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
// A signal that ends the program: a half-written temporary removed, the terminal given
// back, then the signal's own end.
void OnFatalSignal(int signalNumber) {
  platform::RemoveTemporaryNow();
  RestoreTerminal();
  SetHandler(signalNumber, SIG_DFL, 0);
  raise(signalNumber);  // delivered with the default action once the handler returns
}

// SIGHUP (the terminal or the connection went away) and SIGTERM (the system shuts down)
// ask the program to save and end at its next wait for input, with 128 + the signal's
// number. Once asked, further ones change nothing: a hang-up comes twice (the shell passes
// its own on, the kernel sends one to the program), and the second must not cut short the
// save the first began. Ctrl-C still ends at once.
void OnEndSignal(int signalNumber) {
  const int saved = errno;
  if (!platform::EndRequested()) {
    platform::RequestEnd(platform::exitcode::EndedBySignal(signalNumber));
    Wake(WakeEnd);
  }
  errno = saved;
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
  const auto install = [](int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction& previous = previousActions[signalNumber];
    if (sigaction(signalNumber, &action, &previous) != 0) return;  // reserved by the system
    handled[signalNumber] = true;
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) sigaction(signalNumber, &previous, nullptr);
  };
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (!EndsTheProcess(signalNumber)) continue;
    const bool asksToEnd = signalNumber == SIGHUP || signalNumber == SIGTERM;
    install(signalNumber, asksToEnd ? OnEndSignal : OnFatalSignal, 0);
  }
  install(SIGTSTP, OnStopSignal, SA_RESTART);
  install(SIGCONT, OnContinueSignal, SA_RESTART);
  install(SIGWINCH, OnResizeSignal, SA_RESTART);
}

void RemoveSignalHandlers() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (handled[signalNumber]) sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    handled[signalNumber] = false;
  }
}

void RestoreAtExit() {
  terminalWanted = 0;
  RestoreTerminal();
}

}  // namespace hosts
