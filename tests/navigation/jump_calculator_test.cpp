// The jump calculator: its rounding and fuel rules, its screen, its keys and its exit.
#include "navigation/jump_calculator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "support/headless_fixture.h"
#include "toolkit/reference_point.h"

namespace {

using navigation::CalculateJumps;
using navigation::Fuel;
using navigation::RoundQuotient;

TEST(RoundQuotientTest, RoundsHalvesUpAndTruncatesNegativeQuotients) {
  struct Case {
    double X;
    int64_t Expected;
  };
  const Case cases[] = {
      {2.5, 3},          {2.4, 2},           {29.0 / 3, 10},   {20.0, 20},
      {0.0, 0},          {-4.5, -4},         {-4.9, -4},       {-29.0 / 3, -9},
      {-20.0, -20},      {0.5, 1},           {4294967295.0, 4294967295},
      {3000000000.5, 3000000001}, {-4294967295.0 / 2, -2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundQuotient(c.X), c.Expected) << "x = " << c.X;
}

TEST(FuelTest, FollowsTheFormulaForSmallAndLargeShips) {
  struct Case {
    double Length, Size, Expected;
  };
  // Length 46.91 makes the length term exactly 1 before scaling.
  const Case cases[] = {
      {20, 450000, 0.227611},           // the default ship on a jump of 20
      {0, 450000, 0.223912},            // a jump of length 0 still costs the fixed part
      {46.91, 500000, 0.373187},        // 500 000 exactly is not scaled: (1 + 2) x ...
      {46.91, 1000000, 1.492748},       // twice as big: the length term counts 4 times
      {46.91, 0, 0.0},                  // no ship, no fuel
      {46.91, -500000, -0.373187},      // a negative size is computed as it is
      {70710.678, 450000, 5.779976e+11},  // long jumps grow with the fourth power
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Fuel(c.Length, c.Size), c.Expected, std::abs(c.Expected) * 1e-5 + 1e-6)
        << "length " << c.Length << ", size " << c.Size;
}

class JumpCalculatorTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    console::RefX = console::RefY = console::RefZ = 0;
  }

  static store::SpaceObject Target(int32_t x, int32_t y, int32_t z) {
    store::SpaceObject target;
    target.X = x;
    target.Y = y;
    target.Z = z;
    return target;
  }

  // A fresh fixture for the next case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }

  // Runs the calculator until the script is used up and leaves its screen for inspection.
  void RunUntilScriptEnds(const store::SpaceObject& target) {
    EXPECT_THROW(CalculateJumps(target), hosts::ScriptExhausted);
  }

  // The number fields that the calculator writes.
  static std::string Start(int row) { return Text(row, 19, 25); }
  static std::string Goal(int row) { return Text(row, 51, 57); }
  static std::string Delta(int row) { return Text(row, 73, 79); }
  static std::string Jump(int row) { return Text(row, 23, 29); }
  static std::string Correction(int row) { return Text(row, 61, 67); }
  static std::string Distance() { return Text(6, 38, 48); }
  static std::string Size() { return Text(8, 38, 48); }
  static std::string Jumps() { return Text(10, 38, 42); }
  static std::string JumpFuel() { return Text(18, 23, 32); }
  static std::string CorrectionFuel() { return Text(18, 61, 70); }
  static std::string TotalFuel() { return Text(20, 32, 46); }
};

TEST_F(JumpCalculatorTest, DefaultsShowTheWholeScreenForATargetAt100) {
  RunUntilScriptEnds(Target(100, 0, 0));

  const std::string gap(22, ' ');
  EXPECT_EQ(Text(1, 1, 28), "Sternkat-Sprungberechnungen ");
  EXPECT_EQ(Row(2),
            "Startpunkt (1) X:       0        Zielpunkt (4) X:     100      delta X:     100 ");
  EXPECT_EQ(Row(3),
            "           (2) Y:       0                  (5) Y:       0            Y:       0 ");
  EXPECT_EQ(Text(6, 1, 48), "Entfernung zwischen Start und Ziel :     100.000");
  EXPECT_EQ(Text(8, 1, 48), "(G)röße des springenden Schiffes   :  450000.000");
  EXPECT_EQ(Text(10, 1, 42), "(A)nzahl der gewünschten Sprünge   :     5");
  EXPECT_EQ(Text(12, 1, 67),
            "Benötigt..........X :      20         und ein...........X :      20");
  EXPECT_EQ(Text(13, 1, 67),
            "werden............Y :       0         Positions-........Y :       0");
  EXPECT_EQ(Text(14, 1, 67),
            "4 Sprünge.........Z :       0         korrektursprung...Z :       0");
  EXPECT_EQ(Text(16, 1, 54), "[ S 20 / 0 / 0 ]" + gap + "[ S 20 / 0 / 0 ]");
  EXPECT_EQ(Text(18, 1, 70),
            "Treibstoffverbrauch :      0.228      Treibstoffverbrauch :      0.228");
  EXPECT_EQ(Text(20, 1, 46), "Gesamter Treibstoffverbrauch :         1.13806");
}

TEST_F(JumpCalculatorTest, ColoursTitleLabelsKeyLettersAndValues) {
  RunUntilScriptEnds(Target(100, 0, 0));
  struct Cell {
    int Column, Row;
    uint8_t Attr;
  };
  const Cell cells[] = {
      {1, 1, 0x0C},   // title light red
      {1, 2, 0x0A},   // labels light green
      {13, 2, 0x0E},  // key letters yellow
      {45, 4, 0x0E},  {2, 8, 0x0E},  {2, 10, 0x0E},
      {3, 8, 0x0A},   {25, 2, 0x09},  // values light blue
      {79, 2, 0x09},  {43, 12, 0x09}, {1, 14, 0x09},
      {3, 14, 0x0A},  // " Sprünge" light green
      {1, 16, 0x0A},  {5, 16, 0x09},  {7, 16, 0x0A}, {10, 16, 0x09},  // vector brackets, numbers
      {32, 18, 0x09}, {46, 20, 0x09},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(Attr(c.Column, c.Row), c.Attr) << "column " << c.Column << ", row " << c.Row;
}

TEST_F(JumpCalculatorTest, SplitsTheTripIntoRoundedJumpsAndACorrection) {
  struct Case {
    int32_t DeltaX;
    const char* Jumps;
    const char *J, *C, *Left;
  };
  // Positive quotients round with halves up, negative ones are truncated toward zero.
  const Case cases[] = {
      {29, "3", "     10", "      9", "2 Sprünge"},
      {-29, "3", "     -9", "    -11", "2 Sprünge"},
      {10, "4", "      3", "      1", "3 Sprünge"},
      {-10, "4", "     -2", "     -4", "3 Sprünge"},
      {100, "1", "    100", "    100", "0 Sprünge"},
  };
  for (const Case& c : cases) {
    Restart();
    Keys(std::string("A\ntext:") + c.Jumps + "\nEnter");
    RunUntilScriptEnds(Target(c.DeltaX, 0, 0));
    EXPECT_EQ(Jump(12), c.J) << "delta " << c.DeltaX << " in " << c.Jumps;
    EXPECT_EQ(Correction(12), c.C) << "delta " << c.DeltaX << " in " << c.Jumps;
    EXPECT_EQ(Text(14, 1, 9), c.Left) << "delta " << c.DeltaX << " in " << c.Jumps;
  }
}

TEST_F(JumpCalculatorTest, OneJumpCostsOnlyTheCorrectionJump) {
  Keys("A\ntext:1\nEnter");
  RunUntilScriptEnds(Target(100, 0, 0));
  // Fuel(100) for the default ship; no regular jump adds to it.
  EXPECT_EQ(CorrectionFuel(), "     2.536");
  EXPECT_EQ(TotalFuel(), "        2.53590");
}

TEST_F(JumpCalculatorTest, LargeComponentsNeitherWrapInSquaresNorInDifferences) {
  // A jump of (50 000, 50 000, 0): the squares leave 32 bits.
  RunUntilScriptEnds(Target(250000, 250000, 0));
  EXPECT_EQ(Distance(), " 353553.391");
  EXPECT_EQ(Jump(12), "  50000");
  EXPECT_EQ(Jump(13), "  50000");

  // Start and target at the two ends of the 32-bit range: the true difference, whose
  // text runs on past the end of the row as the console wraps it.
  Restart();
  console::RefX = INT32_MIN;
  console::RefY = INT32_MAX;
  RunUntilScriptEnds(Target(INT32_MAX, INT32_MIN, 0));
  EXPECT_EQ(Text(2, 73, 80), " 4.29496");  // " 4.294967E+09"
  EXPECT_EQ(Text(3, 73, 80), "-4294967");  // "-4294967295"
  EXPECT_EQ(Text(16, 1, 32), "[ S 858993459 / -858993459 / 0 ]");
  EXPECT_EQ(Text(12, 61, 69), "858993459");  // 4 294 967 295 - 4 x 858 993 459
  EXPECT_EQ(console::RefX, INT32_MIN);       // the reference point is left alone
}

TEST_F(JumpCalculatorTest, EditsCoordinatesOnCopies) {
  store::SpaceObject* stored = Append(store::KindBH, 100, 0, 0);
  Keys("1\ntext:-50\nEnter\n6\ntext:7\nEnter");
  RunUntilScriptEnds(*stored);
  EXPECT_EQ(Start(2), "    -50");
  EXPECT_EQ(Goal(4), "      7");
  EXPECT_EQ(Delta(2), "    150");
  EXPECT_EQ(Delta(4), "      7");
  EXPECT_EQ(console::RefX, 0);
  EXPECT_EQ(stored->X, 100);
  EXPECT_EQ(stored->Z, 0);
}

TEST_F(JumpCalculatorTest, ShipSizeAboveHalfAMillionScalesTheLengthTerm) {
  Keys("g\ntext:1000000\nEnter");
  RunUntilScriptEnds(Target(100, 0, 0));
  EXPECT_EQ(Size(), "1000000.000");
  // ((20 / 46.91)^4 x 4 + 2) x 3600 x 1 000 000 / 14 469 958 184.59375
  EXPECT_EQ(JumpFuel(), "     0.530");
}

TEST_F(JumpCalculatorTest, RefusesJumpCountsOutside1To32767) {
  Keys("A\ntext:65537\nEnter");
  RunUntilScriptEnds(Target(100, 0, 0));
  EXPECT_EQ(Jumps(), "_____") << "the count is asked again";
  EXPECT_EQ(Text(14, 1, 9), "4 Sprünge") << "the count stays as it was";

  Restart();
  Keys("a\ntext:65537\nEnter\ntext:0\nEnter\n-\n3\nEnter\ntext:32767\nEnter");
  RunUntilScriptEnds(Target(100, 0, 0));
  EXPECT_EQ(Jumps(), "32767");
  EXPECT_EQ(Text(14, 1, 13), "32766 Sprünge");
}

TEST_F(JumpCalculatorTest, ExtendedKeysOnlyRedraw) {
  // Home and F7 carry the codes of "G" and "A"; F1 that of ";".
  Keys("Home\nF7\nF1\nLeft");
  RunUntilScriptEnds(Target(100, 0, 0));
  EXPECT_EQ(Size(), " 450000.000");
  EXPECT_EQ(Jumps(), "    5");
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(JumpCalculatorTest, ShowsHugeValuesInExponentForm) {
  RunUntilScriptEnds(Target(250000, 250000, 0));
  EXPECT_EQ(Text(18, 23, 35), " 5.779975E+11");
}

TEST_F(JumpCalculatorTest, EscClearsTheScreenAndFxWipesIt) {
  struct Case {
    const char* Argument;
    bool Wipes;
  };
  for (const Case c : {Case{"", false}, Case{"fx", true}, Case{"FX", false}}) {
    Restart();
    platform::SetCommandLine({"sternkat", c.Argument});
    Keys("Esc");
    const unsigned sleptBefore = host.SleptMilliseconds();
    CalculateJumps(Target(100, 0, 0));
    EXPECT_TRUE(host.ScriptDone()) << c.Argument;
    EXPECT_EQ(Row(1).find_first_not_of(' '), std::string::npos) << c.Argument;
    EXPECT_EQ(Row(20).find_first_not_of(' '), std::string::npos) << c.Argument;
    // The wipe runs in 80 steps of 30 milliseconds; a plain clear takes no time.
    EXPECT_EQ(host.SleptMilliseconds() - sleptBefore >= 80 * 30, c.Wipes) << c.Argument;
  }
}

}  // namespace
