// Signals on a real terminal: every signal that ends the program gives the terminal back;
// SIGHUP and SIGTERM save (through the end handler) at the next wait and end with 128 + the
// signal's number, and more of them meanwhile do not cut the save short; a terminal that
// goes away counts as SIGHUP; SIGPIPE and SIGXFSZ are
// ignored, so writes fail instead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hosts/pty_session.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/keyboard.h"

namespace {

using pty_session::Printable;
using pty_session::PtyChild;
using pty_session::ReadAll;
using pty_session::ReadUntil;
using pty_session::StartOnPty;
using pty_session::WaitForChild;

int resultsFd = -1;

// The child: waits for keys until Enter as the program does, with an end handler that
// reports "saved", and ends with the code its end was given.
void WaitForKeys(int results) {
  resultsFd = results;
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  platform::TurnWriteSignalsIntoErrors();
  platform::SetEndHandler([] { (void)!write(resultsFd, "saved", 5); });
  platform::ResetTextScreen();
  platform::WriteLn("Bereit");
  int code = 0;
  try {
    while (platform::ReadKey() != 13) {
    }
  } catch (const platform::ProgramExit& exit) {
    code = exit.Code;
  }
  host->Finish();
  platform::InstallHost(nullptr);
  _exit(code);
}

void ExpectLineModeAgain(int master, const std::string& screen) {
  termios modes{};
  ASSERT_EQ(tcgetattr(master, &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_NE(screen.find("\x1b[?1049l"), std::string::npos) << Printable(screen);  // main screen
  EXPECT_NE(screen.find("\x1b[?25h"), std::string::npos);  // cursor shown again
  EXPECT_NE(screen.find("\x1b[?2004l"), std::string::npos);  // no paste markers in the shell
}

// The signals whose default action ends a process; the two that glibc keeps for itself
// (between SIGSYS and SIGRTMIN) cannot be caught by anyone and are left out.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                              SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
  for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) signals.push_back(rt);
  return signals;
}

TEST(TerminalSignals, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
  for (int signalNumber : EndingSignals()) {
    SCOPED_TRACE(std::string("signal ") + std::to_string(signalNumber) + " " +
                 strsignal(signalNumber));
    PtyChild child = StartOnPty(WaitForKeys);
    ASSERT_GT(child.Pid, 0);
    std::string screen;
    ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
    kill(child.Pid, signalNumber);
    const bool ignored = signalNumber == SIGPIPE || signalNumber == SIGXFSZ;
    if (ignored) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pty_session::Type(child.Master, "\r");  // still running: Enter ends it
    }
    pty_session::ReadQuiet(child.Master, screen, 100);
    const int status = WaitForChild(child.Pid);
    const std::string results = ReadAll(child.Results);
    if (signalNumber == SIGHUP || signalNumber == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signalNumber) << status;
      EXPECT_EQ(results, "saved");
    } else if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(results, "");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
      EXPECT_EQ(results, "");  // Ctrl-C and the rest end at once, without saving
    }
    ExpectLineModeAgain(child.Master, screen);
    close(child.Master);
    close(child.Results);
  }
}

TEST(TerminalSignals, ATerminalThatGoesAwaySavesAndEndsAsSigHupDoes) {
  PtyChild child = StartOnPty(WaitForKeys);
  ASSERT_GT(child.Pid, 0);
  std::string screen;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  close(child.Master);  // the window is closed: the kernel hangs the terminal up
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 129) << status;
  EXPECT_EQ(ReadAll(child.Results), "saved");
  close(child.Results);
}

// The catalogue that SlowSave's endless save is writing.
std::string savedFile;

// A child whose save takes a while: it reports "saving", then "saved" about 300 ms later
// (or never, with Forever, half-way through writing SavedFile), and ends as WaitForKeys
// does.
void SlowSave(int results, bool forever) {
  resultsFd = results;
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  static bool endless = false;
  endless = forever;
  platform::SetEndHandler([] {
    if (endless) {
      // Half-way through the save of a catalogue.
      static platform::DosFile file;
      platform::RewriteBinary(file, savedFile);
      platform::BlockWrite(file, "neu", 3);
      (void)!write(resultsFd, "saving", 6);
      for (;;) pause();
    }
    (void)!write(resultsFd, "saving", 6);
    // The signals cut the sleep short; it goes on for the time left.
    timespec left{0, 300'000'000};
    while (nanosleep(&left, &left) != 0) {
    }
    (void)!write(resultsFd, "saved", 5);
  });
  platform::ResetTextScreen();
  platform::WriteLn("Bereit");
  int code = 0;
  try {
    platform::ReadKey();
  } catch (const platform::ProgramExit& exit) {
    code = exit.Code;
  }
  host->Finish();
  platform::InstallHost(nullptr);
  _exit(code);
}

TEST(TerminalSignals, HangUpsAndTermsDuringTheSaveAreIgnoredUntilItIsDone) {
  // A closed window brings two SIGHUPs, the shell's and the kernel's; neither they nor a
  // SIGTERM may cut short the save the first one began.
  PtyChild child = StartOnPty([](int results) { SlowSave(results, false); });
  ASSERT_GT(child.Pid, 0);
  std::string screen;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  kill(child.Pid, SIGHUP);
  char seen[6];
  ASSERT_EQ(read(child.Results, seen, sizeof seen), 6);
  for (int again : {SIGHUP, SIGTERM, SIGHUP}) kill(child.Pid, again);
  ReadUntil(child.Master, screen, "\x1b[?1049l", 3000);
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 129) << status;
  EXPECT_EQ(ReadAll(child.Results), "saved");
  ExpectLineModeAgain(child.Master, screen);
  close(child.Master);
  close(child.Results);
}

TEST(TerminalSignals, CtrlCDuringTheSaveEndsAtOnceWithTheOldFileWholeAndNoTemporary) {
  // This child's save never ends: only Ctrl-C can end it.
  char folder[] = "/tmp/sternkat-signals.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  savedFile = std::string(folder) + "/Sternkat.dat";
  {
    std::ofstream old(savedFile, std::ios::binary);
    old << "alt";
  }
  PtyChild child = StartOnPty([](int results) { SlowSave(results, true); });
  ASSERT_GT(child.Pid, 0);
  std::string screen;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  kill(child.Pid, SIGTERM);
  char seen[6];
  ASSERT_EQ(read(child.Results, seen, sizeof seen), 6);
  kill(child.Pid, SIGINT);
  pty_session::ReadQuiet(child.Master, screen, 100);
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  ExpectLineModeAgain(child.Master, screen);
  close(child.Master);
  close(child.Results);
  std::ifstream old(savedFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "alt");
  EXPECT_NE(access((savedFile + ".neu").c_str(), F_OK), 0) << "the temporary was left";
  unlink(savedFile.c_str());
  unlink((savedFile + ".neu").c_str());
  rmdir(folder);
}

}  // namespace
