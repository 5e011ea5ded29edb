// The sweeping line and the screen wipe: where they draw, the colours of each step, their
// pauses, and how a waiting key cuts them short.
#include "toolkit/text_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_fixture.h"

namespace {

using testing_support::HeadlessTest;

// A host that keeps a copy of the screen at every pause and can press a key after a
// given number of pauses, as a user who interrupts an effect does.
class PausingHost : public hosts::HeadlessHost {
 public:
  void Sleep(unsigned milliseconds) override {
    HeadlessHost::Sleep(milliseconds);
    pauses.push_back(milliseconds);
    screens.push_back(Snapshot());
    if (static_cast<int>(pauses.size()) == pressAfter) platform::PushKey('k', 0x25);
  }
  std::vector<unsigned> pauses;
  std::vector<std::vector<platform::TextCell>> screens;
  int pressAfter = -1;
};

class TextEffectsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform::InstallHost(&pausing);
    console::SweepInWindow = false;
  }
  void TearDown() override {
    console::SweepInWindow = false;
    platform::Window(1, 1, 80, 25);
    HeadlessTest::TearDown();
  }
  static uint8_t AttrIn(const std::vector<platform::TextCell>& screen, int column, int row) {
    return screen[static_cast<size_t>((row - 1) * 80 + column - 1)].Attr;
  }
  PausingHost pausing;
};

TEST_F(TextEffectsTest, CentredLineSweepsAndSettlesInTheColoursSet) {
  const std::string text = "Ok, you asked for it!!!";  // 23 characters
  console::SetColors(14, 0);
  platform::GotoXY(1, 3);
  console::SweepLine(text, true);

  EXPECT_EQ(Text(3, 30, 52), text);
  EXPECT_EQ(Text(3, 29, 29), " ");
  EXPECT_EQ(Text(3, 53, 53), " ");
  for (int column = 30; column <= 52; ++column) EXPECT_EQ(Attr(column, 3), 14) << column;
  EXPECT_EQ(console::CurrentFg, 14);
  EXPECT_EQ(console::CurrentBg, 0);
  // n + 4 steps of 50 milliseconds, then the line is ended.
  EXPECT_EQ(pausing.pauses, std::vector<unsigned>(27, 50));
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 4);
}

TEST_F(TextEffectsTest, BandRunsFromBlackOverGreyAndWhiteToTheFinalColour) {
  console::SetColors(10, 0);
  platform::GotoXY(1, 3);
  console::SweepLine("ABCDEFGHIJ", true);  // characters at columns 36..45
  // After step s = 3 (the seventh pause): A..C final, D white, E light grey, F dark
  // grey, G black, H not yet drawn.
  const auto& screen = pausing.screens.at(6);
  const uint8_t expected[] = {10, 10, 10, 15, 7, 8, 0, 0x07};
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(AttrIn(screen, 35 + p, 3), expected[p - 1]) << p;
  EXPECT_EQ(screen[2 * 80 + 35 + 7].Char, ' ');
}

TEST_F(TextEffectsTest, InTheIntroWindowTheLineIsCentredThereOnItsBackground) {
  platform::Window(7, 5, 73, 20);
  console::SetColors(1, 10);
  platform::ClrScr();
  console::SweepInWindow = true;
  console::SweepLine("O R V I X", true);  // 9 characters: x = 33 - 4, first at 30
  EXPECT_EQ(Text(5, 6 + 30, 6 + 38), "O R V I X");
  // The band keeps the window's light green background.
  const auto& screen = pausing.screens.at(4);
  EXPECT_EQ(AttrIn(screen, 6 + 31, 5), 15 + 16 * 10);
  EXPECT_EQ(AttrIn(screen, 6 + 30, 5), 1 + 16 * 10);
  EXPECT_EQ(platform::WhereY(), 2);
}

TEST_F(TextEffectsTest, OutsideTheWindowTheBandTrailsOnBlack) {
  console::SetColors(1, 10);
  platform::GotoXY(1, 2);
  console::SweepLine("AB", true);
  EXPECT_EQ(AttrIn(pausing.screens.at(4), 40, 2), 1 + 16 * 10);
  EXPECT_EQ(AttrIn(pausing.screens.at(4), 41, 2), 15);
}

TEST_F(TextEffectsTest, EmptyLineDrawsNothingButPausesAndEndsTheLine) {
  platform::GotoXY(5, 3);
  const auto before = host.Snapshot();
  console::SweepLine("", true);
  EXPECT_EQ(pausing.pauses, std::vector<unsigned>(4, 50));
  EXPECT_EQ(platform::WhereY(), 4);
  EXPECT_EQ(platform::WhereX(), 1);
  const auto after = host.Snapshot();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].Char, after[i].Char);
}

TEST_F(TextEffectsTest, WaitingKeyMakesBothEffectsReturnUntouched) {
  platform::GotoXY(1, 1);
  platform::Write("Hallo");
  platform::GotoXY(3, 7);
  platform::PushKey('x', 0x2D);
  console::SweepLine("Dies ist ein Text", true);
  console::WipeScreen();
  EXPECT_EQ(Text(1, 1, 5), "Hallo");
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_TRUE(pausing.pauses.empty());
  EXPECT_EQ(platform::WhereX(), 3);
  EXPECT_EQ(platform::WhereY(), 7);
  EXPECT_EQ(platform::KeysWaiting(), 1);
}

TEST_F(TextEffectsTest, KeyDuringTheSweepStopsItAfterTheCurrentStep) {
  pausing.pressAfter = 5;
  console::SetColors(14, 0);
  platform::GotoXY(1, 3);
  console::SweepLine("ABCDEFGHIJ", true);  // columns 36..45
  // Six steps ran (s = -3..2); the last one left A, B final and C..F in the band.
  EXPECT_EQ(pausing.pauses.size(), 5u);
  EXPECT_EQ(Text(3, 36, 42), "ABCDEF ");
  EXPECT_EQ(Attr(36, 3), 14);
  EXPECT_EQ(Attr(38, 3), 15);
  EXPECT_EQ(Attr(41, 3), 0);
  EXPECT_EQ(platform::WhereY(), 3);  // no line end
  EXPECT_EQ(platform::KeysWaiting(), 1);
}

TEST_F(TextEffectsTest, WipeFadesColumnByColumnChangingOnlyColoursThenClears) {
  console::SetColors(14, 1);
  platform::GotoXY(1, 1);
  platform::Write("Spalte1");
  platform::GotoXY(1, 25);
  platform::Write("Unten");
  console::SetColors(10, 0);
  console::WipeScreen();

  ASSERT_EQ(pausing.pauses, std::vector<unsigned>(80, 30));
  // After step 0: columns 1..4 black, dark grey, light grey, white; the rest untouched.
  const auto& first = pausing.screens[0];
  const uint8_t edge[] = {0, 8, 7, 15};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(AttrIn(first, 1 + k, 1), edge[k]);
    EXPECT_EQ(AttrIn(first, 1 + k, 25), edge[k]);
  }
  EXPECT_EQ(AttrIn(first, 5, 1), 14 + 16);
  EXPECT_EQ(first[0].Char, 'S');
  EXPECT_EQ(first[24 * 80].Char, 'U');
  // After step 77 the edge stands in the last three columns; the cell beyond is left.
  const auto& late = pausing.screens[77];
  EXPECT_EQ(AttrIn(late, 77, 10), 0);
  EXPECT_EQ(AttrIn(late, 78, 10), 0);
  EXPECT_EQ(AttrIn(late, 79, 10), 8);
  EXPECT_EQ(AttrIn(late, 80, 10), 7);
  // Finally the screen is cleared in the current colours.
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Attr(1, 1), 10);
  EXPECT_EQ(Attr(80, 25), 10);
}

TEST_F(TextEffectsTest, WipeWorksOnTheWholeScreenWhateverTheWindow) {
  platform::GotoXY(1, 1);
  platform::Write("Oben");
  platform::Window(10, 10, 20, 12);
  console::SetColors(7, 0);
  console::WipeScreen();
  EXPECT_EQ(AttrIn(pausing.screens[0], 1, 1), 0);
  // The clearing keeps to the window.
  EXPECT_EQ(Text(1, 1, 4), "Oben");
  EXPECT_EQ(Attr(1, 1), 0);
}

}  // namespace
