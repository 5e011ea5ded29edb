// The exchange file: its lines, the export's bytes, the import's reading and merging.
#include "exchange/exchange_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_fixture.h"

namespace {

using exchange::ExportObjects;
using exchange::ImportExchangeFile;
using Strings = std::vector<std::string>;

// Runs export and import against real files in a scratch folder and compares bytes or list
// contents with literal text. Export walks the list from its head into "sternkat.exp"; import
// reads a file line by line and merges each line into the same global list. That list is the
// shared state, so a test that needs an empty one calls FreeList and then CreateListHead before it
// imports. Objects() leaves the head out and renders the rest as exchange lines, which lets one
// notation serve both directions.
class ExchangeFileTest : public exchange_testing::ExchangeTest {};

// The head is exported like the other objects, so a fresh list still yields one line, ended by CR
// LF.
TEST_F(ExchangeFileTest, ExportOfTheHeadAloneWritesOneLine) {
  ExportObjects();
  EXPECT_EQ(ReadFile("sternkat.exp"), "MH;0;0;0\r\n");
}

TEST_F(ExchangeFileTest, ExportWritesEveryObjectInListOrder) {
  // A PS line carries planets, moons and name after its coordinates, an OP line one count, and the
  // other kinds the position alone. The name comes last and is written as it stands, so its own
  // semicolons and trailing blank survive.
  AppendPS(120, -45, 7, 5, 12, "Sol");
  Append(store::KindOP, 3, 0, -9)->PlanetsOrStars = 2;
  Append(store::KindBH, 0, 10, 20);
  AppendPS(-2147483647 - 1, 2147483647, 0, -1, 300, "a;b; c ");
  // The name is set to show that it does not reach the US line.
  Append(store::KindUS, 1, 1, 1)->Name = "ohne Bedeutung";
  Append(9, 5, 5, 5);  // a kind outside the nine writes no line
  Append(store::KindGS, 6, 6, 6);
  ExportObjects();
  EXPECT_EQ(ReadFile("sternkat.exp"),
            "MH;0;0;0\r\nPS;120;-45;7;5;12;Sol\r\nOP;3;0;-9;2\r\nBH;0;10;20\r\n"
            "PS;-2147483648;2147483647;0;-1;300;a;b; c \r\nUS;1;1;1\r\nGS;6;6;6\r\n");
}

TEST_F(ExchangeFileTest, LineEndsInsideANameNeverSplitItsLine) {
  // CR and LF are replaced one byte for one byte, so the pair before "d" turns into two question
  // marks and the name keeps its length.
  AppendPS(1, 2, 3, 4, 5, "a\rb\nc\r\nd");
  ExportObjects();
  EXPECT_EQ(ReadFile("sternkat.exp"), "MH;0;0;0\r\nPS;1;2;3;4;5;a?b?c??d\r\n");
  store::FreeList();
  store::CreateListHead();
  ImportExchangeFile();
  ASSERT_NE(store::ListHead->Next, nullptr);
  EXPECT_EQ(store::ListHead->Next->Name, "a?b?c??d");
  EXPECT_EQ(store::ListHead->Next->Next, nullptr) << "one object, no bogus second one";
}

TEST_F(ExchangeFileTest, ExportReplacesTheFileFoundWithoutRegardToCase) {
  // The old content is longer than the new line, so a file overwritten without being truncated
  // would fail the comparison.
  WriteFile("STERNKAT.EXP", "alter Inhalt, viel l\x84nger als die neue Datei\r\n");
  ExportObjects();
  EXPECT_EQ(ReadFile("STERNKAT.EXP"), "MH;0;0;0\r\n");
  auto files = std::filesystem::directory_iterator(".");
  EXPECT_EQ(std::distance(begin(files), end(files)), 1) << "no second file beside it";
}

TEST_F(ExchangeFileTest, AnExchangeFileThatIsTheCatalogueByAnotherNameIsNotWritten) {
  const std::string catalogue(48, '\x07');
  testing_support::WriteFile("Sternkat.dat", catalogue);
  testing_support::WriteFile("Sternkat.bak", catalogue + catalogue);
  testing_support::WriteFile("Sternkat.db", "Verlauf");
  for (int way = 0; way < 5; ++way) {
    SCOPED_TRACE(way);
    // Removes only the link of the round before, not the file it points to, and frees the name for
    // the next link.
    std::filesystem::remove("sternkat.exp");
    if (way == 0) std::filesystem::create_symlink("Sternkat.dat", "sternkat.exp");
    if (way == 1) std::filesystem::create_hard_link("Sternkat.dat", "sternkat.exp");
    if (way == 2) std::filesystem::create_symlink("Sternkat.bak", "sternkat.exp");
    if (way == 3) std::filesystem::create_symlink("Sternkat.db", "sternkat.exp");
    // The history's log is there only while it is open; its place counts all the same.
    if (way == 4) std::filesystem::create_symlink("Sternkat.db-wal", "sternkat.exp");
    // The refusal has to come before the file is opened for writing: truncating through the link
    // would already empty the catalogue, and in the last round opening would create the missing
    // log.
    EXPECT_EQ(ExitCodeOf([] { ExportObjects(); }), platform::ioerror::AccessDenied);
    EXPECT_EQ(testing_support::ReadFile("Sternkat.dat"), catalogue);
    EXPECT_EQ(testing_support::ReadFile("Sternkat.bak"), catalogue + catalogue);
    EXPECT_EQ(testing_support::ReadFile("Sternkat.db"), "Verlauf");
    EXPECT_FALSE(std::filesystem::exists("Sternkat.db-wal"));
  }
}

TEST_F(ExchangeFileTest, LinesAreReadFieldByField) {
  struct LineCase {
    std::string Line;
    Strings Expected;
  };
  const std::string longName(40, 'n');
  // Counts keep their low byte: 300 - 256 = 44, -1 becomes 255 and 258 becomes 2. Names are cut at
  // 30 characters. Coordinates are read leniently: "X: 1.234" gives 1234, "5-" gives -5 and a lone
  // "-" gives 0. Codes must match exactly in upper case and be followed by a semicolon, otherwise
  // the line adds nothing.
  const LineCase cases[] = {
      {"PS;1;2;3;4;5;Alpha", {"PS;1;2;3;4;5;Alpha"}},
      {"PS;1;2;3;300;-1;" + longName, {"PS;1;2;3;44;255;" + longName.substr(0, 30)}},
      {"PS;1;2;3;4;5;", {"PS;1;2;3;4;5;"}},
      {"OP;3;0;-9;2", {"OP;3;0;-9;2"}},
      {"OP;3;0;-9;258", {"OP;3;0;-9;2"}},
      {"BH;0;10;20", {"BH;0;10;20"}},
      {"NE;X: 1.234;5-;-", {"NE;1234;-5;0"}},
      {"SN;1;2", {"SN;1;0;2"}},  // a missing field reads 0 and the rest goes to Z
      {"UM;7;8;9", {"UM;7;8;9"}},
      {"MH;0;0;0", {}},  // merges into the head
      {"ps;1;2;3", {}},
      {"BH 1 2 3", {}},
      {"XX;1;2;3", {}},
      {";1;2;3", {}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Line);
    // Most cases share the position 1/2/3, so without a fresh list they would merge into one
    // another.
    store::FreeList();
    store::CreateListHead();
    exchange::MergeSession session;
    exchange::MergeExchangeLine(c.Line, session);
    EXPECT_EQ(Objects(), c.Expected);
    EXPECT_EQ(store::ListHead->Kind, store::KindMH);
  }
}

TEST_F(ExchangeFileTest, ImportIntoAnEmptyListReversesTheFileOrder) {
  // The text mixes CR LF with a bare LF and leaves the last line unended; all three forms are
  // accepted, and the two unreadable lines are skipped without ending the import.
  WriteFile("sternkat.exp",
            "MH;0;0;0\r\nPS;1;2;3;4;5;Alpha\r\nps;1;1;1\r\nOP;3;0;-9;2\nkeine Zeile\r\nBH;0;10;20");
  ImportExchangeFile();
  // Each new object goes directly behind the head, so the last line of the file comes first.
  EXPECT_EQ(Objects(), (Strings{"BH;0;10;20", "OP;3;0;-9;2", "PS;1;2;3;4;5;Alpha"}));
  EXPECT_EQ(Rows(1, 25), Strings(25, "")) << "a successful import shows nothing";
}

TEST_F(ExchangeFileTest, ExportThenImportRestoresTheList) {
  AppendPS(120, -45, 7, 5, 12, "Sol; Terra;");
  AppendPS(-1, -2, -3, 0, 0, "  ");
  Append(store::KindOP, 3, 0, -9)->PlanetsOrStars = 3;
  Append(store::KindSN, 2147483647, -2147483647 - 1, 0);
  const Strings original = Objects();
  ExportObjects();
  store::FreeList();
  store::CreateListHead();
  ImportExchangeFile();
  EXPECT_EQ(Objects(), Strings(original.rbegin(), original.rend()));

  // Importing it again into the list it came from changes nothing.
  const Strings imported = Objects();
  // Every position is now found in the list, so each line merges in place and nothing is inserted
  // or reordered.
  ImportExchangeFile();
  EXPECT_EQ(Objects(), imported);
}

TEST_F(ExchangeFileTest, LinesAtOnePlaceMergeByTheReportRule) {
  AppendPS(5, 5, 5, 0, 0, "noch kein Name");
  // BH does not displace the SN or the PS already at its position, while PS turns the US at 2/2/2
  // into a full system without moving it.
  WriteFile("sternkat.exp", DosLines({"SN;1;1;1", "BH;1;1;1", "US;2;2;2", "PS;2;2;2;3;4;Nova",
                                      "BH;5;5;5"}));
  ImportExchangeFile();
  EXPECT_EQ(Objects(), (Strings{"PS;2;2;2;3;4;Nova", "SN;1;1;1", "PS;5;5;5;0;0;"}));
}

TEST_F(ExchangeFileTest, Utf8FileIsReadInCodePage437) {
  // The bytes C3 B6 and C3 A4 are valid UTF-8 and become the single code page bytes 94 and 84.
  WriteFile("Sternkat.Exp", "PS;1;2;3;4;5;W\xC3\xB6lfe und B\xC3\xA4ren\nBH;1;1;1\n");
  ImportExchangeFile();
  EXPECT_EQ(Objects(), (Strings{"BH;1;1;1", "PS;1;2;3;4;5;W\x94lfe und B\x84ren"}));
}

TEST_F(ExchangeFileTest, Cp437FileIsReadByteForByte) {
  // A 94 without a lead byte and a C3 before CR are not valid UTF-8, so the file is taken as code
  // page text and no byte is converted.
  WriteFile("sternkat.exp", "PS;1;2;3;4;5;W\x94lfe \xC3\r\n");
  ImportExchangeFile();
  EXPECT_EQ(Objects(), Strings{"PS;1;2;3;4;5;W\x94lfe \xC3"});
}

TEST_F(ExchangeFileTest, RunningOutOfMemoryEndsTheImportWithTheMemoryScreen) {
  WriteFile("sternkat.exp", DosLines({"BH;1;1;1", "BH;2;2;2", "BH;3;3;3"}));
  // Two objects can be allocated and the third fails; those merged before the failure stay in the
  // list.
  platform::LimitAllocationsForTesting(2);
  EXPECT_EQ(ExitCodeOf([] { ImportExchangeFile(); }), 255);
  EXPECT_EQ(Objects(), (Strings{"BH;2;2;2", "BH;1;1;1"}));
}

TEST_F(ExchangeFileTest, MissingFileShowsTheMessageAndKeepsTheList) {
  Append(store::KindBH, 1, 1, 1);
  Keys("Enter");
  ImportExchangeFile();
  EXPECT_EQ(Rows(12, 12), Strings{"Kein 'Sternkat.Exp'-Exportdatei gefunden"});
  EXPECT_EQ(Objects(), Strings{"BH;1;1;1"});
  EXPECT_TRUE(host.ScriptDone()) << "the message waits for a key";
}

}  // namespace
