// The browser commands, driven through the browser as a user types them: insert, modify
// and delete with their dialogs, the reference point, the nearest object, the kind filter
// and the capital-letter commands.
#include "console/browser_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/browser_fixture.h"
#include "platform/dos.h"
#include "support/scratch_folder.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace {

using testing_support::BrowserTest;
using testing_support::CurrentRefAttr;
using testing_support::CurrentRowAttr;
using testing_support::RefRowAttr;

// Each test types a script of keys into console::BrowseObjects and then checks the screen, the
// object list and the browser's globals. Browse runs one script from the list head and ends when
// the host has no key left, so the screen stands as drawn for the next key. A script that stops
// inside a dialog therefore leaves that dialog on screen, and those runs call Keys and
// BrowseObjects directly. The list, the reference point and the hidden kinds outlive a run, and
// later runs in the same test build on them, though each Browse starts at the head again.
class BrowserCommandsTest : public BrowserTest {
 protected:
  // Dialogs draw over rows 23 to 25, so finding the first and third legend lines again shows that
  // the dialog has ended and the legend was redrawn.
  static bool LegendShown() {
    return Text(23, 1, 4) == "X : " && Text(25, 1, 4) == "Z : ";
  }
  static bool QuitBoxShown() { return Row(13).find("(J)a oder (N)ein?") != std::string::npos; }
};

// The first script ends while the menu waits for its digit, which leaves the menu on screen to be
// read. Text and Row take the row first, but Attr takes the column first and then the row.
TEST_F(BrowserCommandsTest, InsertMenuOffersTheKindsAndNineCancels) {
  AppendMany(2, store::KindBH);
  Keys("Ins");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  EXPECT_EQ(Row(23).substr(0, 23), "neues Objekt einfuegen ");
  EXPECT_EQ(Attr(1, 23), 0 + 16 * 10);
  EXPECT_EQ(Row(24).substr(0, 78),
            "0:Planetensystem 2:Black_Hole 4:Neutronenstern  6:unbek.Masse 8:Mega_Blck_Hole");
  EXPECT_EQ(Row(25).substr(0, 72),
            "1:Sternensystem  3:Super_Nova 5:Gas-/Staubwolke 7:unbek.Stern 9:Abbruch ");
  EXPECT_EQ(Attr(1, 25), 14);
  // Column 63 holds the 9 of "9:Abbruch": the four entries before it take 17 + 13 + 18 + 14 = 62
  // columns. The cancel entry is light red, the others start in yellow.
  EXPECT_EQ(Attr(63, 25), 12);

  // Keys that are no digit, extended ones among them, are ignored; 9 creates nothing.
  Browse("Ins\nx\nF1\nEnter\n9");
  // CountObjects starts behind the head, so the two appended holes give 2 and the head is not
  // counted.
  EXPECT_EQ(CountObjects(), 2);
  EXPECT_EQ(console::CurrentObject, store::ListHead);
  EXPECT_TRUE(LegendShown());
  EXPECT_FALSE(QuitBoxShown());
}

// The script answers the prompts in order: kind 0, then X, Y and Z as 5, 6 and 7, then 3 planets,
// 2 moons and the name. A new object goes in behind the current one, so inserting on the head
// makes it number 1, ahead of the two holes.
TEST_F(BrowserCommandsTest, InsertOnTheHeadPutsTheNewSystemFirstAndMakesItCurrent) {
  AppendMany(2, store::KindBH);
  Browse("Ins\n0\ntext:5\nEnter\ntext:6\nEnter\ntext:7\nEnter\n3\nEnter\n2\nEnter\n"
         "text:Alpha\nEnter");
  store::SpaceObject* alpha = store::ListHead->Next;
  EXPECT_EQ(console::CurrentObject, alpha);
  EXPECT_EQ(alpha->Kind, store::KindPS);
  EXPECT_EQ(alpha->Name, "Alpha");
  EXPECT_EQ(CountObjects(), 3);
  EXPECT_EQ(Text(12, 1, 45), "1   PS 5       6       7       3   2   Alpha ");
  EXPECT_TRUE(LegendShown());
}

// Two Downs stand on object 2, so the new hole at X 50 becomes number 3 and the old third object,
// still at X 3, moves to number 4. This holds only if the numbers behind the insertion are
// renewed.
TEST_F(BrowserCommandsTest, InsertBehindAnObjectInTheMiddle) {
  AppendMany(3, store::KindBH);
  Browse("Down\nDown\nIns\n2\ntext:50\nEnter\nEnter\nEnter");
  EXPECT_EQ(console::CurrentObject->Number, 3);
  EXPECT_EQ(console::CurrentObject->X, 50);
  EXPECT_EQ(Nth(4)->X, 3);
}

// The new object gets the coordinates 1, 2, 3 of the existing one, which brings up the duplicate
// dialog. Its Esc must not stay in LastKey, or the browser would take it as its own quit key; a
// blank is left there instead.
TEST_F(BrowserCommandsTest, EscInTheDuplicateDialogDoesNotLeadToTheQuitBox) {
  Append(store::KindBH, 1, 2, 3);
  Browse("Ins\n3\n1\nEnter\n2\nEnter\n3\nEnter\nEsc");
  EXPECT_EQ(CountObjects(), 1);
  EXPECT_FALSE(QuitBoxShown());
  EXPECT_EQ(console::LastKey, ' ');
}

TEST_F(BrowserCommandsTest, ModifyWorksOnTheHeadInPlace) {
  Keys("C");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  EXPECT_EQ(Row(23).substr(0, 15), "Objekt aendern ");

  // The script goes from kind 0 straight to 8 planets, 1 moon and the name, without entries for
  // coordinates. The head is changed in place: it keeps number 0 and no object is added behind it.
  Browse("c\n0\n8\nEnter\n1\nEnter\ntext:Kopf\nEnter");
  EXPECT_EQ(CountObjects(), 0);
  EXPECT_EQ(console::CurrentObject, store::ListHead);
  EXPECT_EQ(store::ListHead->Kind, store::KindPS);
  EXPECT_EQ(store::ListHead->PlanetsOrStars, 8);
  EXPECT_EQ(store::ListHead->Name, "Kopf");
  EXPECT_EQ(Text(12, 1, 6), "0   PS");
}

TEST_F(BrowserCommandsTest, DeleteAsksAndIgnoresOtherKeys) {
  AppendMany(3, store::KindBH);
  Keys("Down\nDel");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  EXPECT_EQ(Row(23).substr(0, 32), "Objekt wirklich loeschen? (J/N) ");
  EXPECT_EQ(Attr(1, 23), 12);
  EXPECT_EQ(Row(24), std::string(80, ' '));

  // Neither x nor n deletes anything. All three objects remain, object 1 stays current and the
  // legend is back in place of the question.
  Browse("Down\nDel\nx\nDel\nn");
  EXPECT_EQ(CountObjects(), 3);
  EXPECT_EQ(console::CurrentObject->Number, 1);
  EXPECT_TRUE(LegendShown());

  // Only this run removes something. Object 1 goes, and the object at X 2 that followed it becomes
  // current.
  Browse("Down\nDel\nj");
  EXPECT_EQ(CountObjects(), 2);
  EXPECT_EQ(console::CurrentObject->X, 2);  // the successor
}

// One deletion and the object that must be current afterwards. That object is named by its X,
// which equals the number it was appended with and does not depend on any numbering after the
// deletion.
struct DeleteCase {
  const char* Name;
  int Deleted;              // Number of the object deleted (0: the head)
  const char* HiddenKinds;  // kind codes hidden before deleting
  int ExpectedCurrentX;     // -1: the head
  int ObjectsLeft;
};

// The order of preference is the next visible object, then the previous visible one, then the
// head. With GS hidden, deleting 1 skips 2 and lands on 3, while deleting 3 finds only the hidden
// 4 behind it and goes back to 1.
TEST_F(BrowserCommandsTest, DeleteLeavesAVisibleObjectCurrent) {
  // Objects 1 BH, 2 GS, 3 BH, 4 GS, each at X = its number.
  const DeleteCase cases[] = {
      {"last object: the previous one", 4, "", 3, 3},
      {"successor hidden: the next visible one", 1, "GS", 3, 3},
      {"no visible one after: the one before", 3, "GS", 1, 3},
      {"nothing visible: the head", 3, "GS BH MH", -1, 3},
      {"the head is never deleted", 0, "", -1, 4},
      {"hidden head and no visible objects", 0, "GS BH MH", -1, 4},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case changes the list, so it is built anew. Pointers into the old list are dead from
    // here on, and the objects are looked up again with Nth.
    store::FreeList();
    store::CreateListHead();
    for (int i = 1; i <= 4; ++i) Append(i % 2 == 1 ? store::KindBH : store::KindGS, i, 0, 0);
    const std::string hidden = c.HiddenKinds;
    // A kind is visible unless its code occurs in HiddenKinds. The loop sets every kind, so an
    // empty string also undoes what the case before had hidden. MH is the head's own kind.
    for (int k = 0; k < store::KindCount; ++k) {
      store::KindVisible[k] = hidden.find(store::KindCodes[k]) == std::string::npos;
    }
    Keys("Del\nJ");
    // BrowseObjects starts on the object to be deleted, which also works for an object of a hidden
    // kind that the navigation keys would pass over.
    EXPECT_THROW(console::BrowseObjects(Nth(c.Deleted)), hosts::ScriptExhausted);
    EXPECT_EQ(CountObjects(), c.ObjectsLeft);
    if (c.ExpectedCurrentX < 0) {
      EXPECT_EQ(console::CurrentObject, store::ListHead);
    } else {
      EXPECT_EQ(console::CurrentObject->X, c.ExpectedCurrentX);
    }
  }
}

// With no neighbour on either side, the head is the only object left to become current.
TEST_F(BrowserCommandsTest, DeletingTheOnlyObjectLeavesTheHeadCurrent) {
  Append(store::KindBH, 1, 0, 0);
  Browse("Down\nDel\nJ");
  EXPECT_EQ(console::CurrentObject, store::ListHead);
  EXPECT_EQ(CountObjects(), 0);
}

// F2 makes object 2 the reference, then it is deleted. RefObject must become null because its node
// is gone, while the coordinates are copies and RefX stays 2.
TEST_F(BrowserCommandsTest, DeletedReferenceObjectMarksNoRowButThePointStays) {
  AppendMany(3, store::KindBH);
  Browse("Down\nDown\nF2\nDel\nJ");
  EXPECT_EQ(console::RefObject, nullptr);
  EXPECT_EQ(console::RefX, 2);
  // Whatever object now takes the old node's place, no row is coloured as the reference.
  Browse("Down\nDown\nIns\n2\ntext:9\nEnter\nEnter\nEnter\nUp");
  // Rows 2 to 22 are the list area. Both reference colours are checked because a stale mark would
  // show as one on the current row and as the other elsewhere. The final Up moves off the new
  // object, so it is seen as an ordinary row too.
  for (int row = 2; row <= 22; ++row) {
    EXPECT_NE(Attr(1, row), RefRowAttr) << row;
    EXPECT_NE(Attr(1, row), CurrentRefAttr) << row;
  }
}

TEST_F(BrowserCommandsTest, F2SetsTheReferenceAndXWithTheSameValueUnmarksIt) {
  Append(store::KindBH, 3, 4, 0);
  Append(store::KindBH, 6, 8, 0);
  Browse("Down\nF2");
  EXPECT_EQ(console::RefObject, Nth(1));
  EXPECT_EQ(Attr(1, 12), CurrentRefAttr);
  // The reference is now 3, 4, 0, and the second object at 6, 8, 0 lies sqrt(3² + 4²) = 5 away.
  EXPECT_EQ(Text(13, 70, 79), "      5.00");
  EXPECT_EQ(Text(23, 5, 13), "        3");
  EXPECT_EQ(Text(24, 5, 13), "        4");

  // Typing a coordinate drops the tie to the object even when the value stays the same. The point
  // does not move, so the distances are still 0.00 and 5.00, but row 12 loses the reference
  // colour.
  Browse("Down\nX\n3\nEnter");
  EXPECT_EQ(console::RefObject, nullptr);
  EXPECT_EQ(console::RefX, 3);
  EXPECT_EQ(Attr(1, 12), CurrentRowAttr);
  EXPECT_EQ(Text(12, 70, 79), "      0.00");
  EXPECT_EQ(Text(13, 70, 79), "      5.00");
}

TEST_F(BrowserCommandsTest, ReferenceCoordinatesAreEditedInTheLegend) {
  Append(store::KindBH, 0, 0, 12);
  Keys("z\n-\n1");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  // The open field is nine columns wide: the sign stands at the left, the digits grow from the
  // right, and underscores fill the gap.
  EXPECT_EQ(Text(25, 5, 13), "-_______1");

  // Eight digits fit behind the sign, so the 9 is dropped and the value is -12345678. The object
  // at Z 12 is then 12 + 12345678 = 12345690 away.
  Browse("z\n-\ntext:123456789\nEnter\nDown");
  EXPECT_EQ(console::RefZ, -12345678);
  EXPECT_EQ(Text(25, 1, 14), "Z : -12345678 ");
  EXPECT_EQ(Text(12, 70, 80), "12345690.00");
  Browse("Y\ntext:5\nEnter\nx\ntext:7\nEnter");
  EXPECT_EQ(console::RefY, 5);
  EXPECT_EQ(console::RefX, 7);
}

TEST_F(BrowserCommandsTest, F5GoesToTheFirstObjectAtTheSmallestDistance) {
  Append(store::KindBH, 10, 0, 0);
  Append(store::KindGS, 0, 5, 0);  // hidden below, still found
  Append(store::KindBH, 0, 0, 5);  // as near, but later in the list
  Append(store::KindBH, 0, 0, 0);  // at the reference point, but the head comes first
  Browse("F5");
  EXPECT_EQ(console::CurrentObject, store::ListHead);

  // With the reference at 0, 0, 4 the third object is 1 away, while the head and object 4 are 4
  // away and the cloud about 6.4.
  console::RefZ = 4;
  store::KindVisible[store::KindGS] = false;
  Browse("F5");
  EXPECT_EQ(console::CurrentObject, Nth(3));

  // The reference now lies exactly on object 2. F5 makes it current although its kind is still
  // hidden.
  console::RefY = 5;
  console::RefZ = 0;
  Browse("F5");
  EXPECT_EQ(console::CurrentObject, Nth(2));
  EXPECT_EQ(console::CurrentObject->Kind, store::KindGS);
}

// Each digit is pressed in two separate runs: the first hides its kind and the second, relying on
// the state left by the first, shows it again. The legend marker changes between four dashes and
// the code in brackets.
TEST_F(BrowserCommandsTest, DigitsToggleKindsInTheirKeyOrder) {
  const char* const markerAt[9][2] = {{"PS", "17,23"}, {"OP", "17,24"}, {"NE", "17,25"},
                                      {"SN", "39,23"}, {"GS", "39,24"}, {"BH", "39,25"},
                                      {"US", "61,23"}, {"UM", "61,24"}, {"MH", "61,25"}};
  for (int digit = 1; digit <= 9; ++digit) {
    SCOPED_TRACE(digit);
    const store::ObjectKind kind = store::KindKeyOrder[digit - 1];
    EXPECT_EQ(std::string(store::KindCodes[kind]), markerAt[digit - 1][0]);
    // The marker position is written as column,row. std::stoi stops at the comma, and the row is
    // read from the third character on: "39,24" gives column 39 and row 24.
    const int column = std::stoi(markerAt[digit - 1][1]);
    const int row = std::stoi(std::string(markerAt[digit - 1][1]).substr(3));
    Browse(std::string(1, static_cast<char>('0' + digit)));
    EXPECT_FALSE(store::KindVisible[kind]);
    EXPECT_EQ(Text(row, column, column + 3), "----");
    Browse(std::string(1, static_cast<char>('0' + digit)));
    EXPECT_TRUE(store::KindVisible[kind]);
    EXPECT_EQ(Text(row, column, column + 3), "(" + std::string(store::KindCodes[kind]) + ")");
  }
}

TEST_F(BrowserCommandsTest, FiveTwiceHidesAndShowsGasClouds) {
  Append(store::KindBH, 1, 0, 0);
  Append(store::KindGS, 2, 0, 0);
  Append(store::KindBH, 3, 0, 0);
  Browse("5");
  // Hiding leaves the numbers alone: object 3 moves up to row 14 but still shows 3, because 2 is
  // only skipped.
  EXPECT_EQ(NumberInRow(13), 1);
  EXPECT_EQ(NumberInRow(14), 3);
  EXPECT_EQ(Text(24, 39, 42), "----");
  Browse("5");  // the second 5
  EXPECT_EQ(NumberInRow(14), 2);
  EXPECT_EQ(Text(24, 39, 42), "(GS)");
}

// In the list 0 is a command of its own; it stands for a planetary system only inside the insert
// and modify menus. The test needs ShowNames to be false at the start.
TEST_F(BrowserCommandsTest, ZeroTogglesTheMapsNames) {
  Browse("0");
  EXPECT_TRUE(store::ShowNames);
  Browse("0");
  EXPECT_FALSE(store::ShowNames);
}

struct NameResetCase {
  const char* Argument;
  const char* Key;
  store::ObjectKind Kind;
  bool Resets;
};

// Three conditions must hold together: the argument is exactly "-qz", the key is a capital U, and
// the current object is a planetary system. Each of the other cases breaks just one of them.
TEST_F(BrowserCommandsTest, CapitalUResetsANameOnlyWithQzAndOnAPlanetarySystem) {
  const NameResetCase cases[] = {
      {"-qz", "U", store::KindPS, true},
      {"-qz", "u", store::KindPS, false},
      {"-qz", "U", store::KindOP, false},
      {"", "U", store::KindPS, false},
      {"-QZ", "U", store::KindPS, false},
      {"-qzx", "U", store::KindPS, false},
  };
  for (const NameResetCase& c : cases) {
    SCOPED_TRACE(std::string(c.Argument) + " " + c.Key);
    platform::SetCommandLine({"sternkat", c.Argument});
    store::FreeList();
    store::CreateListHead();
    store::SpaceObject* p = Append(c.Kind, 1, 1, 1);
    p->Name = "Vega";
    // The Down is needed because the run starts on the head. The object is changed in place, so p
    // stays valid for the check that follows.
    Browse(std::string("Down\n") + c.Key);
    EXPECT_EQ(p->Name, c.Resets ? "noch kein Name" : "Vega");
  }
}

// The capital W only sets KeepTypeAhead, and the next pass draws the intro because of it. The flag
// is still true afterwards since the script ends before a key could clear it.
TEST_F(BrowserCommandsTest, CapitalWShowsTheIntroAgainOnTheNextPass) {
  Browse("w");
  EXPECT_FALSE(console::KeepTypeAhead);
  EXPECT_EQ(Row(5).find("S  T  E  R  N  K  A  T"), std::string::npos);
  Browse("W");
  EXPECT_TRUE(console::KeepTypeAhead);
  EXPECT_NE(Row(5).find("S  T  E  R  N  K  A  T"), std::string::npos);
}

TEST_F(BrowserCommandsTest, WordPromptTakesSixCharactersAtTheTopAndIsRemoved) {
  Keys("T\ntext:Quibo");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  // Five letters leave one underscore of the six-character field, and column 7 is blank. The
  // prompt lies over the header row, so the header's return shows that it was removed.
  EXPECT_EQ(Text(1, 1, 7), "Quibo_ ");

  // A word that differs in case only opens nothing; the header comes back.
  Browse("T\ntext:quibor\nEnter");
  EXPECT_EQ(Text(1, 1, 10), "Nr  Kg x  ");
  EXPECT_FALSE(QuitBoxShown());
  Browse("t");  // lower case: no prompt
  EXPECT_EQ(Text(1, 1, 10), "Nr  Kg x  ");
}

// LastKeyAfter is compared only when no quit box follows, so the 27 in the statistics case is not
// checked.
struct ScreenCommandCase {
  const char* Keys;  // the command and the key that closes its screen
  bool QuitBoxFollows;
  uint8_t LastKeyAfter;
};

// The help and info screens replace their closing key with '>', so an Esc there does not reach the
// browser as a wish to quit. The statistics leave the key in LastKey: Esc then opens the quit box,
// and x stays as x.
TEST_F(BrowserCommandsTest, FullScreensHideTheirEscFromTheQuitBoxButTheStatisticsDoNot) {
  // A folder without a help file, for a program that has none beside it either.
  testing_support::ScratchFolder folder;
  platform::SetCommandLine({(folder.Path() / "sternkat").string()});
  const ScreenCommandCase cases[] = {
      {"F1\nEsc", false, '>'},   // the message about the missing help file
      {"F10\nEsc", false, '>'},  // the info screen
      {"A\nEsc", true, 27},      // the statistics leave their key
      {"a\nx", false, 'x'},
  };
  for (const ScreenCommandCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    Browse(c.Keys);
    EXPECT_EQ(QuitBoxShown(), c.QuitBoxFollows);
    if (!c.QuitBoxFollows) {
      EXPECT_EQ(console::LastKey, c.LastKeyAfter);
      EXPECT_FALSE(console::LastKeyExtended);
    }
  }
}

// The credits are opened from inside the browser and wait for a key on their first page, where the
// script ends.
TEST_F(BrowserCommandsTest, WordPromptWithTheHiddenWordOpensTheCredits) {
  Browse("T\ntext:Quibor\nEnter");
  EXPECT_NE(Row(1).find("Ok, you asked for it!!!"), std::string::npos);
  EXPECT_TRUE(console::KeepTypeAhead);  // the credits keep typed keys while they run
}

// If the extended flag were ignored, F9 would count as C and open the modify dialog over the
// legend.
TEST_F(BrowserCommandsTest, ExtendedKeysWithTheCodeOfACommandLetterDoNothing) {
  AppendMany(2, store::KindBH);
  // F8 and F9 have the scan codes of B and C; Alt keys arrive with low scan codes.
  Browse("Down\nF8\nF9");
  EXPECT_TRUE(LegendShown());
  EXPECT_EQ(console::CurrentObject->Number, 1);
  EXPECT_EQ(store::ListHead->Kind, store::KindMH);
}

TEST_F(BrowserCommandsTest, AnExportThatCannotBeWrittenIsReportedAndTheBrowserGoesOn) {
  testing_support::ScratchFolder folder;
  // A directory with the export file's name stands where the file should go, so the export cannot
  // create it and reports error 5.
  std::filesystem::create_directory("sternkat.exp");
  AppendMany(3, store::KindBH);
  Browse("E");
  ExpectRowStarts(12, "Export misslungen (Fehler 5): Zugriff verweigert.");
  // 0xCF is 15 + 16 x 12, white on light red.
  EXPECT_EQ(Attr(1, 12), 0xCF);
  Browse("Enter\nDown");  // the browser takes keys again
  EXPECT_EQ(console::CurrentObject, Nth(1));
  EXPECT_TRUE(std::filesystem::is_directory("sternkat.exp"));
}

}  // namespace
