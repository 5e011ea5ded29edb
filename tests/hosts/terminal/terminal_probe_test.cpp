// The terminal probe against a pseudo-terminal that plays silent, kitty, sixel and tmux
// terminals: what it asks, what it concludes, and the keys typed meanwhile kept.
#include "hosts/terminal/terminal_probe.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using hosts::PixelProtocol;
using hosts::TerminalGraphicsCaps;

class TerminalGraphicsProbe : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TMUX", "COLORTERM"}) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&terminal_, &program_, nullptr, nullptr, &size), 0);
    termios mode{};
    tcgetattr(program_, &mode);
    cfmakeraw(&mode);
    tcsetattr(program_, TCSANOW, &mode);
  }
  void TearDown() override {
    close(terminal_);
    close(program_);
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void SetPixels(int width, int height, int columns = 80, int rows = 25) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(width);
    size.ws_ypixel = static_cast<unsigned short>(height);
    ioctl(terminal_, TIOCSWINSZ, &size);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(terminal_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote to the terminal, waiting up to FirstWaitMs for its first byte.
  std::string Sent(int firstWaitMs = 50) {
    std::string sent;
    char buffer[512];
    for (;;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(terminal_, &readable);
      int waitMs = sent.empty() ? firstWaitMs : 50;
      timeval none{waitMs / 1000, (waitMs % 1000) * 1000};
      if (select(terminal_ + 1, &readable, nullptr, nullptr, &none) <= 0) break;
      ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n <= 0) break;
      sent.append(buffer, static_cast<size_t>(n));
    }
    return sent;
  }
  TerminalGraphicsCaps Probe(int timeoutMs = 400,
                             std::optional<PixelProtocol> forced = std::nullopt) {
    return hosts::ProbeTerminalGraphics(program_, program_, timeoutMs, forced, decoder_, typed_);
  }
  // The keys typed during the probe as (ascii, scan) pairs; replies never among them.
  std::vector<std::pair<int, int>> Typed() const {
    std::vector<std::pair<int, int>> keys;
    for (const hosts::InputEvent& e : typed_) {
      EXPECT_EQ(e.What, hosts::InputEvent::Type::Key);
      keys.emplace_back(e.Ascii, e.Scan);
    }
    return keys;
  }

  int terminal_ = -1, program_ = -1;
  hosts::KeyDecoder decoder_;
  std::vector<hosts::InputEvent> typed_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(TerminalGraphicsProbe, SilentTerminalTimesOutIntoTheTextMap) {
  auto start = std::chrono::steady_clock::now();
  TerminalGraphicsCaps caps = Probe(300);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Text);
  EXPECT_FALSE(caps.SgrPixelMouse);
  EXPECT_EQ(caps.CellWidthPx, 0);
  EXPECT_GE(elapsed.count(), 250);
  EXPECT_LT(elapsed.count(), 1500);  // a bound against hanging, not a speed target
  EXPECT_TRUE(typed_.empty());
  EXPECT_EQ(Sent(),
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[?1016$p\x1b[>0q\x1b[c");
}

TEST_F(TerminalGraphicsProbe, KittyRepliesGiveKittyCellSizeAndPixelMouse) {
  Type("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?1016;2$y\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;22c");
  auto start = std::chrono::steady_clock::now();
  TerminalGraphicsCaps caps = Probe(3000);
  // The answer to DA1 ends the probe; the timeout is only for silent terminals.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(caps.Protocol, PixelProtocol::Kitty);
  EXPECT_EQ(caps.CellWidthPx, 10);
  EXPECT_EQ(caps.CellHeightPx, 20);
  EXPECT_TRUE(caps.SgrPixelMouse);
  EXPECT_EQ(caps.PixelOrigin, 0);  // kitty counts its pixels from 0
  EXPECT_FALSE(caps.InTmux);
  EXPECT_TRUE(typed_.empty());
}

TEST_F(TerminalGraphicsProbe, SixelFromDa1WithCellsFromTheWindowSizeAndTypedKeysKept) {
  SetPixels(800, 500);  // 10x20 cells: no need to ask
  Type("ab\x1b[A\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1016;0$y\x1bx\x1b[?62;4;22cq");
  TerminalGraphicsCaps caps = Probe();
  EXPECT_EQ(caps.Protocol, PixelProtocol::Sixel);
  EXPECT_EQ(caps.CellWidthPx, 10);
  EXPECT_EQ(caps.CellHeightPx, 20);
  EXPECT_FALSE(caps.SgrPixelMouse);  // mode 1016 not recognised
  EXPECT_EQ(caps.PixelOrigin, 1);
  EXPECT_EQ(Typed(),
            (std::vector<std::pair<int, int>>{{'a', 30}, {'b', 48}, {0, 72}, {0, 45}, {'q', 16}}));
  EXPECT_EQ(Sent().find("\x1b[16t"), std::string::npos);
}

// tmux answers DA1 itself at once and keeps the outer terminal's answers to what went
// through its passthrough (tmux 3.3a does so): the probe must end on tmux's own answer
// instead of waiting out the timeout for an answer from outside that never comes.
TEST_F(TerminalGraphicsProbe, InsideTmuxOnlyGraphicsQueriesPassThroughAndTmuxAnswersDa1) {
  setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
  std::string sent;
  std::thread tmux([&] {
    sent = Sent(2000);
    if (sent.size() >= 3 && sent.substr(sent.size() - 3) == "\x1b[c") Type("\x1b[?1;2c");
  });
  const auto start = std::chrono::steady_clock::now();
  TerminalGraphicsCaps caps = Probe(5000);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  tmux.join();
  EXPECT_LT(elapsed, std::chrono::milliseconds(2500));  // ended by the answer, not the timeout
  EXPECT_TRUE(caps.InTmux);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Text);
  EXPECT_EQ(sent,
            "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
            "\x1bPtmux;\x1b\x1b[16t\x1b\x1b[14t\x1b\\"
            "\x1b[?1016$p\x1b[>0q\x1b[c");
  EXPECT_TRUE(typed_.empty());
}

// A VTE terminal (sakura, GNOME Terminal) leaves the window size's pixel fields empty and
// does not answer for the cell, but tells its text area: cells of 10x22 on 80x24.
TEST_F(TerminalGraphicsProbe, CellSizeFromTheTextAreaWhereNothingElseTellsIt) {
  SetPixels(0, 0, 80, 24);
  Type("\x1b[4;528;800t\x1b[?1016;0$y\x1b[?65;1;9c");
  TerminalGraphicsCaps caps = Probe(3000);
  EXPECT_EQ(caps.CellWidthPx, 10);
  EXPECT_EQ(caps.CellHeightPx, 22);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Text);
}

TEST(TerminalCellSize, TakenFromTheFirstPlausibleReport) {
  struct Case {
    unsigned short Columns, Rows, XPixels, YPixels;
    int CellW, CellH, AreaW, AreaH;  // CSI 16 t and CSI 14 t answers, 0: none
    int ExpectedW, ExpectedH;
    const char* What;
  };
  const Case cases[] = {
      {80, 25, 800, 475, 0, 0, 0, 0, 10, 19, "window size in pixels"},
      {80, 24, 484, 316, 0, 0, 0, 0, 6, 13, "xterm's border in the window size rounds away"},
      {80, 25, 800, 475, 9, 18, 720, 450, 10, 19, "the window size comes first"},
      {80, 25, 0, 0, 9, 18, 800, 500, 9, 18, "the cell answer before the text area"},
      {80, 24, 0, 0, 0, 0, 800, 528, 10, 22, "the text area over the cells"},
      {80, 25, 80, 25, 0, 0, 800, 475, 10, 19, "one pixel a cell is no cell size"},
      {80, 25, 0, 0, 1000, 2000, 0, 0, 0, 0, "an implausible cell"},
      {0, 0, 800, 475, 0, 0, 800, 475, 0, 0, "no window size at all"},
      {80, 25, 0, 0, 0, 0, 0, 0, 0, 0, "nothing told"},
  };
  for (const Case& c : cases) {
    winsize size{};
    size.ws_col = c.Columns;
    size.ws_row = c.Rows;
    size.ws_xpixel = c.XPixels;
    size.ws_ypixel = c.YPixels;
    hosts::ProbeAnswers answers;
    answers.CellWidth = c.CellW;
    answers.CellHeight = c.CellH;
    answers.TextAreaWidth = c.AreaW;
    answers.TextAreaHeight = c.AreaH;
    int width = -1, height = -1;
    hosts::CellSizeFromReports(size, answers, width, height);
    EXPECT_EQ(width, c.ExpectedW) << c.What;
    EXPECT_EQ(height, c.ExpectedH) << c.What;
  }
  hosts::ProbeAnswers parsed;
  EXPECT_TRUE(hosts::TakeProbeReply("\x1b[4;528;800t", parsed));
  EXPECT_EQ(parsed.TextAreaWidth, 800);
  EXPECT_EQ(parsed.TextAreaHeight, 528);
  EXPECT_FALSE(hosts::TakeProbeReply("\x1b[8;24;80t", parsed));  // the size in cells: not asked
}

TEST_F(TerminalGraphicsProbe, ASequenceCutOffByTheTimeoutStaysWithTheKeyDecoder) {
  Type("z\x1b[1");  // half a key sequence, no DA1 ever
  TerminalGraphicsCaps caps = Probe(300);
  EXPECT_EQ(caps.Protocol, PixelProtocol::Text);
  EXPECT_EQ(Typed(), (std::vector<std::pair<int, int>>{{'z', 44}}));
  EXPECT_EQ(decoder_.Pending, "\x1b[1");
  // The rest of the key comes after the probe, as a person types on.
  std::vector<hosts::InputEvent> events;
  hosts::DecodeBytes(decoder_, "~", events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Scan, 71);  // Home
}

TEST_F(TerminalGraphicsProbe, TheUserCanForceTheProtocolWhereNoAnswerComes) {
  // Inside tmux with passthrough the outer terminal's answer may never arrive.
  Type("\x1b[?62;22c");
  EXPECT_EQ(Probe(400, PixelProtocol::Kitty).Protocol, PixelProtocol::Kitty);
  Type("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
  EXPECT_EQ(Probe(400, PixelProtocol::Blocks).Protocol, PixelProtocol::Blocks);
  Type("\x1b[?62;22c");
  EXPECT_EQ(Probe(400, PixelProtocol::Sixel).Protocol, PixelProtocol::Sixel);
  struct Case {
    const char* Value;
    std::optional<PixelProtocol> Expected;
  };
  for (Case c : {Case{"kitty", PixelProtocol::Kitty}, Case{"sixel", PixelProtocol::Sixel},
                 Case{"blocks", PixelProtocol::Blocks}, Case{"text", PixelProtocol::Text},
                 Case{"", std::nullopt},
                 Case{nullptr, std::nullopt}, Case{"Kitty", std::nullopt}}) {
    EXPECT_EQ(hosts::ForcedPixelProtocol(c.Value), c.Expected) << (c.Value ? c.Value : "unset");
  }
}

}  // namespace
