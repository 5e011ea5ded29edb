// The key decoder: byte strings as terminals send them, to DOS key codes and mouse reports;
// whole, split across reads, and with the waits for Esc. At the end the same path through
// the terminal host on a pseudo-terminal.
#include "hosts/input/key_decoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/hosts.h"
#include "hosts/pty_session.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

using hosts::DecodeBytes;
using hosts::InputEvent;
using hosts::KeyDecoder;

// A key as (ascii, scan): ascii 0 is an extended key.
using Key = std::pair<int, int>;
using Keys = std::vector<Key>;

using pty_session::Printable;

Keys KeysOf(const std::vector<InputEvent>& events) {
  Keys keys;
  for (const InputEvent& e : events) {
    if (e.What == InputEvent::Type::Key) keys.emplace_back(e.Ascii, e.Scan);
  }
  return keys;
}

// Every byte in its own read.
std::vector<InputEvent> DecodeSplit(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<InputEvent> events;
  for (char c : bytes) DecodeBytes(decoder, std::string_view(&c, 1), events);
  return events;
}

// All bytes in one read, or every byte in its own.
std::vector<InputEvent> Decode(KeyDecoder& decoder, const std::string& bytes, bool split) {
  if (split) return DecodeSplit(decoder, bytes);
  std::vector<InputEvent> events;
  DecodeBytes(decoder, bytes, events);
  return events;
}

struct KeyCase {
  std::string Bytes;
  Keys Expected;
};

const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      // Ordinary characters with their scan codes; Enter, Backspace and Tab in both forms.
      {"a", {{'a', 30}}},
      {"J", {{'J', 36}}},
      {"7", {{'7', 8}}},
      {"=", {{'=', 13}}},
      {" ", {{' ', 57}}},
      {"\r", {{13, 28}}},
      {"\n", {{13, 28}}},
      {"\x7f", {{8, 14}}},
      {"\x08", {{8, 14}}},
      {"\t", {{9, 15}}},
      {"\x01", {{1, 30}}},  // Ctrl-A
      {std::string(1, '\0'), {}},
      // UTF-8 to code page 437; characters code page 437 lacks are dropped.
      {"\xC3\xA4", {{0x84, 0}}},
      {"\xC3\x9F", {{0xE1, 0}}},
      {"\xC3\x9C", {{0x9A, 0}}},
      {"\xE2\x82\xAC", {}},  // the euro sign
      {"\xF0\x9F\x98\x80", {}},
      {"x\xE2\x82\xACy", {{'x', 45}, {'y', 21}}},
      // Over-long forms are no characters (the one decoder of code page 437's texts rules).
      {"\xC0\xAF"
       "a",
       {{'a', 30}}},
      {"\xE0\x80\xAF"
       "a",
       {{'a', 30}}},
      {"\xC3"
       "a",
       {{'a', 30}}},  // a broken character: the byte that broke it counts
      // The glyphs of CR and LF are not Enter, nor are the glyphs of the other control
      // bytes keys: a typed or pasted arrow is no Esc, no Backspace, no Tab.
      {"\xE2\x99\xAA\xE2\x97\x99", {}},
      {"\xE2\x86\x90", {}},              // the glyph of 1Bh
      {"\xE2\x97\x98\xE2\x97\x8B", {}},  // the glyphs of 08h and 09h
      {"\xE2\x98\xBA\xE2\x8C\x82"
       "a",
       {{'a', 30}}},  // the glyphs of 01h and 7Fh
      // Home and End in the forms of xterm, tmux/screen, rxvt and the Linux console.
      {"\x1bOH", {{0, 71}}},
      {"\x1b[H", {{0, 71}}},
      {"\x1b[1~", {{0, 71}}},
      {"\x1b[7~", {{0, 71}}},
      {"\x1bOF", {{0, 79}}},
      {"\x1b[F", {{0, 79}}},
      {"\x1b[4~", {{0, 79}}},
      {"\x1b[8~", {{0, 79}}},
      // Cursor keys, normal and application mode.
      {"\x1b[A", {{0, 72}}},
      {"\x1bOA", {{0, 72}}},
      {"\x1b[B", {{0, 80}}},
      {"\x1b[C", {{0, 77}}},
      {"\x1bOD", {{0, 75}}},
      {"\x1b[5~", {{0, 73}}},
      {"\x1b[6~", {{0, 81}}},
      {"\x1b[2~", {{0, 82}}},
      {"\x1b[3~", {{0, 83}}},
      // F1-F10: SS3, VT220 and Linux-console forms.
      {"\x1bOP", {{0, 59}}},
      {"\x1b[11~", {{0, 59}}},
      {"\x1b[[A", {{0, 59}}},
      {"\x1bOQ", {{0, 60}}},
      {"\x1b[12~", {{0, 60}}},
      {"\x1b[[B", {{0, 60}}},
      {"\x1bOR", {{0, 61}}},
      {"\x1b[13~", {{0, 61}}},
      {"\x1bOS", {{0, 62}}},
      {"\x1b[14~", {{0, 62}}},
      {"\x1b[15~", {{0, 63}}},
      {"\x1b[[E", {{0, 63}}},
      {"\x1b[17~", {{0, 64}}},
      {"\x1b[18~", {{0, 65}}},
      {"\x1b[19~", {{0, 66}}},
      {"\x1b[20~", {{0, 67}}},
      {"\x1b[21~", {{0, 68}}},
      {"\x1b[R", {{0, 61}}},
      // Ins, Del, Home, End and the cursor keys as st, xterm, rxvt and the Linux console send
      // them with keypad-transmit mode off and on (smkx also sets application cursor keys).
      {"\x1b[4h", {{0, 82}}},    // st, off: Insert
      {"\x1b[P", {{0, 83}}},     // st, off: Delete (not F1)
      {"\x1b[1;2P", {{0, 84}}},  // but Shift-F1 stays F1's
      {"\x1b[4l", {}},           // st's Shift-Insert outside the mode: no DOS key
      {"\x1b[2~\x1b[3~\x1b[1~\x1b[4~\x1bOA",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}}},  // st, on
      {"\x1b[2~\x1b[3~\x1b[H\x1b[F\x1b[A",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}}},  // xterm, off
      {"\x1b[2~\x1b[3~\x1bOH\x1bOF\x1bOA\x1bOM",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}, {13, 28}}},  // xterm, on
      {"\x1b[2~\x1b[3~\x1b[7~\x1b[8~\x1b[A",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}}},  // rxvt, off
      {"\x1b[2~\x1b[3~\x1b[7~\x1b[8~\x1bOA\x1bOM",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}, {13, 28}}},  // rxvt, on
      {"\x1b[2~\x1b[3~\x1b[1~\x1b[4~\x1b[A\x1b[[A",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}, {0, 59}}},  // Linux, off
      {"\x1b[2~\x1b[3~\x1b[1~\x1b[4~\x1bOA\x1bOM",
       {{0, 82}, {0, 83}, {0, 71}, {0, 79}, {0, 72}, {13, 28}}},  // Linux, on
      // Modifiers give the DOS codes of the combination; Shift keeps a cursor key's code.
      {"\x1b[1;5D", {{0, 115}}},
      {"\x1b[1;5C", {{0, 116}}},
      {"\x1b[1;2A", {{0, 72}}},
      {"\x1b[1;3H", {{0, 151}}},
      {"\x1b[1;2P", {{0, 84}}},
      {"\x1b[1;2R", {{0, 86}}},
      {"\x1bO5P", {{0, 94}}},
      {"\x1b[15;5~", {{0, 98}}},
      {"\x1b[21;3~", {{0, 113}}},
      {"\x1b[Z", {{0, 15}}},
      // Keypad in application mode.
      {"\x1bOM", {{13, 28}}},
      {"\x1bOp", {{'0', 11}}},
      {"\x1bOk", {{'+', 13}}},
      // kitty "CSI u" and xterm modifyOtherKeys.
      {"\x1b[27u", {{27, 1}}},
      {"\x1b[13u", {{13, 28}}},
      {"\x1b[127u", {{8, 14}}},
      {"\x1b[97u", {{'a', 30}}},
      {"\x1b[97;5u", {{1, 30}}},
      {"\x1b[97;3u", {{0, 30}}},
      {"\x1b[106;3u", {{0, 36}}},
      {"\x1b[228u", {{0x84, 0}}},
      {"\x1b[57399u", {{'0', 11}}},
      {"\x1b[57441u", {}},  // Shift pressed alone
      {"\x1b[27;5;97~", {{1, 30}}},
      // Alt and a letter or digit: ESC in front of it.
      {"\x1bj", {{0, 36}}},
      {"\x1bJ", {{0, 36}}},
      {"\x1b"
       "1",
       {{0, 120}}},
      // Esc before another sequence stays Esc.
      {"\x1b\x1b[A", {{27, 1}, {0, 72}}},
      {"\x1b[Ax", {{0, 72}, {'x', 45}}},
      // Terminal replies and sequences that are no keys vanish without a trace.
      {"\x1b[?62;4c", {}},
      {"\x1b[12;40R", {}},
      {"\x1b[6;16;8t", {}},
      {"\x1b[?1016;1$y", {}},
      {"\x1b_Gi=31;OK\x1b\\", {}},
      {"\x1b]11;rgb:0000/0000/0000\x07", {}},
      {"\x1bP1$r0m\x1b\\q", {{'q', 16}}},
      {"\x1b[200~", {}},
      {"\x1b[I", {}},
      {"\x1b[99~", {}},
      // Sequences longer than any key are passed over to their end, however they arrive.
      {"\x1b[" + std::string(62, '0') + "A", {{0, 72}}},
      {"\x1b[" + std::string(63, '0') + "Ax", {{'x', 45}}},
      {"\x1b[" + std::string(70, '1') + "A", {}},
      {"\x1b]" + std::string(4100, 'x') + "\x07q", {{'q', 16}}},
      {"\x1b]" + std::string(4100, 'x') + "\x1b\\q", {{'q', 16}}},
  };
  return cases;
}

TEST(KeyDecoder, TranslatesTerminalBytesToDosKeys) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(Printable(c.Bytes));
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    DecodeBytes(decoder, c.Bytes, events);
    EXPECT_EQ(KeysOf(events), c.Expected);
    EXPECT_TRUE(decoder.Pending.empty());
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsGiveTheSameKeys) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(Printable(c.Bytes));
    KeyDecoder decoder;
    EXPECT_EQ(KeysOf(DecodeSplit(decoder, c.Bytes)), c.Expected);
    EXPECT_TRUE(decoder.Pending.empty());
  }
}

// The terminal's replies to queries come out whole as replies, never as keys, whole or in
// pieces; a control string longer than any reply is passed over either way.
TEST(KeyDecoder, RepliesOfTheTerminalComeOutWhole) {
  const std::vector<std::string> replies = {
      "\x1b[?62;4;22c",                  // DA1
      "\x1b[6;20;10t",                   // cell size
      "\x1b[?1016;2$y",                  // a mode's state
      "\x1b]4;15;rgb:ffff/ffff/ffff\a",  // OSC 4, ended by BEL
      "\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\",
      "\x1b_Gi=31;OK\x1b\\",      // kitty graphics
      "\x1bP>|XTerm(390)\x1b\\",  // XTVERSION
  };
  std::string all = "a";
  for (const std::string& reply : replies) all += reply;
  all += "\x1b]" + std::string(5000, 'x') + "\x1b\\b";
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "in pieces" : "whole");
    KeyDecoder decoder;
    const std::vector<InputEvent> events = Decode(decoder, all, split);
    std::vector<std::string> seen;
    for (const InputEvent& e : events) {
      if (e.What == InputEvent::Type::Reply) seen.push_back(e.Reply);
    }
    EXPECT_EQ(seen, replies);
    EXPECT_EQ(KeysOf(events), (Keys{{'a', 30}, {'b', 48}}));
  }
}

TEST(KeyDecoder, LoneEscWaitsThenBecomesEsc) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  EXPECT_EQ(hosts::DecoderWaitMs(decoder), -1);
  DecodeBytes(decoder, "\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(hosts::DecoderWaitMs(decoder), hosts::DefaultEscapeDelayMs);
  hosts::DecodeTimeout(decoder, events);
  EXPECT_EQ(KeysOf(events), (Keys{{27, 1}}));
  EXPECT_EQ(hosts::DecoderWaitMs(decoder), -1);
}

TEST(KeyDecoder, UnfinishedSequencesWaitLongerAndEndAsTyped) {
  struct Case {
    std::string Bytes;
    Keys AfterTimeout;
  };
  const Case cases[] = {
      {"\x1b[", {{27, 1}, {'[', 26}}},  // Esc, then [
      {"\x1bO", {{0, 24}}},             // Alt-O
      {"\x1b[1;5", {}},                 // a broken sequence is dropped
      {"\xC3", {}},                     // half a character
      {"\x1b_Gi=1;", {}},               // a reply cut off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.Bytes));
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    DecodeBytes(decoder, c.Bytes, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(hosts::DecoderWaitMs(decoder), hosts::SequenceDelayMs);
    hosts::DecodeTimeout(decoder, events);
    EXPECT_EQ(KeysOf(events), c.AfterTimeout);
    EXPECT_TRUE(decoder.Pending.empty());
    // The next key decodes normally.
    events.clear();
    DecodeBytes(decoder, "\x1b[B", events);
    EXPECT_EQ(KeysOf(events), (Keys{{0, 80}}));
  }
}

TEST(KeyDecoder, EscapeDelayComesFromTheEnvironment) {
  EXPECT_EQ(hosts::EscapeDelayFromEnvironment(nullptr), 25);
  EXPECT_EQ(hosts::EscapeDelayFromEnvironment(""), 25);
  EXPECT_EQ(hosts::EscapeDelayFromEnvironment("10"), 10);
  EXPECT_EQ(hosts::EscapeDelayFromEnvironment("0"), 0);
  EXPECT_EQ(hosts::EscapeDelayFromEnvironment("fast"), 25);
  EXPECT_EQ(hosts::EscapeDelayFromEnvironment("-5"), 25);
}

TEST(KeyDecoder, LatinOneOutsideUtf8) {
  KeyDecoder decoder;
  decoder.Utf8 = false;
  std::vector<InputEvent> events;
  DecodeBytes(decoder, "\xE4\xDF", events);
  EXPECT_EQ(KeysOf(events), (Keys{{0x84, 0}, {0xE1, 0}}));
}

struct MouseStep {
  std::string Bytes;
  int X, Y, Buttons;
};

// Each step's bytes give one mouse report; buttons are held from report to report.
void ExpectMouseSteps(const std::vector<MouseStep>& steps, bool split) {
  KeyDecoder decoder;
  for (const MouseStep& step : steps) {
    SCOPED_TRACE(Printable(step.Bytes));
    std::vector<InputEvent> events;
    if (split) {
      events = DecodeSplit(decoder, step.Bytes);
    } else {
      DecodeBytes(decoder, step.Bytes, events);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].What, InputEvent::Type::Mouse);
    EXPECT_EQ(events[0].X, step.X);
    EXPECT_EQ(events[0].Y, step.Y);
    EXPECT_EQ(events[0].Buttons, step.Buttons);
  }
}

std::string X10(int b, int x, int y) {
  return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + x) +
         static_cast<char>(32 + y);
}

TEST(KeyDecoder, SgrMouseReportsTrackTheButtons) {
  const std::vector<MouseStep> steps = {
      {"\x1b[<35;5;6M", 5, 6, 0},      // moving, nothing held
      {"\x1b[<0;10;5M", 10, 5, 1},     // left down
      {"\x1b[<32;11;5M", 11, 5, 1},    // dragging
      {"\x1b[<2;11;5M", 11, 5, 3},     // right down as well
      {"\x1b[<0;11;5m", 11, 5, 2},     // left up
      {"\x1b[<64;12;7M", 12, 7, 2},    // the wheel changes no button
      {"\x1b[<2;12;7m", 12, 7, 0},
      {"\x1b[<1;300;200M", 300, 200, 4},  // middle, far out (pixel reports)
      {"\x1b[<35;301;200M", 301, 200, 0},  // a release that went missing
  };
  ExpectMouseSteps(steps, false);
  ExpectMouseSteps(steps, true);
}

TEST(KeyDecoder, X10MouseReportsUseRawBytes) {
  const std::vector<MouseStep> steps = {
      {X10(0, 10, 5), 10, 5, 1},
      {X10(32, 150, 40), 150, 40, 1},  // beyond 127: a raw byte, not UTF-8
      {X10(3, 150, 40), 150, 40, 0},   // release
      {X10(2, 1, 1), 1, 1, 2},
  };
  ExpectMouseSteps(steps, false);
  ExpectMouseSteps(steps, true);
}

TEST(KeyDecoder, KeysAndMouseReportsMixed) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  DecodeBytes(decoder, "a\x1b[<0;3;4M\x1b[Ab", events);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Ascii, 'a');
  EXPECT_EQ(events[1].What, InputEvent::Type::Mouse);
  EXPECT_EQ(events[2].Scan, 72);
  EXPECT_EQ(events[3].Ascii, 'b');
}

// The markers of a bracketed paste give no key; the keys between them are marked pasted,
// whole or byte by byte, an Enter and an arrow inside the paste among them.
TEST(KeyDecoder, BracketedPasteMarksItsKeysAndDropsTheMarkers) {
  const std::string bytes = "a\x1b[200~1,5\r\x1b[A\x1b[201~b";
  const Keys keys = {{'a', 30}, {'1', 2}, {',', 51}, {'5', 6}, {13, 28}, {0, 72}, {'b', 48}};
  const std::vector<bool> pasted = {false, true, true, true, true, true, false};
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "byte by byte" : "whole");
    KeyDecoder decoder;
    const std::vector<InputEvent> events = Decode(decoder, bytes, split);
    EXPECT_EQ(KeysOf(events), keys);
    std::vector<bool> marks(events.size());
    std::transform(events.begin(), events.end(), marks.begin(),
                   [](const InputEvent& e) { return e.Pasted; });
    EXPECT_EQ(marks, pasted);
    EXPECT_FALSE(decoder.Pasting);
  }
}

// ---- the same path through the terminal host, on a pseudo-terminal ------------------------

using pty_session::PtyChild;
using pty_session::ReadAll;
using pty_session::ReadUntil;
using pty_session::StartOnPty;
using pty_session::Type;
using pty_session::WaitForChild;

// The child: keys read through the platform keyboard from the terminal host, reported as
// "ascii,scan;" until Enter, then the host finishes with a line on its screen.
void ReadKeysUntilEnter(int results) {
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::ResetTextScreen();
  platform::WriteLn("Bereit");
  for (;;) {
    int ascii = platform::ReadKey();
    int scan = ascii == 0 ? platform::ReadKey() : 0;
    const std::string entry = std::to_string(ascii) + "," + std::to_string(scan) + ";";
    (void)!write(results, entry.data(), entry.size());
    if (ascii == 13) break;
  }
  platform::ClrScr();
  platform::WriteLn("Bye bye!");
  host->Finish();
  platform::InstallHost(nullptr);
}

TEST(TerminalHostOnPty, KeysComeFromTheTerminalAndEscWaitsForItsDelay) {
  PtyChild child = StartOnPty(ReadKeysUntilEnter);
  ASSERT_GT(child.Pid, 0);
  std::string screen;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  EXPECT_NE(screen.find("\x1b[?1049h"), std::string::npos);  // alternate screen

  Type(child.Master, "\x1b[");  // a sequence split across two writes
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Type(child.Master, "A");
  Type(child.Master, "\x1b");  // a lone Esc
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  Type(child.Master, "\xC3\xA4");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Type(child.Master, "\x1bOP");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Type(child.Master, "\r");

  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bye bye!", 3000)) << Printable(screen);
  const int status = WaitForChild(child.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(child.Results), "0,72;27,0;132,0;0,59;13,0;");
  // The alternate screen was left before the last screen's text was printed.
  const size_t left = screen.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_LT(left, screen.rfind("Bye bye!"));
  termios modes{};
  ASSERT_EQ(tcgetattr(child.Master, &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
  close(child.Master);
  close(child.Results);
}

// The child: reads keys as the program's screens do, dropping what was typed ahead before
// each key but the first (as the start keeps what was typed before it), and reports each
// as "ascii,scan;"; after an "s" it is busy for a while, as a slow redraw is, without
// reading the terminal. Ends with Enter.
void ReadKeysWithSlowRedraws(int results) {
  auto host = pty_session::InstallTerminalHost(results);
  if (!host) return;
  platform::ResetTextScreen();
  platform::WriteLn("Bereit");
  for (bool first = true;; first = false) {
    if (!first) platform::DropKeysTypedAhead();
    const int ascii = platform::ReadKey();
    const int scan = ascii == 0 ? platform::ReadKey() : 0;
    const std::string entry = std::to_string(ascii) + "," + std::to_string(scan) + ";";
    (void)!write(results, entry.data(), entry.size());
    if (ascii == 13) break;
    if (ascii == 's') std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  host->Finish();
  platform::InstallHost(nullptr);
}

// Text that reaches the terminal in one burst and pasted text arrive whole; a key held
// down while the program is busy does not pile up. Bracketed paste is on while the host
// runs, off while it is stopped with Ctrl-Z and on the way out.
TEST(TerminalHostOnPty, BurstsAndPastesArriveWholeWhileKeysHeldDuringARedrawAreDropped) {
  PtyChild child = pty_session::StartUnderShell(ReadKeysWithSlowRedraws);
  ASSERT_GT(child.Pid, 0);
  std::string screen, results;
  ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
  EXPECT_NE(screen.find("\x1b[?2004h"), std::string::npos) << Printable(screen);

  Type(child.Master, "12");  // pasted without markers, or typed quickly over SSH
  ASSERT_TRUE(ReadUntil(child.Results, results, "50,0;", 3000)) << results;
  pty_session::ReadQuiet(child.Master, screen, 50);
  Type(child.Master, "\x1a");  // Ctrl-Z; the shell continues the job at once
  ASSERT_TRUE(ReadUntil(child.Results, results, "[continued]", 3000)) << results;
  // Off while stopped, on again once the terminal is taken back.
  std::string resumed;
  ASSERT_TRUE(ReadUntil(child.Master, resumed, "\x1b[?2004h", 3000)) << Printable(resumed);
  const size_t stopped = resumed.find("\x1b[?2004l");
  ASSERT_NE(stopped, std::string::npos) << Printable(resumed);
  EXPECT_LT(stopped, resumed.find("\x1b[?2004h")) << Printable(resumed);
  Type(child.Master, "s");
  ASSERT_TRUE(ReadUntil(child.Results, results, "115,0;", 3000)) << results;
  for (int i = 0; i < 5; ++i) {  // the key repeats while the program is busy
    Type(child.Master, "\x1b[B");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Type(child.Master, "s");
  ASSERT_TRUE(ReadUntil(child.Results, results, "115,0;115,0;", 3000)) << results;
  Type(child.Master, "\x1b[200~7,");  // a paste, in two pieces, while the program is busy
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Type(child.Master, "5\x1b[201~");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Type(child.Master, "\r");

  ASSERT_TRUE(ReadUntil(child.Results, results, "13,0;", 3000)) << results;
  EXPECT_EQ(WaitForChild(child.Pid), 0);
  results += ReadAll(child.Results);
  EXPECT_EQ(results, "49,0;50,0;[stopped][continued]115,0;115,0;55,0;44,0;53,0;13,0;");
  pty_session::ReadQuiet(child.Master, screen, 100);
  const size_t off = screen.rfind("\x1b[?2004l");
  ASSERT_NE(off, std::string::npos) << Printable(screen);
  EXPECT_LT(off, screen.rfind("\x1b[?1049l"));
  close(child.Master);
  close(child.Results);
}

// Keypad-transmit mode is on while the host runs and off again on every way out: the
// normal end and a fatal signal, with TERM=xterm's strings (terminfo smkx and rmkx).
TEST(TerminalHostOnPty, KeypadTransmitModeIsOnWhileRunningAndOffOnEveryWayOut) {
  if (std::system("infocmp xterm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no terminfo for xterm";
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "Enter");
    PtyChild child = StartOnPty([](int results) {
      setenv("TERM", "xterm", 1);
      setenv("STERNKAT_COLORS", "16", 1);
      ReadKeysUntilEnter(results);
    });
    ASSERT_GT(child.Pid, 0);
    std::string screen;
    ASSERT_TRUE(ReadUntil(child.Master, screen, "Bereit", 3000)) << Printable(screen);
    const size_t on = screen.find("\x1b[?1h\x1b=");
    EXPECT_NE(on, std::string::npos) << Printable(screen);
    EXPECT_GT(on, screen.find("\x1b[?1049h"));
    // The forms of Ins and Del that xterm sends then.
    Type(child.Master, "\x1b[2~\x1b[3~\x1bOA");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (bySignal) {
      kill(child.Pid, SIGTERM);
      ASSERT_TRUE(ReadUntil(child.Master, screen, "\x1b[?1049l", 3000)) << Printable(screen);
    } else {
      Type(child.Master, "\r");
      ASSERT_TRUE(ReadUntil(child.Master, screen, "Bye bye!", 3000)) << Printable(screen);
    }
    WaitForChild(child.Pid);
    const size_t off = screen.rfind("\x1b[?1l\x1b>");
    ASSERT_NE(off, std::string::npos) << Printable(screen);
    EXPECT_GT(off, on);
    EXPECT_LT(off, screen.rfind("\x1b[?1049l"));
    if (!bySignal) {
      EXPECT_EQ(ReadAll(child.Results), "0,82;0,83;0,72;13,0;");
    }
    close(child.Master);
    close(child.Results);
  }
}

TEST(TerminalHostOnPty, WithoutATerminalThereIsNoHostButAnError) {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal any more
    std::string error;
    auto host = hosts::CreateTerminalHost(error);
    _exit(host == nullptr && error.find("Terminal") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
