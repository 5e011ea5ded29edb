// Running the terminal host in a child process on a pseudo-terminal, for tests that need a
// real terminal: the child's controlling terminal is the slave side, the test plays the
// person at the master side. StartUnderShell adds what a job-control shell does, so Ctrl-Z
// really stops the program and the "shell" brings it back as `fg` does.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/hosts.h"
#include "platform/host.h"

namespace pty_session {

struct PtyChild {
  pid_t Pid = -1;
  int Master = -1;
  int Results = -1;  // what the child reports back
};

// Bytes with escapes and control characters spelt out, for failure messages.
inline std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC ";
    } else if (c < 32 || c >= 127) {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15] + " ";
    } else {
      out += static_cast<char>(c);
      out += ' ';
    }
  }
  return out;
}

namespace detail {

// The child's side: a new session with the slave as its controlling terminal, 80x25.
// Returns the slave's descriptor.
inline int BecomeTerminalSession(const std::string& slaveName, bool stdinIsTerminal) {
  setsid();
  const int slave = open(slaveName.c_str(), O_RDWR);
  ioctl(slave, TIOCSCTTY, 0);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ioctl(slave, TIOCSWINSZ, &size);
  // Keys must come from the terminal, not from standard input, unless the test is about
  // standard input being the terminal.
  const int in = stdinIsTerminal ? slave : open("/dev/null", O_RDWR);
  dup2(in, 0);
  return slave;
}

template <class F>
PtyChild Start(F child, bool stdinIsTerminal) {
  PtyChild started;
  started.Master = posix_openpt(O_RDWR | O_NOCTTY);
  if (started.Master < 0 || grantpt(started.Master) != 0 || unlockpt(started.Master) != 0) {
    return started;
  }
  const std::string slaveName = ptsname(started.Master);
  int results[2];
  if (pipe(results) != 0) return started;
  started.Pid = fork();
  if (started.Pid == 0) {
    close(results[0]);
    close(started.Master);
    const int slave = BecomeTerminalSession(slaveName, stdinIsTerminal);
    child(slave, results[1]);
    _exit(0);
  }
  close(results[1]);
  started.Results = results[0];
  return started;
}

}  // namespace detail

// Starts Body(resultsFd) in a child with the pseudo-terminal as its terminal; Body writes its
// findings to the descriptor it is given. Standard input is /dev/null unless
// StdinIsTerminal.
template <class F>
PtyChild StartOnPty(F body, bool stdinIsTerminal = false) {
  return detail::Start([body](int, int results) { body(results); }, stdinIsTerminal);
}

// Starts Body(resultsFd) as the foreground job of a small job-control shell on the
// pseudo-terminal. Each time the job stops, the shell takes the terminal, reports
// "[stopped]" on the results, gives the terminal back to the job and continues it, then
// reports "[continued]". The shell ends with the job's exit code.
template <class F>
PtyChild StartUnderShell(F body) {
  return detail::Start(
      [body](int slave, int results) {
        signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal around
        const pid_t job = fork();
        if (job == 0) {
          setpgid(0, 0);
          signal(SIGTTOU, SIG_DFL);
          body(results);
          _exit(0);
        }
        setpgid(job, job);
        tcsetpgrp(slave, job);
        for (;;) {
          int status = 0;
          if (waitpid(job, &status, WUNTRACED) != job) _exit(98);
          if (WIFSTOPPED(status)) {
            tcsetpgrp(slave, getpgrp());
            (void)!write(results, "[stopped]", 9);
            tcsetpgrp(slave, job);  // fg
            kill(-job, SIGCONT);
            (void)!write(results, "[continued]", 11);
            continue;
          }
          _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 97);
        }
      },
      false);
}

// In the child: creates the terminal host and installs it; without one, reports "no host"
// on Results and gives null.
inline std::unique_ptr<platform::Host> InstallTerminalHost(int results) {
  std::string error;
  auto host = hosts::CreateTerminalHost(error);
  if (!host) {
    (void)!write(results, "no host", 7);
    return nullptr;
  }
  platform::InstallHost(host.get());
  return host;
}

// Reads from Fd until Wanted appears in Seen or the time is up.
inline bool ReadUntil(int fd, std::string& seen, const std::string& wanted, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval tv{0, static_cast<suseconds_t>(std::min<long>(left, 100) * 1000)};
    if (select(fd + 1, &readable, nullptr, nullptr, &tv) > 0) {
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return seen.find(wanted) != std::string::npos;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }
  return true;
}

// Reads from Fd into Seen until nothing more comes for QuietMs.
inline void ReadQuiet(int fd, std::string& seen, int quietMs) {
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval tv{quietMs / 1000, static_cast<suseconds_t>((quietMs % 1000) * 1000)};
    if (select(fd + 1, &readable, nullptr, nullptr, &tv) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    seen.append(buffer, static_cast<size_t>(n));
  }
}

// Everything Fd gives until its end (the child's results once the child has ended).
inline std::string ReadAll(int fd) {
  std::string all;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
  return all;
}

inline void Type(int master, const std::string& bytes) {
  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The child's wait status; a child that does not end within 5 s is killed (-1).
inline int WaitForChild(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace pty_session
