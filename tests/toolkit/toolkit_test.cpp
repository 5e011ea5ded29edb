// The console primitives: number formatting, digit reading, colours, keys, message bar.
#include "toolkit/toolkit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

namespace {

using console::RealToStr;

// Values below 1e9 are written in fixed form, padded on the left to IntWidth + Decimals but never
// shortened to it. From 1e9 up the exponent form takes over and has the same 13 characters
// whatever widths are passed. A negative value that rounds to zero loses its minus, as -0.4 does.
TEST(RealToStrTest, FixedAndExponentForms) {
  struct Case {
    double Value;
    uint8_t IntWidth, Decimals;
    const char* Expected;
  };
  const Case cases[] = {
      {999999999.4, 7, 0, "999999999"},       // wider than the field, not cut
      {1e9, 7, 0, " 1.000000E+09"},
      {1234567890, 1, 0, " 1.234567E+09"},    // the last fraction digits are cut, not rounded
      {1.23456789e15, 8, 3, " 1.234567E+15"},
      {-2500000000.0, 7, 0, "-2500000000"},   // every negative value is written in fixed form
      {2.5, 1, 0, "3"},                       // halves round away from zero
      {-2.5, 1, 0, "-3"},
      {1.125, 3, 2, " 1.13"},
      {0.0, 8, 2, "      0.00"},
      {20.0, 7, 0, "     20"},
      {0.22761, 7, 3, "     0.228"},          // width is IntWidth + Decimals
      {1.138059, 10, 5, "        1.13806"},
      {0.285, 1, 2, "0.28"},                  // the binary value lies below the half
      {9.5, 1, 0, "10"},
      {-0.4, 1, 0, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RealToStr(c.Value, c.IntWidth, c.Decimals), c.Expected)
        << c.Value << " " << int(c.IntWidth) << " " << int(c.Decimals);
}

// The decimal text of Value rounded half away from zero at Decimals, worked out from its
// exact decimal expansion, which 80 decimals hold whole for every value tested here.
std::string ExactlyRounded(double value, int decimals) {
  // 128 characters are enough because the values stay near or below 1e9: at most ten digits, the
  // point, 80 decimals and the terminator.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.80f", std::fabs(value));
  std::string digits(buffer);
  const size_t point = digits.find('.');
  // The point is left out so that a carry can run straight from the decimals into the integer
  // digits.
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, decimals);
  // The first dropped digit settles the rounding because the expansion is exact. 2.675 is stored
  // slightly below its decimal text, so the digit after two decimals is 4 and the result is 2.67.
  if (digits[point + 1 + decimals] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    // Every kept digit was a 9. 99.995 at one decimal keeps 999, which turns into 000 and then
    // 1000.
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i];
  }
  // Splitting from the right stays correct when the carry has added a digit: 1000 with one decimal
  // gives 100.0.
  std::string text = kept.substr(0, kept.size() - decimals);
  if (decimals > 0) text += "." + kept.substr(kept.size() - decimals);
  // The minus depends on the rounded digits, so -0.004 gives 0.00 at two decimals but -0.004 at
  // three.
  if (value < 0 && kept.find_first_not_of('0') != std::string::npos) text.insert(0, "-");
  return text;
}

TEST(RealToStrTest, HalvesAreTiesOnlyWhereTheBinaryValueIsExactlyHalfway) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(5);
  std::vector<double> values = {0.125,       0.375,  2.675,   1.005,  0.005,  999999999.995,
                                1e9 - 0.005, 0.0005, 12.3445, -0.125, -0.004, 99.995};
  // Distances as the list has them, exact ties, and their neighbours on both sides.
  for (int i = 0; i < 5000; ++i) {
    values.push_back(std::sqrt(static_cast<double>(random() % 4000000000000ull)));
    // Sixteenths: halfway at 0 to 3 decimals for some of them.
    const double tie =
        static_cast<double>(random() % 1000000) + static_cast<double>(random() % 16) / 16.0;
    // Sixteenths are exact in binary, so 2.5 is a true tie and gives 3 at no decimals, while its
    // neighbour just below must give 2.
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 2e9));
    // An integer below 2^53 fits a double exactly and ldexp only shifts it, which gives values
    // below 2^29 with up to 24 binary places.
    values.push_back(std::ldexp(static_cast<double>(random() % (1ull << 53)), -24));
  }
  for (double v : values) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
      // The limit applies to the value before rounding: 999999999.995 at no decimals is still
      // expected in fixed form, as 1000000000.
      if (v >= 1e9) continue;  // the exponent form
      EXPECT_EQ(RealToStr(v, 1, static_cast<uint8_t>(decimals)), ExactlyRounded(v, decimals))
          << std::setprecision(20) << v << " with " << decimals;
    }
  }
}

TEST(RealToStrTest, ResultsLongerThanAStringCanHoldAreCutAt255) {
  // The full width would be 260: 248 spaces and the 12 characters of 1.5000000000. The cut takes
  // the last five zeros.
  EXPECT_EQ(RealToStr(1.5, 250, 10), std::string(248, ' ') + "1.50000");
  // Being negative, the value is written in fixed form with all its 309 integer digits, so the cut
  // falls among them and no decimals remain.
  const std::string huge = RealToStr(-1.7976931348623157e308, 1, 255);
  EXPECT_EQ(huge.size(), 255u);
  EXPECT_EQ(huge.substr(0, 18), "-17976931348623157");
}

// A minus at any position negates the whole number. The digits wrap modulo 2^32 and are read as
// signed: 99999999999 less 23 times 4294967296 is 1215752191.
TEST(DigitsToLongTest, TakesEveryDigitAndAMinusAnywhere) {
  struct Case {
    const char* Text;
    int32_t Expected;
  };
  const Case cases[] = {
      {"X: 1.234", 1234}, {"12-3", -123}, {"-", 0},         {"a1b2", 12},
      {"", 0},            {"12-", -12},   {"2147483647", 2147483647},
      {"4294967296", 0},  // wraps modulo 2^32
      {"2147483648", INT32_MIN}, {"-2147483648", INT32_MIN}, {"99999999999", 1215752191},
  };
  for (const Case& c : cases) EXPECT_EQ(console::DigitsToLong(c.Text), c.Expected) << c.Text;
}

// Only the low 16 bits count, read as signed, so 32768 becomes -32768 and 65539 leaves 3.
TEST(StrToIntTest, TakesEveryDigitAndWrapsModulo65536) {
  struct Case {
    const char* Text;
    int16_t Expected;
  };
  const Case cases[] = {
      {"7", 7},          {"a1b2", 12},
      {"", 0},           {"32767", 32767},
      {"32768", -32768}, {"65539", 3},
      {"2147483648", 0}, {"12345678901234567890", 2770},  // past the 32 bits of an int
  };
  for (const Case& c : cases) EXPECT_EQ(console::StrToInt(c.Text), c.Expected) << c.Text;
}

TEST(ToolkitTest, SmallConversions) {
  EXPECT_EQ(console::IntToStr(-45), "-45");
  EXPECT_EQ(console::IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(console::RepeatStr("_", 0), "");
  EXPECT_EQ(console::RepeatStr("ab", 3), "ababab");
  // 600 characters would be due; the result stops at 255, in the middle of a repeat.
  EXPECT_EQ(console::RepeatStr("abcdef", 100).size(), 255u);
  EXPECT_EQ(console::StrToInt("7"), 7);
  EXPECT_DOUBLE_EQ(console::RealPower(10.0, 3), 1000.0);
  EXPECT_DOUBLE_EQ(console::RealPower(2.5, 0), 1.0);
  EXPECT_FALSE(console::FileExists(""));
}

TEST(ToolkitFileTest, FileExistsForEveryFileThatCanBeRead) {
  testing_support::ScratchFolder folder;
  testing_support::WriteFile("rw.txt", "x");
  testing_support::WriteFile("ro.txt", "x");
  // Without write permission the file must still be found, so the check may not ask for write
  // access.
  chmod("ro.txt", 0444);
  mkdir("folder", 0755);
  EXPECT_TRUE(console::FileExists("rw.txt"));
  EXPECT_TRUE(console::FileExists("ro.txt"));
  EXPECT_FALSE(console::FileExists("folder"));
  EXPECT_FALSE(console::FileExists("missing.txt"));
  if (geteuid() != 0) {  // root reads every file
    // The file is still there but its owner may only write it, and that counts as not existing.
    chmod("rw.txt", 0200);
    EXPECT_FALSE(console::FileExists("rw.txt"));
  }
}

class ToolkitScreenTest : public testing_support::HeadlessTest {};

TEST_F(ToolkitScreenTest, SetColorsGivesFgPlus16TimesBgAndBrightBackgrounds) {
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      EXPECT_EQ(console::SetColors(static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)), "");
      // The background uses all four high bits, so 15 on 15 gives 255.
      EXPECT_EQ(platform::TextAttr, fg + 16 * bg);
    }
  EXPECT_EQ(console::CurrentFg, 15);
  EXPECT_EQ(console::CurrentBg, 15);
  // Setting a bright background colour does not switch the display mode; only the DisableBlink
  // call below does.
  EXPECT_FALSE(platform::BrightBackgrounds());
  console::DisableBlink();
  EXPECT_TRUE(platform::BrightBackgrounds());
}

// F3 has scan code 61 and the equals sign has character code 61, so LastKey alone cannot separate
// them and callers need LastKeyExtended too.
TEST_F(ToolkitScreenTest, WaitKeyTellsF3FromTheEqualsSign) {
  Keys("F3\n=");
  console::WaitKey();
  EXPECT_EQ(console::LastKey, 61);
  EXPECT_TRUE(console::LastKeyExtended);
  console::WaitKey();
  EXPECT_EQ(console::LastKey, 61);
  EXPECT_FALSE(console::LastKeyExtended);
}

TEST_F(ToolkitScreenTest, TypeAheadIsKeptOnlyWhileKeepTypeAheadIsSet) {
  platform::PushKey('a', 0);
  platform::PushExtendedKey(platform::scan::Up);
  // This key comes from the script and not from PushKey, because a pushed key would be thrown away
  // together with Up.
  Keys("b");
  console::KeepTypeAhead = true;
  console::WaitKey();
  EXPECT_EQ(console::LastKey, 'a');
  console::KeepTypeAhead = false;
  console::WaitKey();  // Up is thrown away and a new key awaited
  EXPECT_EQ(console::LastKey, 'b');
  EXPECT_FALSE(console::LastKeyExtended);
}

TEST_F(ToolkitScreenTest, ShowMessageFillsRows11To13InWhiteOnLightRed) {
  platform::GotoXY(1, 11);
  // Filling row 11 first shows that the message bar really blanks it.
  platform::Write(std::string(80, '#'));
  // ShowMessage waits for a key before it returns, so one must be supplied beforehand; it ends up
  // in LastKey as 27.
  Keys("Esc");
  console::ShowMessage("Hallo");
  EXPECT_EQ(Row(11), std::string(80, ' '));
  EXPECT_EQ(Row(12).substr(0, 6), "Hallo ");
  EXPECT_EQ(Row(13), std::string(80, ' '));
  // Column 80 is checked because the colour has to reach the right edge, far beyond the text.
  EXPECT_EQ(Attr(80, 11), 15 + 16 * 12);
  EXPECT_EQ(Attr(80, 13), 15 + 16 * 12);
  EXPECT_EQ(platform::WhereY(), 13);
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(console::LastKey, 27);
}

}  // namespace
