// The terminal host's text output: colours, glyphs, changed-cells drawing, the notice for
// a small terminal and the text left behind after the end; and the terminal handed over
// for a report typed on standard input.
#include "hosts/output/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/hosts.h"
#include "hosts/pty_session.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

using hosts::ColorDepth;
using platform::ScreenColumns;
using platform::ScreenRows;
using platform::TextCell;

std::string Printable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return out;
}

TEST(TerminalOutput, AttributesBecomeSgrInBiosColourOrder) {
  struct Case {
    uint8_t Attr;
    bool Bright;
    ColorDepth Depth;
    std::string Expected;
  };
  const Case cases[] = {
      {0x07, false, ColorDepth::Sixteen, "\x1b[0;37;40m"},
      {0x01, false, ColorDepth::Sixteen, "\x1b[0;34;40m"},    // blue
      {0x04, false, ColorDepth::Sixteen, "\x1b[0;31;40m"},    // red
      {0x03, false, ColorDepth::Sixteen, "\x1b[0;36;40m"},    // cyan
      {0x06, false, ColorDepth::Sixteen, "\x1b[0;33;40m"},    // brown
      {0x1E, false, ColorDepth::Sixteen, "\x1b[0;93;44m"},    // yellow on blue
      {0xCF, true, ColorDepth::Sixteen, "\x1b[0;97;101m"},    // white on light red
      {0xCF, false, ColorDepth::Sixteen, "\x1b[0;97;41m"},    // blink is never sent
      {0xCA, true, ColorDepth::Sixteen, "\x1b[0;92;101m"},    // light green on light red
      {0xCF, true, ColorDepth::Eight, "\x1b[0;1;37;41m"},     // bold for bright
      {0x4E, true, ColorDepth::Eight, "\x1b[0;1;33;41m"},
      {0x07, true, ColorDepth::Eight, "\x1b[0;37;40m"},
      {0x06, false, ColorDepth::TrueColor, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {0x9C, true, ColorDepth::TrueColor, "\x1b[0;38;2;255;85;85;48;2;85;85;255m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << int(c.Attr) << " bright " << c.Bright
                                    << " depth " << int(c.Depth));
    EXPECT_EQ(Printable(hosts::AttributeSgr(c.Attr, c.Bright, c.Depth)), Printable(c.Expected));
  }
}

TEST(TerminalOutput, ColourDepthFromTheEnvironmentAndWhenToAskTheTerminal) {
  struct Case {
    const char* Term;
    const char* ColorTerm;
    int Colors;
    const char* Override;
    ColorDepth Expected;
    bool Ask;  // Expected is the depth when the terminal does not answer
  };
  const Case cases[] = {
      {"xterm-256color", "truecolor", 256, nullptr, ColorDepth::TrueColor, false},
      {"xterm", "24bit", 8, nullptr, ColorDepth::TrueColor, false},
      {"tmux-256color", nullptr, 256, nullptr, ColorDepth::Sixteen, false},
      {"xterm", nullptr, 8, nullptr, ColorDepth::Eight, true},  // xterm's default TERM
      {"rxvt", nullptr, 8, nullptr, ColorDepth::Eight, true},
      {"screen", nullptr, 8, nullptr, ColorDepth::Eight, false},
      {"screen.xterm-new", nullptr, 8, nullptr, ColorDepth::Eight, false},
      {"linux", nullptr, -1, nullptr, ColorDepth::Eight, false},
      {"linux", nullptr, 8, nullptr, ColorDepth::Eight, false},
      {"unknown", nullptr, -1, nullptr, ColorDepth::Sixteen, false},
      {"linux", nullptr, 8, "16", ColorDepth::Sixteen, false},
      {"xterm", nullptr, 8, "8", ColorDepth::Eight, false},
      {"xterm-256color", "truecolor", 256, "8", ColorDepth::Eight, false},
      {"screen", nullptr, 8, "truecolor", ColorDepth::TrueColor, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Term << " " << c.Colors << " " << (c.Override ? c.Override : "-"));
    const hosts::ColorQuestion question =
        hosts::ColorDepthQuestion(c.Term, c.ColorTerm, c.Colors, c.Override);
    EXPECT_EQ(question.Known, c.Expected);
    EXPECT_EQ(question.Ask, c.Ask);
  }
}

TEST(TerminalOutput, Utf8FromTheFirstLocaleVariableSet) {
  EXPECT_TRUE(hosts::LocaleIsUtf8(nullptr, nullptr, "de_DE.UTF-8"));
  EXPECT_TRUE(hosts::LocaleIsUtf8("", "C.utf8", "C"));
  EXPECT_FALSE(hosts::LocaleIsUtf8("C", nullptr, "de_DE.UTF-8"));
  EXPECT_FALSE(hosts::LocaleIsUtf8(nullptr, nullptr, "de_DE.ISO-8859-1"));
  EXPECT_FALSE(hosts::LocaleIsUtf8(nullptr, nullptr, nullptr));
}

TEST(TerminalOutput, GlyphsAsUnicodeOrAsciiLookAlikes) {
  struct Case {
    uint8_t Byte;
    std::string Utf8;
    std::string Ascii;
  };
  const Case cases[] = {
      {'A', "A", "A"},           {0x84, "\xC3\xA4", "a"},   {0x99, "\xC3\x96", "O"},
      {0xE1, "\xC3\x9F", "s"},   {0xC9, "\xE2\x95\x94", "+"}, {0xCD, "\xE2\x95\x90", "="},
      {0xB3, "\xE2\x94\x82", "|"}, {0xC4, "\xE2\x94\x80", "-"}, {0xDB, "\xE2\x96\x88", "#"},
      {0x01, "\xE2\x98\xBA", "@"}, {0x10, "\xE2\x96\xBA", ">"}, {0x00, " ", " "},
      {0xFF, " ", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Byte));
    EXPECT_EQ(std::string(hosts::GlyphFor(c.Byte, true)), c.Utf8);
    EXPECT_EQ(std::string(hosts::GlyphFor(c.Byte, false)), c.Ascii);
  }
  for (int b = 0; b < 256; ++b) {  // the ASCII form is always one printable character
    const char c = hosts::AsciiLookAlike(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 32 && c < 127) << b;
  }
}

// A cell buffer of the test's own, blank in light grey on black.
struct Screen {
  std::vector<TextCell> Cells = std::vector<TextCell>(ScreenColumns * ScreenRows);
  TextCell& At(int column, int row) { return Cells[(row - 1) * ScreenColumns + column - 1]; }
  void Put(int column, int row, const std::string& text, uint8_t attr) {
    for (char c : text) At(column++, row) = TextCell{static_cast<uint8_t>(c), attr};
  }
};

struct Renderer {
  hosts::ShownScreen Shown;
  hosts::OutputStyle Style;
  std::string Render(const Screen& screen, int cursorColumn = 1, int cursorRow = 1,
                     bool bright = true) {
    std::string out;
    hosts::RenderTextScreen(Shown, screen.Cells.data(), bright, cursorColumn, cursorRow, Style,
                            out);
    return out;
  }
};

TEST(TerminalOutput, FirstFrameDrawsEverythingThenNothingWhenUnchanged) {
  Screen screen;
  screen.Put(1, 1, "Bye bye!", 0x4A);
  Renderer r;
  const std::string first = r.Render(screen);
  EXPECT_EQ(first.rfind("\x1b[?25l", 0), 0u);
  EXPECT_NE(first.find("\x1b[1;1H\x1b[0;92;41mBye bye!\x1b[0;37;40m "), std::string::npos)
      << Printable(first);
  // Each row starts with a cursor move (the last column leaves the cursor undefined).
  for (int row = 2; row <= ScreenRows; ++row) {
    EXPECT_NE(first.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
  }
  EXPECT_EQ(r.Render(screen), "");
}

TEST(TerminalOutput, OnlyChangedCellsAreSent) {
  Screen screen;
  Renderer r;
  r.Render(screen);
  screen.Put(10, 5, "XY", 0x1E);
  screen.Put(80, 6, "Z", 0x1E);
  screen.Put(1, 7, "W", 0x1E);
  EXPECT_EQ(Printable(r.Render(screen, 3, 4)),
            Printable("\x1b[?25l\x1b[5;10H\x1b[0;93;44mXY\x1b[6;80HZ\x1b[7;1HW\x1b[4;3H\x1b[?25h"));
  // The cursor alone moves with a single positioning.
  EXPECT_EQ(Printable(r.Render(screen, 20, 25)), Printable("\x1b[25;20H"));
}

TEST(TerminalOutput, BlinkBitCountsOnlyWithBrightBackgrounds) {
  Screen screen;
  screen.Put(1, 1, "A", 0xC7);
  screen.Put(2, 1, "B", 0x47);
  Renderer r;
  r.Render(screen, 1, 1, false);
  // Without bright backgrounds 0xC7 looks like 0x47: switching the bit changes nothing.
  screen.At(1, 1).Attr = 0x47;
  EXPECT_EQ(r.Render(screen, 1, 1, false), "");
  screen.At(1, 1).Attr = 0xC7;
  // Switching to bright backgrounds redraws exactly the cell with bit 7.
  EXPECT_EQ(Printable(r.Render(screen, 1, 1, true)),
            Printable("\x1b[?25l\x1b[0;37;101mA\x1b[1;1H\x1b[?25h"));
}

TEST(TerminalOutput, AsciiFallbackOutsideUtf8) {
  Screen screen;
  screen.Put(1, 1, "\xC9\xCD\xBB \x84", 0x07);
  Renderer r;
  r.Style.Utf8 = false;
  const std::string out = r.Render(screen);
  EXPECT_NE(out.find("+=+ a"), std::string::npos) << Printable(out);
  for (unsigned char c : out) EXPECT_LT(c, 128);
}

TEST(TerminalOutput, InvalidShownScreenIsRedrawnCompletely) {
  Screen screen;
  Renderer r;
  r.Render(screen);
  r.Shown = hosts::ShownScreen{};
  const std::string again = r.Render(screen);
  size_t blanks = 0;
  for (char c : again) blanks += c == ' ';
  EXPECT_EQ(blanks, static_cast<size_t>(ScreenColumns * ScreenRows));
}

TEST(TerminalOutput, TooSmallNoticeNamesTheSizeAndFitsTheWidth) {
  const std::string notice = hosts::TooSmallNotice(30, 10);
  std::string text;
  size_t lines = 0;
  // The notice is cursor moves followed by text; each piece fits 30 columns.
  size_t at = notice.find("\x1b[1;1H");
  ASSERT_NE(at, std::string::npos);
  while (at != std::string::npos) {
    const size_t start = notice.find('H', at) + 1;
    const size_t next = notice.find('\x1b', start);
    const std::string line = notice.substr(start, next == std::string::npos ? next : next - start);
    EXPECT_LE(line.size(), 30u) << line;
    text += (text.empty() ? "" : " ") + line;
    ++lines;
    at = next;
  }
  EXPECT_GT(lines, 1u);
  EXPECT_EQ(text,
            "Das Terminal ist zu klein: Sternkat braucht mindestens 80x25 Zeichen (jetzt 30x10).");
}

TEST(TerminalOutput, ScreenTextAfterTheEnd) {
  Screen screen;
  EXPECT_EQ(hosts::ScreenAsText(screen.Cells.data(), true), "");
  screen.Put(1, 1, "Bye bye!", 0x4A);
  EXPECT_EQ(hosts::ScreenAsText(screen.Cells.data(), true), "Bye bye!\r\n");
  screen.Put(5, 3, "Gr\x94\xE1" "e", 0x0C);
  screen.Put(80, 4, "\xDB", 0x0C);
  EXPECT_EQ(hosts::ScreenAsText(screen.Cells.data(), true),
            "Bye bye!\r\n\r\n    Gr\xC3\xB6\xC3\x9F" "e\r\n" + std::string(79, ' ') + "\xE2\x96\x88\r\n");
  EXPECT_EQ(hosts::ScreenAsText(screen.Cells.data(), false),
            "Bye bye!\r\n\r\n    Grose\r\n" + std::string(79, ' ') + "#\r\n");
}

// ---- a report typed on the terminal as standard input ----

// The child: standard input is the terminal. The terminal host shows a screen, the report
// is read from standard input as "-a" without a file does, and its text is reported as
// "[text]"; then one key is read and reported as "k<ascii>;".
void ReadReportFromTheTerminal(int results) {
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::ResetTextScreen();
  platform::WriteLn("Bereit");
  host->Present();
  platform::DosFile report;
  platform::ResetText(report, "");
  std::string text = "[";
  while (!platform::Eof(report)) text += platform::ReadLn(report) + "\n";
  text += "]";
  (void)!write(results, text.data(), text.size());
  platform::WriteLn("Fertig");
  const std::string key = "k" + std::to_string(platform::ReadKey()) + ";";
  (void)!write(results, key.data(), key.size());
  host->Finish();
  platform::InstallHost(nullptr);
}

TEST(TerminalHostStandardInput, AReportTypedOnTheTerminalIsReadInLineModeUntilCtrlD) {
  using namespace pty_session;
  PtyChild child = StartOnPty(ReadReportFromTheTerminal, true);
  ASSERT_GT(child.Pid, 0);
  std::string screen, results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  // The terminal is handed over in line mode, off the program's screen, with a hint.
  EXPECT_TRUE(ReadUntil(child.Master, screen, "Strg-D", 3000)) << Printable(screen);
  const size_t handedOver = screen.rfind("\x1b[?1049l");
  EXPECT_NE(handedOver, std::string::npos);
  // Without bracketed paste, so a pasted report reaches the import without its markers.
  EXPECT_NE(screen.rfind("\x1b[?2004l"), std::string::npos) << Printable(screen);
  termios modes{};
  ASSERT_EQ(tcgetattr(child.Master, &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);

  Type(child.Master, "erste Zeile\n");
  EXPECT_TRUE(ReadUntil(child.Master, screen, "erste Zeile", 3000));  // echoed as typed
  Type(child.Master, "zweite\n\x04");                                // Ctrl-D ends it
  EXPECT_TRUE(ReadUntil(child.Results, results, "]", 3000));
  EXPECT_EQ(results, "[erste Zeile\nzweite\n]");

  // The terminal is taken back: raw keys, the program's screen drawn again.
  std::string after;
  EXPECT_TRUE(ReadUntil(child.Master, after, "Fertig", 3000)) << Printable(after);
  EXPECT_NE(after.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(after.find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(after.find("Bereit"), std::string::npos);
  ASSERT_EQ(tcgetattr(child.Master, &modes), 0);
  EXPECT_FALSE(modes.c_lflag & ICANON);
  Type(child.Master, "x");  // a key without Enter
  EXPECT_TRUE(ReadUntil(child.Results, results, "k120;", 3000)) << results;
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(child.Master);
  close(child.Results);
}

// The child: TERM=xterm (whose terminfo says 8 colours), bright white on blue, until a key.
void ShowBrightTextAsXterm(int results) {
  setenv("TERM", "xterm", 1);
  for (const char* name : {"STERNKAT_COLORS", "COLORTERM"}) unsetenv(name);
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::ResetTextScreen();
  platform::TextColor(15);
  platform::TextBackground(1);
  platform::WriteLn("Hell");
  platform::ReadKey();
  host->Finish();
  platform::InstallHost(nullptr);
}

// Terminfo's 8 colours are a floor: a terminal that answers for colour 15 at start gets 16
// (bright white is SGR 97), one that does not gets 8 (bold white, 1;37).
TEST(TerminalHostOnPty, SixteenColoursWhereTheTerminalAnswersForColourFifteen) {
  using namespace pty_session;
  if (std::system("infocmp xterm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no terminfo for xterm";
  const struct {
    const char* Answer;
    const char* Expected;
  } cases[] = {
      {"\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\\x1b[?62;22c", "\x1b[0;97;44m"},
      {"\x1b]4;15;rgb:ffff/ffff/ffff\a\x1b[?64c", "\x1b[0;97;44m"},
      {"\x1b[?62;22c", "\x1b[0;1;37;44m"},  // DA1 alone: no palette to ask
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Printable(c.Answer));
    PtyChild child = StartOnPty(ShowBrightTextAsXterm);
    ASSERT_GT(child.Pid, 0);
    std::string screen;
    ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b]4;15;?\x1b\\\x1b[c", 3000))
        << Printable(screen);
    Type(child.Master, c.Answer);
    ASSERT_TRUE(ReadUntil(child.Master, screen, "Hell", 3000)) << Printable(screen);
    EXPECT_NE(screen.find(c.Expected), std::string::npos) << Printable(screen);
    Type(child.Master, "x");
    WaitForChild(child.Pid);
    close(child.Master);
    close(child.Results);
  }
}

}  // namespace
