// The mark the end-to-end tests wait for: with STERNKAT_IDLE_MARK set, the terminal host
// titles the terminal "sternkat-idle-N" the first time the program finds no key after
// input came, N the keys taken, after all it drew; without the variable, never.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/pty_session.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

using namespace pty_session;

// The child: reads keys until Enter; a "d" writes a line first, as a screen that answers a
// key draws before it waits again.
void ReadKeys(int results) {
  auto host = InstallTerminalHost(results);
  if (!host) return;
  platform::ResetTextScreen();
  platform::WriteLn("Bereit");
  for (;;) {
    const int ascii = platform::ReadKey();
    if (ascii == 'd') platform::WriteLn("Gezeichnet");
    if (ascii == 13) break;
  }
  host->Finish();
  platform::InstallHost(nullptr);
}

void ReadKeysMarked(int results) {
  setenv("STERNKAT_IDLE_MARK", "1", 1);
  ReadKeys(results);
}

void ReadKeysUnmarked(int results) {
  unsetenv("STERNKAT_IDLE_MARK");
  ReadKeys(results);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalHostWaitMark, CountsTheKeysTakenOncePerWaitAfterWhatWasDrawn) {
  PtyChild child = StartOnPty(ReadKeysMarked);
  ASSERT_GT(child.Pid, 0);
  std::string screen;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "sternkat-idle-0\x1b\\", 3000)) << Printable(screen);
  EXPECT_LT(screen.find("Bereit"), screen.find("sternkat-idle-0"));
  // Two keys in one write are both taken before the program finds none: one mark, for 2.
  Type(child.Master, "ab");
  ASSERT_TRUE(ReadUntil(child.Master, screen, "sternkat-idle-2\x1b\\", 3000)) << Printable(screen);
  EXPECT_EQ(Count(screen, "sternkat-idle-1"), 0u);
  // A key whose answer draws: the mark comes after the drawing.
  Type(child.Master, "d");
  ASSERT_TRUE(ReadUntil(child.Master, screen, "sternkat-idle-3\x1b\\", 3000)) << Printable(screen);
  EXPECT_LT(screen.find("Gezeichnet"), screen.find("sternkat-idle-3"));
  // Waiting on without input marks nothing more.
  ReadQuiet(child.Master, screen, 200);
  EXPECT_EQ(Count(screen, "\x1b]2;"), 3u) << Printable(screen);
  Type(child.Master, "\r");
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(child.Master);
  close(child.Results);
}

TEST(TerminalHostWaitMark, WithoutTheVariableTheTitleIsLeftAlone) {
  PtyChild child = StartOnPty(ReadKeysUnmarked);
  ASSERT_GT(child.Pid, 0);
  std::string screen;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  Type(child.Master, "d");
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Gezeichnet", 3000)) << Printable(screen);
  Type(child.Master, "\r");
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ReadQuiet(child.Master, screen, 100);
  EXPECT_EQ(screen.find("\x1b]2;"), std::string::npos) << Printable(screen);
  close(child.Master);
  close(child.Results);
}

}  // namespace
