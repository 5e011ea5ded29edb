// The text console's window, wrapping, scrolling and colour semantics.
#include "platform/crt.h"

#include <gtest/gtest.h>

namespace {

using platform::CellAt;

class CrtTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetTextScreen(); }
  static std::string Chars(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(CellAt(c, row).Char);
    return s;
  }
};

TEST_F(CrtTest, WritingWrapsAtTheWindowEdgeAndScrollsInsideIt) {
  platform::Window(10, 5, 14, 6);  // 5 columns, 2 rows
  platform::Write("abcdefghijklm");
  // "abcde" scrolled out, "fghij" moved up, "klm" on the last row.
  EXPECT_EQ(Chars(5, 10, 14), "fghij");
  EXPECT_EQ(Chars(6, 10, 14), "klm  ");
  EXPECT_EQ(platform::WhereX(), 4);
  EXPECT_EQ(platform::WhereY(), 2);
  EXPECT_EQ(CellAt(9, 5).Char, ' ');  // nothing outside the window
  EXPECT_EQ(CellAt(15, 5).Char, ' ');
}

TEST_F(CrtTest, WritingTheBottomRightCellScrollsTheScreen) {
  platform::GotoXY(1, 1);
  platform::Write("top");
  platform::GotoXY(80, 25);
  platform::Write("x");
  EXPECT_EQ(CellAt(80, 24).Char, 'x');
  EXPECT_EQ(Chars(1, 1, 3), "   ");
  EXPECT_EQ(platform::CursorRow(), 25);
  EXPECT_EQ(platform::CursorColumn(), 1);
}

TEST_F(CrtTest, ClrEolClearsToTheWindowEdgeInTheCurrentAttribute) {
  platform::Write(std::string(80, '#'));
  platform::Window(1, 1, 40, 25);
  platform::GotoXY(1, 1);  // the row above was written before the window
  platform::TextAttr = 0x1E;
  platform::GotoXY(31, 1);
  platform::ClrEol();
  EXPECT_EQ(CellAt(30, 1).Char, '#');
  EXPECT_EQ(CellAt(31, 1).Char, ' ');
  EXPECT_EQ(CellAt(31, 1).Attr, 0x1E);
  EXPECT_EQ(CellAt(40, 1).Char, ' ');
  EXPECT_EQ(CellAt(41, 1).Char, '#');
}

TEST_F(CrtTest, GotoOutsideTheWindowIsIgnoredAndPositionsAreWindowRelative) {
  platform::Window(7, 5, 73, 20);
  platform::GotoXY(3, 2);
  EXPECT_EQ(platform::CursorColumn(), 9);
  EXPECT_EQ(platform::CursorRow(), 6);
  platform::GotoXY(68, 1);  // column 74 lies outside
  EXPECT_EQ(platform::WhereX(), 3);
  EXPECT_EQ(platform::WhereY(), 2);
}

TEST_F(CrtTest, ControlBytesAreGlyphsAndOnlyWriteLnEndsALine) {
  // A name out of a file: CR, LF, BS and BEL among its bytes.
  const std::string name = std::string("ok\r\b\b\b\b\bXX") + std::string(24, '\n') + "\a\x1b[2J";
  platform::Write(name);
  for (size_t i = 0; i < name.size(); ++i)
    EXPECT_EQ(CellAt(static_cast<int>(1 + i), 1).Char, static_cast<uint8_t>(name[i])) << i;
  EXPECT_EQ(platform::WhereX(), static_cast<int>(1 + name.size()));
  EXPECT_EQ(platform::WhereY(), 1);
  platform::WriteLn("z");
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 2);
  EXPECT_EQ(platform::RowAsUtf8(1).substr(0, 5), "ok\xE2\x99\xAA");  // CR shown as its note glyph
}

TEST_F(CrtTest, ColourSettersKeepTheOtherHalf) {
  platform::TextAttr = 0;
  platform::TextColor(14 + 128);  // yellow with the blink bit
  platform::TextBackground(12);   // only the low three bits: red
  EXPECT_EQ(platform::TextAttr, 0xCE);
  platform::TextColor(3);
  EXPECT_EQ(platform::TextAttr, 0x43);
}

TEST_F(CrtTest, ClrScrClearsOnlyTheWindowAndHomesTheCursor) {
  platform::Write(std::string(160, '#'));
  platform::Window(2, 1, 3, 1);
  platform::TextAttr = 0x20;
  platform::ClrScr();
  EXPECT_EQ(Chars(1, 1, 4), "#  #");
  EXPECT_EQ(CellAt(2, 1).Attr, 0x20);
  EXPECT_EQ(platform::WhereX(), 1);
}

}  // namespace
