// The terminal host showing the map on a pseudo-terminal: the text cursor across Ctrl-Z and
// fg, a new cell size followed, and a mouse click that comes in one read.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/hosts.h"
#include "hosts/pty_session.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "support/mouse_calls.h"

namespace {

// The child: the terminal host shows a blue graphics screen and reports each key as
// "k<ascii>;" until Enter.
void ShowMapUntilEnter(int results) {
  setenv("LANG", "C.UTF-8", 1);
  setenv("STERNKAT_COLORS", "16", 1);
  setenv("STERNKAT_GRAPHICS", "blocks", 1);  // the planes' pixels, not a drawing
  for (const char* name : {"LC_ALL", "LC_CTYPE", "TMUX", "STERNKAT_NO_MOUSE"}) unsetenv(name);
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::SetGraphicsMode(true);
  platform::FillScreen(1);
  (void)!write(results, "[map]", 5);
  for (;;) {
    const int ascii = platform::ReadKey();
    const std::string entry = "k" + std::to_string(ascii) + ";";
    (void)!write(results, entry.data(), entry.size());
    if (ascii == 13) break;
  }
  platform::SetGraphicsMode(false);
  host->Finish();
  platform::InstallHost(nullptr);
}

// Whether the terminal shows its cursor after Bytes: the last ?25h or ?25l decides; without
// one it stays as it was (Shown).
bool CursorShownAfter(const std::string& bytes, bool shown) {
  const size_t at = bytes.rfind("\x1b[?25");
  if (at == std::string::npos || at + 5 >= bytes.size()) return shown;
  return bytes[at + 5] == 'h';
}

TEST(TerminalGraphicsOnPty, TheTextCursorStaysHiddenOnTheMapAfterCtrlZAndFg) {
  using namespace pty_session;
  PtyChild child = StartUnderShell(ShowMapUntilEnter);
  ASSERT_GT(child.Pid, 0);
  std::string screen, results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[c", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[?62c");  // no pictures; half blocks as asked
  ASSERT_TRUE(ReadUntil(child.Results, results, "[map]", 3000)) << results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[0;34;44m", 3000)) << Printable(screen);
  ReadQuiet(child.Master, screen, 100);
  EXPECT_FALSE(CursorShownAfter(screen, true));

  Type(child.Master, "\x1a");  // Ctrl-Z; the shell continues the job at once
  ASSERT_TRUE(ReadUntil(child.Results, results, "[stopped][continued]", 3000)) << results;
  Type(child.Master, "x");
  ASSERT_TRUE(ReadUntil(child.Results, results, "k120;", 3000)) << results;
  ReadQuiet(child.Master, screen, 100);
  // The terminal was given back while stopped and taken again, the picture drawn anew.
  const size_t left = screen.rfind("\x1b[?1049l");
  const size_t back = screen.rfind("\x1b[?1049h");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  ASSERT_LT(left, back);
  const std::string resumed = screen.substr(back);
  EXPECT_NE(resumed.find("\x1b[0;34;44m"), std::string::npos);
  EXPECT_FALSE(CursorShownAfter(resumed, true)) << Printable(resumed.substr(0, 200));
  // Cleared on black before the picture, as when the map opened: a light terminal's
  // background shows nowhere in the margins.
  const size_t lastErase = resumed.rfind("\x1b[2J");
  ASSERT_NE(lastErase, std::string::npos);
  ASSERT_GE(lastErase, 7u);
  EXPECT_EQ(resumed.substr(lastErase - 7, 7), "\x1b[0;40m") << Printable(resumed.substr(0, 200));

  Type(child.Master, "\r");
  std::string end;
  ASSERT_TRUE(ReadUntil(child.Master, end, "\x1b[?1049l", 3000));
  EXPECT_TRUE(CursorShownAfter(end, false));  // shown again at the end
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(child.Master);
  close(child.Results);
}

// The child: the terminal host shows a blue graphics screen in sixels until Enter.
void ShowSixelMapUntilEnter(int results) {
  setenv("LANG", "C.UTF-8", 1);
  setenv("STERNKAT_GRAPHICS", "sixel", 1);
  for (const char* name : {"LC_ALL", "LC_CTYPE", "TMUX", "STERNKAT_NO_MOUSE"}) unsetenv(name);
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::SetGraphicsMode(true);
  platform::FillScreen(1);
  (void)!write(results, "[map]", 5);
  while (platform::ReadKey() != 13) {
  }
  platform::SetGraphicsMode(false);
  host->Finish();
  platform::InstallHost(nullptr);
}

// The font made smaller in the terminal: the same 80x25 cells, of 8x16 pixels instead of
// 10x20. The window size tells it, and the picture is drawn anew at the size it now fits.
TEST(TerminalGraphicsOnPty, ANewCellSizeInTheWindowSizeRedrawsThePictureToFit) {
  using namespace pty_session;
  PtyChild child = StartOnPty(ShowSixelMapUntilEnter);
  ASSERT_GT(child.Pid, 0);
  auto resize = [&](int width, int height) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    size.ws_xpixel = static_cast<unsigned short>(width);
    size.ws_ypixel = static_cast<unsigned short>(height);
    ioctl(child.Master, TIOCSWINSZ, &size);
  };
  std::string screen, results;
  resize(800, 500);
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[c", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[?62;4c");
  ASSERT_TRUE(ReadUntil(child.Results, results, "[map]", 3000)) << results;
  // 24 usable rows of 20 pixels: the whole 640x480.
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\"1;1;640;480", 3000)) << Printable(screen);
  resize(640, 400);  // the kernel tells the program with SIGWINCH
  // 24 rows of 16 pixels: 512x384.
  EXPECT_TRUE(ReadUntil(child.Master, screen, "\"1;1;512;384", 3000)) << Printable(screen);
  Type(child.Master, "\r");
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(child.Master);
  close(child.Results);
}

// The child: the map's mouse on a graphics screen; after the key "g" the driver's status
// is read twice and reported as "b<buttons>;".
void ReadMouseStatusAfterAKey(int results) {
  setenv("STERNKAT_COLORS", "16", 1);
  for (const char* name : {"TMUX", "STERNKAT_NO_MOUSE", "STERNKAT_GRAPHICS"}) unsetenv(name);
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::SetGraphicsMode(true);
  testing_support::MouseCall(0);  // reset
  (void)!write(results, "[map]", 5);
  while (platform::ReadKey() != 'g') {
  }
  for (int i = 0; i < 2; ++i) {
    const std::string entry = "b" + std::to_string(testing_support::MouseCall(3).BX) + ";";
    (void)!write(results, entry.data(), entry.size());
  }
  platform::SetGraphicsMode(false);
  host->Finish();
  platform::InstallHost(nullptr);
}

// A tap: the press and the release in one write, read at once; the next poll of the
// driver still sees the button once.
TEST(TerminalGraphicsOnPty, APressAndReleaseInOneReadIsOneClick) {
  using namespace pty_session;
  PtyChild child = StartOnPty(ReadMouseStatusAfterAKey);
  ASSERT_GT(child.Pid, 0);
  std::string screen, results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[c", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[?62c");
  ASSERT_TRUE(ReadUntil(child.Results, results, "[map]", 3000)) << results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[?1006h", 3000)) << Printable(screen);
  Type(child.Master, "\x1b[<0;30;10M\x1b[<0;30;10mg");
  ASSERT_TRUE(ReadUntil(child.Results, results, "b0;", 3000)) << results;
  EXPECT_EQ(results, "[map]b1;b0;");
  WaitForChild(child.Pid);
  close(child.Master);
  close(child.Results);
}

}  // namespace
