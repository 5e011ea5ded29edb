// Reading the command line of the "--" commands: where options may stand, their values,
// operands after "--", and every way a call can be wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/run_command_line.h"

namespace {

using Args = std::vector<std::string>;

// Each row pairs a call, given without the program name, with the command, operands and options
// that parsing must yield. The rows turn on which options take a value: --katalog takes the
// argument after it, even "-h", while --probe takes none, so "b.exp" after it stays an operand.
TEST(CommandLineTest, OptionsStandAnywhereAndApplyToTheWholeCall) {
  struct Case {
    Args Arguments;
    std::string Command;
    Args Operands;
    std::vector<std::pair<std::string, std::string>> Options;
  };
  const Case cases[] = {
      {{"--import", "a.txt", "--probe", "b.exp"},
       "--import",
       {"a.txt", "b.exp"},
       {{"--probe", ""}}},
      {{"--katalog", "k.dat", "--liste"}, "--liste", {}, {{"--katalog", "k.dat"}}},
      {{"--export", "csv", "--bezug=1,-2,3", "out.csv"},
       "--export",
       {"csv", "out.csv"},
       {{"--bezug", "1,-2,3"}}},
      {{"--karte", "--bereich", "100", "k.png", "--", "--breit"},
       "--karte",
       {"k.png", "--breit"},
       {{"--bereich", "100"}}},
      {{"--import", "-a", "--bericht"}, "--import", {"-a"}, {{"--bericht", ""}}},
      {{"--import", "-", "--anlegen"}, "--import", {"-"}, {{"--anlegen", ""}}},
      {{"--karte", "-", "--format=svg"}, "--karte", {"-"}, {{"--format", "svg"}}},
      // --help before "--", or -h, is the usage text alone, whatever else the call holds.
      {{"--import", "a.txt", "--gibtsnicht", "--help"}, "--help", {}, {}},
      {{"--export", "csv", "--mitte", "1", "-h"}, "--help", {}, {}},
      {{"--import", "--", "--help", "-h"}, "--import", {"--help", "-h"}, {}},
      {{"--liste", "--katalog", "-h"}, "--liste", {}, {{"--katalog", "-h"}}},
  };
  for (const Case& c : cases) {
    // The trace reads the first two arguments, so a row needs at least two.
    SCOPED_TRACE(c.Arguments[0] + " " + c.Arguments[1]);
    const cli::CommandLine line = cli::ParseCommandLine(c.Arguments);
    EXPECT_EQ(line.Command, c.Command);
    EXPECT_EQ(line.Operands, c.Operands);
    // The loop below looks only for the expected options; comparing the sizes catches a surplus
    // one.
    EXPECT_EQ(line.Options.size(), c.Options.size());
    for (const auto& [name, value] : c.Options) {
      EXPECT_TRUE(line.Has(name)) << name;
      EXPECT_EQ(line.Value(name), value) << name;
    }
  }
}

// Messages are compared whole, so a change of wording in the parser has to be repeated here. A
// known option under the wrong command, such as --probe with --liste, must be told apart from an
// unknown one.
TEST(CommandLineTest, WrongCallsAreUsageErrorsThatSayWhy) {
  struct Case {
    Args Arguments;
    const char* Message;
  };
  const Case cases[] = {
      {{"--import", "--gibtsnicht"},
       "Unbekannte Option --gibtsnicht. Eine Übersicht gibt »sternkat --help«."},
      {{"--liste", "--katalog"}, "Die Option --katalog braucht einen Wert."},
      {{"--liste", "--sortiert=ja"}, "Die Option --sortiert nimmt keinen Wert."},
      {{"--liste", "--probe"}, "Die Option --probe gilt nicht für --liste."},
      {{"--version", "--katalog", "x"}, "Die Option --katalog gilt nicht für --version."},
      {{"--liste", "--karte", "x.pcx"}, "Nur ein Befehl je Aufruf: --liste und --karte."},
      {{"--probe", "a.txt"}, "Kein Befehl angegeben. Eine Übersicht gibt »sternkat --help«."},
  };
  for (const Case& c : cases) {
    try {
      cli::ParseCommandLine(c.Arguments);
      // Reached only when parsing returns normally. The failure is not fatal, so the remaining
      // rows still run.
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const cli::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

TEST(CommandLineTest, PointsNumbersAndKindsAreCheckedWhole) {
  // Both ends of the 32-bit range are valid coordinates; 2147483648 in the list below is one too
  // many.
  const cli::Point p = cli::ParsePoint("--mitte", "-2147483648,0,2147483647");
  EXPECT_EQ(p.X, INT32_MIN);
  EXPECT_EQ(p.Y, 0);
  EXPECT_EQ(p.Z, INT32_MAX);
  EXPECT_EQ(cli::ParseNumber("--bereich", "100", 100, 1000), 100);
  for (const char* bad : {"1,2", "1,2,3,4", "1,,3", "1,2,x", "1,2,2147483648", " 1,2,3", "1,2,3 "})
    EXPECT_THROW(cli::ParsePoint("--mitte", bad), cli::UsageError) << bad;
  // 99 and 1001 lie just outside the inclusive limits. "1e3" and "100x" are refused although 1000
  // and the leading 100 would be in range, because the whole text must be a plain number.
  for (const char* bad : {"99", "1001", "", "1e3", "+-5", "100x"})
    EXPECT_THROW(cli::ParseNumber("--bereich", bad, 100, 1000), cli::UsageError) << bad;
  // The result holds one flag per kind, not the order typed: PS sets the first, bh, accepted in
  // lower case, the third, and MH the last.
  EXPECT_EQ(cli::ParseKinds("--arten", "PS,bh,MH"),
            (std::vector<bool>{true, false, true, false, false, false, false, false, true}));
  // The trailing comma leaves an empty kind, which is an error and not ignored.
  EXPECT_THROW(cli::ParseKinds("--arten", "PS,"), cli::UsageError);
  EXPECT_THROW(cli::ParseKinds("--arten", "XY"), cli::UsageError);
}

TEST(CommandLineTest, OnlyAFirstArgumentWithTwoDashesIsACommandLineCall) {
  // Here the program name comes first, so the second element decides. An unknown "--x" counts too,
  // since only the form is judged, whereas a bare "--" does not.
  EXPECT_TRUE(cli::IsCommandLineCall({"sternkat", "--liste"}));
  EXPECT_TRUE(cli::IsCommandLineCall({"sternkat", "--x"}));
  for (const Args& modes : {Args{"sternkat"}, Args{"sternkat", "--"}, Args{"sternkat", "-l"},
                            Args{"sternkat", "-a", "--liste"}, Args{"sternkat", "fx"},
                            Args{"sternkat", "-qz"}, Args{"sternkat", "-"}})
    EXPECT_FALSE(cli::IsCommandLineCall(modes)) << modes.size();
}

}  // namespace
