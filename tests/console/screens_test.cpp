// Tests of the statistics window, the info screen and the help viewer.
#include "console/screens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/program_dir.h"
#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using console::LastKey;

// Foreground values of a text attribute, which is foreground + 16 * background; used alone they
// stand on black, background 0.
constexpr uint8_t Yellow = 14, LightGreen = 10, LightRed = 12;

// A test writes the help file under a relative name to have it in the current folder, or under
// bin/ to have it beside the program. gtest builds a new fixture object for each test, so no help
// file is carried over from one test to another.
class ScreensTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    folder_ = scratch_.Path();
    fs::create_directories(folder_ / "bin");
    // The program "lives" in bin/, where nothing is installed unless a test puts it there.
    platform::SetCommandLine({(folder_ / "bin" / "sternkat").string()});
  }
  void TearDown() override {
    HeadlessTest::TearDown();
  }
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    // The qualified name is needed: the member hides the namespace function, and an unqualified
    // call would call itself without end.
    testing_support::WriteFile(path, bytes);
  }
  // A help file of seven pages whose titles read "Seite 1" to "Seite 7".
  static std::string SevenPages() {
    // Text before the first [START] and between a [STOP] and the next [START] belongs to no page
    // and must not appear on the screen.
    std::string text = "Vorspann ohne Seite\r\n";
    for (int page = 1; page <= 7; ++page) {
      text += "[START]\r\nSeite " + std::to_string(page) + "\r\nInhalt " + std::to_string(page) +
              "\r\n[STOP]\r\nZwischentext\r\n";
    }
    return text;
  }
  testing_support::ScratchFolder scratch_;
  fs::path folder_;
};

// --- Statistics ---

TEST_F(ScreensTest, StatisticsOfAListHoldingOnlyTheHeadCountsOneMegaBlackHole) {
  Keys("Esc");
  console::ShowStatistics();
  EXPECT_EQ(Text(5, 15, 34), "Zaehlung der Systeme");
  EXPECT_EQ(Text(6, 15, 35), "-------------------- ");
  // The rows follow the stored kind values, from 0 for PS to 8 for MH, which is not the default
  // order of the sort menu.
  const char* expected[] = {"0     * (PS) Planetensystem",   "0     * (OP) Sternensystem",
                            "0     * (BH) Black Hole",       "0     * (SN) Supernova",
                            "0     * (NE) Neutronenstern",   "0     * (GS) Gas- und Staubwolke",
                            "0     * (UM) Unbekannte Masse", "0     * (US) Unbekannter Stern",
                            "1     * (MH) Mega Black Hole"};
  for (int kind = 0; kind < 9; ++kind) {
    std::string line = expected[kind];
    // The last column is inclusive, hence the 14: the 23 characters of the Black Hole line fill
    // columns 15 to 37.
    EXPECT_EQ(Text(8 + kind, 15, 14 + static_cast<int>(line.size())), line) << "kind " << kind;
  }
  EXPECT_EQ(Attr(15, 5), 15 + 16 * 2);   // white on green
  EXPECT_EQ(Attr(65, 20), 15 + 16 * 2);  // the whole box is cleared
  EXPECT_EQ(Attr(66, 20), 0x07);
  EXPECT_EQ(LastKey, 27);  // the closing key stays for the browser
  // The text window has to cover the full 80 by 25 cells again, or later output would land inside
  // the statistics box.
  EXPECT_EQ(platform::WindowRight(), 80);
  EXPECT_EQ(platform::WindowBottom(), 25);
}

TEST_F(ScreensTest, StatisticsCountsEveryKindAndSixDigitCountsFitBeforeColumnSeven) {
  store::SpaceObject* last = store::ListHead;
  for (int i = 0; i < 123456; ++i) {
    // NewObject moves last on to the node it adds, so the kind is set on the new node and the head
    // stays MH.
    store::NewObject(last);
    last->Kind = store::KindPS;
  }
  Append(store::KindGS, 1, 1, 1);
  Append(store::KindMH, 2, 2, 2);
  Append(store::KindOP, 3, 3, 3)->Kind = 42;  // a damaged kind is not counted anywhere
  Keys("x");
  console::ShowStatistics();
  // Six digits fill columns 15 to 20 and leave the star in column 21, where it also stands behind
  // a single digit.
  EXPECT_EQ(Text(8, 15, 27), "123456* (PS) ");
  EXPECT_EQ(Text(9, 15, 21), "0     *");   // OP: the damaged node is not counted as one
  EXPECT_EQ(Text(13, 15, 21), "1     *");  // GS
  EXPECT_EQ(Text(16, 15, 21), "2     *");  // MH: the head and one more
}

// --- Help viewer ---

TEST_F(ScreensTest, HelpTurnsPagesWithinOneToSeven) {
  WriteFile("sternkat.hel", SevenPages());
  // Turning past an end must not be remembered: after seven Rights the page is 7 and not 8, so one
  // Left shows page 6.
  struct Case {
    const char* keys;
    const char* title;
  } cases[] = {
      {"Esc", "Seite 1"},
      {"Left\nEsc", "Seite 1"},
      {"Right\nEsc", "Seite 2"},
      {"Right\nRight\nLeft\nEsc", "Seite 2"},
      {"Right\nx\nEnter\nEsc", "Seite 2"},  // other keys show the same page again
      {"Right\nRight\nRight\nRight\nRight\nRight\nEsc", "Seite 7"},
      {"Right\nRight\nRight\nRight\nRight\nRight\nRight\nRight\nEsc", "Seite 7"},
      {"Right\nRight\nRight\nRight\nRight\nRight\nRight\nLeft\nEsc", "Seite 6"},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    console::ShowHelp();
    EXPECT_TRUE(host.ScriptDone()) << c.keys;
    std::string title = c.title;
    EXPECT_EQ(Row(1).substr(0, title.size() + 1), title + " ") << c.keys;
    EXPECT_EQ(Row(2).substr(0, 9), "Inhalt " + title.substr(6) + " ") << c.keys;
    // The pages have two lines, so row 3 would show the text between the pages or remains of an
    // earlier screen.
    EXPECT_EQ(Row(3), std::string(80, ' ')) << c.keys;
  }
}

TEST_F(ScreensTest, HelpShowsTitleInRedAndKeysBeforeTheColonInYellow) {
  WriteFile("sternkat.hel",
            "[START]\r\nTitel: Tasten\r\nF1: Hilfe\r\nohne Doppelpunkt\r\n[STOP]\r\n");
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(1, 1, 13), "Titel: Tasten");
  EXPECT_EQ(Attr(1, 1), Yellow);
  EXPECT_EQ(Attr(5, 1), Yellow);
  EXPECT_EQ(Attr(6, 1), LightRed);  // the colon takes the line's colour
  EXPECT_EQ(Attr(13, 1), LightRed);
  EXPECT_EQ(Text(2, 1, 9), "F1: Hilfe");
  EXPECT_EQ(Attr(1, 2), Yellow);
  EXPECT_EQ(Attr(2, 2), Yellow);
  for (int column = 3; column <= 9; ++column) EXPECT_EQ(Attr(column, 2), LightGreen) << column;
  EXPECT_EQ(Text(3, 1, 16), "ohne Doppelpunkt");
  for (int column = 1; column <= 16; ++column) EXPECT_EQ(Attr(column, 3), LightGreen) << column;
}

TEST_F(ScreensTest, HelpDrawsTheKeyLineAndTheVersionLine) {
  WriteFile("sternkat.hel", SevenPages());
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Row(24),
            "Cursor links: Seite vor  Cursor rechts: Seite zurück  ESC-Taste: Hilfe verlassen");
  // "Cursor links: " takes 14 cells, so its explanation starts in column 15, and the next key name
  // starts in column 26.
  EXPECT_EQ(Attr(1, 24), Yellow);
  EXPECT_EQ(Attr(15, 24), LightGreen);
  EXPECT_EQ(Attr(26, 24), Yellow);
  EXPECT_EQ(Attr(80, 24), LightGreen);
  std::string version = console::VersionLine();
  EXPECT_EQ(version, "Sternkat Version 1.000 vom 29.Aug 1997     Programm von dem Sternkat-Team");
  EXPECT_EQ(Row(25), version + std::string(80 - version.size(), ' '));
  EXPECT_EQ(Attr(1, 25), LightRed + 16 * 15);
  // Writing the last cell of the last row could push the whole screen up by one line, which the
  // check of row 1 below would reveal.
  EXPECT_EQ(Attr(80, 25), LightRed + 16 * 15);  // the bar runs across the whole row
  EXPECT_EQ(Row(1).substr(0, 7), "Seite 1");    // nothing scrolled
}

TEST_F(ScreensTest, HelpPagesEndCleanlyWhateverTheFileHolds) {
  // A page number that ran past the end of the file would show up on turning back: in the file
  // with two pages, three Rights stop at page 2, so a single Left gives Eins.
  struct Case {
    const char* what;
    const char* file;
    const char* keys;
    const char* rows[4];  // rows 1 to 4 as shown, trailing blanks left out
  } cases[] = {
      {"a first line holding [STOP] is shown and the page runs on",
       "[START]\r\nTitel [STOP]\r\nZeile A\r\n[STOP]\r\nnicht zu sehen\r\n",
       "Esc",
       {"Titel [STOP]", "Zeile A", "", ""}},
      {"no [STOP] before the end of the file",
       "[START]\r\nTitel\r\nA\r\nB",
       "Esc",
       {"Titel", "A", "B", ""}},
      {"fewer pages than asked: turning on stays on the last page",
       "[START]\nEins\n[STOP]\n[START]\nZwei\nzwei\n[STOP]\n",
       "Right\nRight\nRight\nEsc",
       {"Zwei", "zwei", "", ""}},
      {"turning back from a short file's last page",
       "[START]\nEins\n[STOP]\n[START]\nZwei\n[STOP]\n",
       "Right\nRight\nRight\nLeft\nEsc",
       {"Eins", "", "", ""}},
      {"a [START] line as the last line gives an empty page",
       "[START]\nEins\n[STOP]\n[START]",
       "Right\nEsc",
       {"", "", "", ""}},
      {"no page at all", "nur Text\r\nund noch mehr\r\n", "Right\nEsc", {"", "", "", ""}},
      {"an empty file", "", "Esc", {"", "", "", ""}},
      {"the marker anywhere in a line counts",
       "xx[START]xx\nTitel\nA\nyy[STOP]\nB\n",
       "Esc",
       {"Titel", "A", "", ""}},
  };
  for (const Case& c : cases) {
    WriteFile("sternkat.hel", c.file);
    Keys(c.keys);
    console::ShowHelp();
    EXPECT_TRUE(host.ScriptDone()) << c.what;
    for (int row = 1; row <= 4; ++row) {
      std::string expected = c.rows[row - 1];
      // Whole rows are compared, which also catches remains of the page shown before. The padding
      // takes one byte for one cell, so the expected rows have to stay ASCII.
      EXPECT_EQ(Row(row), expected + std::string(80 - expected.size(), ' '))
          << c.what << ", row " << row;
    }
    EXPECT_EQ(Row(24).substr(0, 13), "Cursor links:") << c.what;
  }
}

TEST_F(ScreensTest, HelpPageLongerThanTheScreenKeepsItsTitle) {
  std::string file = "[START]\r\nTitel\r\n";
  // Counting from 2 makes "Zeile n" the n-th line of the page, which belongs in row n. The page
  // has rows 1 to 23; what is left, with the 200 letters that would wrap, must be cut off instead
  // of scrolling the title away.
  for (int i = 2; i <= 30; ++i) file += "Zeile " + std::to_string(i) + "\r\n";
  file += std::string(200, 'w') + "\r\n[STOP]\r\n";
  WriteFile("sternkat.hel", file);
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(1, 1, 5), "Titel");
  EXPECT_EQ(Text(23, 1, 9), "Zeile 23 ");
  EXPECT_EQ(Text(24, 1, 13), "Cursor links:");
}

TEST_F(ScreensTest, HelpWrappedLineKeepsItsContinuation) {
  // 7 + 90 = 97 characters, so 80 go into row 1 and 17 into row 2. If the viewer did not count the
  // wrapped row, the next line would overwrite the continuation.
  std::string longLine = "Taste: " + std::string(90, 'x');
  WriteFile("sternkat.hel", "[START]\r\n" + longLine + "\r\nweiter\r\n[STOP]\r\n");
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Row(1), longLine.substr(0, 80));
  EXPECT_EQ(Text(2, 1, 17), longLine.substr(80));
  EXPECT_EQ(Attr(1, 1), Yellow);
  EXPECT_EQ(Text(3, 1, 6), "weiter");
}

TEST_F(ScreensTest, HelpWithoutAFileShowsTheMessage) {
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(12, 1, 26), "Hilfedatei nicht gefunden!");
  EXPECT_EQ(Attr(1, 12), 15 + 16 * 12);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(LastKey, 27);
}

TEST_F(ScreensTest, HelpFindsItsFileIgnoringCaseAndFallsBackToTheOneBesideTheProgram) {
  WriteFile(folder_ / "bin" / "STERNKAT.HEL", "[START]\r\nneben dem Programm\r\n[STOP]\r\n");
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(1, 1, 18), "neben dem Programm");

  // The file beside the program is still there, so this also shows that the current folder is
  // searched first.
  WriteFile("Sternkat.Hel", "[START]\r\nim Ordner\r\n[STOP]\r\n");
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(1, 1, 10), "im Ordner ");
}

TEST_F(ScreensTest, HelpFallbackFollowsALinkToTheProgram) {
  fs::create_directories(folder_ / "links");
  // links/ holds no help file, so the text appears only if the link is followed to bin/. An empty
  // file is enough as its target, since it is not run.
  WriteFile(folder_ / "bin" / "sternkat", "");
  fs::create_symlink(folder_ / "bin" / "sternkat", folder_ / "links" / "sternkat");
  WriteFile(folder_ / "bin" / "sternkat.hel", "[START]\r\ninstalliert\r\n[STOP]\r\n");
  platform::SetCommandLine({(folder_ / "links" / "sternkat").string()});
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(1, 1, 11), "installiert");
}

TEST_F(ScreensTest, ProgramFoundThroughTheSearchPathIsAskedOfTheSystem) {
  if (!fs::exists("/proc/self/exe")) GTEST_SKIP() << "no /proc on this system";
  // A bare command name carries no folder, so the directory has to come from the system; here that
  // is the folder of the running test program.
  platform::SetCommandLine({"sternkat"});
  EXPECT_EQ(platform::ProgramDirectory(),
            fs::read_symlink("/proc/self/exe").parent_path().string());
}

TEST_F(ScreensTest, HelpTakesAReadOnlyFile) {
  WriteFile("sternkat.hel", "[START]\r\nnur lesbar\r\n[STOP]\r\n");
  fs::permissions("sternkat.hel", fs::perms::owner_read | fs::perms::group_read);
  // Permissions do not bind every user, root for example. Opening for append finds that out
  // without touching the contents. For a bound user, a viewer that asked for write access would
  // fail to open the file.
  if (std::ofstream("sternkat.hel", std::ios::app)) {
    GTEST_SKIP() << "this user may write read-only files";
  }
  Keys("Esc");
  console::ShowHelp();
  EXPECT_EQ(Text(1, 1, 10), "nur lesbar");
}

TEST_F(ScreensTest, InstalledHelpFileHasSevenPagesThatFitTheScreen) {
  // The help file that is installed beside the program.
  std::ifstream in(fs::path(__FILE__).parent_path() / ".." / ".." / "data" / "sternkat.hel",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // linesInPage is -1 outside a page and counts the lines behind [START] inside one, so a [STOP]
  // without an open page fails the check for at least one line.
  int pages = 0, linesInPage = -1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // This has to stop the test: with npos, end + 2 would wrap to 1 and the loop would start again
    // near the beginning of the file.
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    std::string line = text.substr(start, end - start);
    start = end + 2;
    EXPECT_LT(line.size(), 80u) << line;
    if (line.find("[START]") != std::string::npos) {
      ++pages;
      linesInPage = 0;
    } else if (line.find("[STOP]") != std::string::npos) {
      EXPECT_GE(linesInPage, 1);
      linesInPage = -1;
    } else if (linesInPage >= 0) {
      ++linesInPage;
      // The viewer's key line takes row 24, which leaves 23 rows for a page.
      EXPECT_LE(linesInPage, 23) << "page " << pages;
    }
    // The hidden words stay hidden.
    EXPECT_EQ(line.find("gribbelzon"), std::string::npos);
    EXPECT_EQ(line.find("Quibor"), std::string::npos);
  }
  EXPECT_EQ(pages, 7);
  EXPECT_EQ(linesInPage, -1) << "the last page ends with [STOP]";
}

// --- Info screen ---

TEST_F(ScreensTest, InfoLayout) {
  // The screen is looked at while the info waits for its key.
  EXPECT_THROW(console::ShowInfo(), hosts::ScriptExhausted);
  EXPECT_EQ(Row(1).substr(0, 73), console::VersionLine());
  EXPECT_EQ(Text(3, 1, 31), "Größter freier Speicherblock : ");
  EXPECT_EQ(Text(4, 1, 31), "Gesamter freier Speicher     : ");
  // The amounts depend on the machine, so only the first character is checked. The labels are 31
  // cells long, with ö and ß as one cell each, which puts the number in column 32. The cast
  // matters because isdigit is undefined for negative char values.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(Text(3, 32, 32)[0])));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(Text(4, 32, 32)[0])));
  EXPECT_EQ(Row(6).substr(0, 68),
            "Dieses Programm ist ein Hilfsprogramm zur Verwaltung und Darstellung");
  EXPECT_EQ(Row(7).substr(0, 48), "von Sternendaten der Simulation Orvanis (Orvix).");
  EXPECT_EQ(Attr(1, 9), Yellow);
  EXPECT_EQ(Row(10), std::string(80, ' '));
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(Attr(1, row), LightRed) << row;
  EXPECT_EQ(Row(16), std::string(80, ' '));
  EXPECT_EQ(Row(17).substr(0, 20), "Wenn Ihnen das Progr");
  EXPECT_EQ(Attr(1, 17), LightGreen);
  EXPECT_NE(Row(18).find("team@sternkat.example"), std::string::npos);
  EXPECT_EQ(Row(20).substr(0, 44), "Infos zu Orvanis finden Sie im Internet bei:");
  EXPECT_EQ(Row(21).substr(0, 29), "https://orvanis.example/info ");
  EXPECT_EQ(Row(22), std::string(80, ' '));
}

TEST_F(ScreensTest, InfoWithFxWipesTheScreenBeforeClearingIt) {
  struct Case {
    const char* argument;
    // Milliseconds that the wipe must sleep in total, 2400 for the exact lower-case word; FX, fxx
    // and an empty argument go without it.
    unsigned slept;
  } cases[] = {{"fx", 80 * 30}, {"FX", 0}, {"fxx", 0}, {"", 0}};
  for (const Case& c : cases) {
    platform::SetCommandLine({"sternkat", c.argument});
    // The host's counter runs on from case to case, so the difference is what counts.
    unsigned before = host.SleptMilliseconds();
    Keys("Enter");
    console::ShowInfo();
    EXPECT_EQ(host.SleptMilliseconds() - before, c.slept) << c.argument;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << c.argument;
  }
}

}  // namespace
