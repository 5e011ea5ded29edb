// Tests of the hidden credits screen and the start-up of its module.
#include "console/credits.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_fixture.h"
#include "toolkit/text_effects.h"

namespace {

using CreditsTest = testing_support::HeadlessTest;

// The row as shown, with the blanks around a centred text taken off.
std::string Trimmed(int row) {
  std::string s = platform::RowAsUtf8(row);
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The first column of a row that holds a character.
int FirstColumn(int row) {
  for (int column = 1; column <= 80; ++column) {
    if (platform::CellAt(column, row).Char != ' ') return column;
  }
  return 0;
}

TEST_F(CreditsTest, EachPageWaitsForAKeyAndTheLastOneStays) {
  Keys("Enter\nEnter\nEnter\nEnter");
  console::ShowCredits();
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_FALSE(console::KeepTypeAhead);
  EXPECT_EQ(Trimmed(1), "gehörte Musikgruppen während des Programmierens:");
  EXPECT_EQ(Text(1, 17, 18), "ge");  // centred: 40 - 48 div 2 + 1
  EXPECT_EQ(Trimmed(10), "I have one last thing to say:");
  EXPECT_EQ(Trimmed(11), std::string(35, '.'));
  EXPECT_EQ(Trimmed(13).size(), 35u);
  EXPECT_EQ(Trimmed(13).substr(0, 10), ".........L");
  EXPECT_EQ(Trimmed(15), std::string(35, '.'));
  EXPECT_EQ(Trimmed(23), "-> TASTE <-");
  EXPECT_EQ(Attr(FirstColumn(2), 2), 14);    // a band in yellow
  EXPECT_EQ(FirstColumn(11), 24);            // 35 dots centred
  EXPECT_EQ(Attr(FirstColumn(11), 11), 12);  // in light red
  EXPECT_EQ(Attr(35, 23), 10);
}

TEST_F(CreditsTest, AScreenPerPage) {
  struct Case {
    const char* keys;  // the script runs out while this page waits for its key
    const char* title;
    int promptRow;
  } cases[] = {
      {"", "Ok, you asked for it!!!", 23},
      {"Enter", "-=> STERNKAT <=-", 23},
      {"Enter\nEnter", "Grüsse an:", 23},
  };
  for (const Case& c : cases) {
    platform::ResetTextScreen();
    Keys(c.keys);
    EXPECT_THROW(console::ShowCredits(), hosts::ScriptExhausted) << c.title;
    EXPECT_EQ(Trimmed(1), c.title);
    EXPECT_EQ(Trimmed(c.promptRow), "-> TASTE <-") << c.title;
  }
}

TEST_F(CreditsTest, AuthorPageLayout) {
  Keys("Enter");
  EXPECT_THROW(console::ShowCredits(), hosts::ScriptExhausted);
  EXPECT_EQ(Trimmed(2), "Version 1");
  EXPECT_EQ(Trimmed(3), "");
  EXPECT_EQ(Trimmed(4), "Programm von:");
  EXPECT_EQ(Trimmed(9), "team@sternkat.example");
  EXPECT_EQ(Trimmed(11), "Dank an:");
  EXPECT_NE(Trimmed(14), "");
  EXPECT_EQ(Trimmed(15), "");
}

TEST_F(CreditsTest, KeyPressedDuringAPageCutsThatPageShort) {
  // The x arrives while page 2 is drawn: page 2 takes it without a further key, and
  // page 3 is drawn in full and waits.
  Keys("Enter\nahead x");
  EXPECT_THROW(console::ShowCredits(), hosts::ScriptExhausted);
  EXPECT_EQ(Trimmed(1), "Grüsse an:");
  EXPECT_NE(Trimmed(19), "");
  EXPECT_EQ(Trimmed(23), "-> TASTE <-");
  EXPECT_EQ(console::LastKey, 'x');
}

TEST_F(CreditsTest, SkippedPageSpendsNoTimeOnEffects) {
  Keys("Enter\nEnter\nEnter\nEnter");
  console::ShowCredits();
  unsigned full = host.SleptMilliseconds();
  Keys("Enter\nahead x\nEnter\nEnter");
  console::ShowCredits();
  unsigned skipped = host.SleptMilliseconds() - full;
  EXPECT_TRUE(host.ScriptDone());
  // Page 2's wipe (80 steps of 30 ms) and its sweeps are all left out.
  EXPECT_LE(skipped + 80 * 30, full);
  EXPECT_GT(skipped, 0u);
}

TEST_F(CreditsTest, StartUpShowsTheCreditsOnlyForTheExactWord) {
  struct Case {
    const char* argument;
    bool shown;
  } cases[] = {{"gribbelzon", true},
               {"Gribbelzon", false},
               {"gribbelzon2", false},
               {"gribbel", false},
               {"", false}};
  for (const Case& c : cases) {
    platform::ResetTextScreen();
    platform::SetCommandLine({"sternkat", c.argument});
    console::SweepInWindow = true;
    if (c.shown) Keys("Enter\nEnter\nEnter\nEnter");
    console::InitEffectsAndCredits();
    EXPECT_FALSE(console::SweepInWindow) << c.argument;
    EXPECT_TRUE(host.ScriptDone()) << c.argument;
    EXPECT_EQ(Trimmed(23) == "-> TASTE <-", c.shown) << c.argument;
  }
}

}  // namespace
