// The object browser: the table around the current object, the header and legend, the
// navigation keys over hidden kinds, the intro window and the quit confirmation.
#include "console/browser.h"

#include <gtest/gtest.h>

#include <string>

#include "console/browser_fixture.h"
#include "platform/keyboard.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace {

using testing_support::BrowserTest;
using testing_support::CurrentRefAttr;
using testing_support::CurrentRowAttr;
using testing_support::ListRowAttr;
using testing_support::RefRowAttr;

// The drawing functions are called directly to check columns and colours, and the browser itself
// is driven with scripted keys to check movement and redrawing. The current object stands in row
// 12 of a list area from row 2 to row 22, with its neighbours around it and the head shown as
// number 0. A run normally ends with ScriptExhausted when the keys are used up; only a confirmed
// quit makes BrowseObjects return. Hidden kinds and the reference object stay set from one run to
// the next within a test.
const std::string Blank80(80, ' ');

// The reference coordinates are set to the right in columns 5 to 13. The one hidden kind, GS,
// shows dashes for its code but keeps its key digit and its name.
TEST_F(BrowserTest, HeaderAndLegendShowReferencePointAndHiddenKinds) {
  console::RefX = -1234567;
  console::RefY = 42;
  console::RefZ = 0;
  store::KindVisible[store::KindGS] = false;
  console::DrawHeaderAndLegend();

  EXPECT_EQ(Row(1),
            "Nr  Kg x       y       z       Pl  Mn  Name                          Entfernung ");
  EXPECT_EQ(Row(23), "X :  -1234567 1:(PS)Planetensystem  4:(SN)Supernova       7:(US)unbek. Stern    ");
  EXPECT_EQ(Row(24), "Y :        42 2:(OP)Sternensystem   5:----Gas-/Staubwolke 8:(UM)unbek. Masse    ");
  EXPECT_EQ(Row(25), "Z :         0 3:(NE)Neutronenstern  6:(BH)Black Hole      9:(MH)Mega Black Hole ");
  EXPECT_EQ(Attr(2, 23), 10);   // legend text light green
  EXPECT_EQ(Attr(13, 23), 9);   // reference coordinate light blue
  EXPECT_EQ(Attr(39, 24), 9);   // kind marker light blue
  EXPECT_EQ(Attr(1, 24), 14);   // key letter yellow
  // Column 37 holds the digit 5 of the middle entry; its marker follows the colon in column 39.
  EXPECT_EQ(Attr(37, 24), 14);  // key digit yellow
  EXPECT_EQ(Attr(1, 1), 10);
}

TEST_F(BrowserTest, ObjectRowsPutEachFieldInItsColumn) {
  console::RefX = 3;
  console::RefY = 4;
  store::SpaceObject* ps = Append(store::KindPS, -1234567, 22, 333);
  ps->PlanetsOrStars = 7;
  ps->Moons = 12;
  ps->Name = "Sol";
  store::SpaceObject* op1 = Append(store::KindOP, 3, 4, 0);
  op1->PlanetsOrStars = 1;
  store::SpaceObject* op3 = Append(store::KindOP, 0, 0, 0);
  op3->PlanetsOrStars = 3;
  store::SpaceObject* bh = Append(store::KindBH, 100, 200, 300);
  store::SpaceObject* odd = Append(12, 1, 1, 1);  // a kind outside the table

  // DrawObjectRow takes no colours of its own, so they are set here. The check at column 80 shows
  // that the row is coloured to its end.
  console::SetColors(7, 1);
  console::DrawObjectRow(*ps, 5);
  console::DrawObjectRow(*op1, 6);
  console::DrawObjectRow(*op3, 7);
  console::DrawObjectRow(*bh, 8);
  console::DrawObjectRow(*odd, 9);
  // An X of eight characters fills columns 8 to 15; Y starts in column 16.
  EXPECT_EQ(Text(5, 1, 45), "1   PS -123456722      333     7   12  Sol   ");
  // The differences to the reference are 1234570, 18 and 333. The last two add only about 0.05 to
  // the distance, hence 1234570.05.
  EXPECT_EQ(Text(5, 70, 80), "1234570.05 ");
  EXPECT_EQ(Text(6, 1, 45), "2   OP 3       4       0       1Stern  --    ");
  EXPECT_EQ(Text(6, 70, 79), "      0.00");  // at the reference point
  EXPECT_EQ(Text(7, 32, 42), "3Sterne -- ");
  EXPECT_EQ(Text(8, 1, 42), "4   BH 100     200     300     --  --  -- ");
  EXPECT_EQ(Text(9, 1, 42), "5   ?? 1       1       1       --  --  -- ");
  EXPECT_EQ(Attr(80, 5), ListRowAttr);
}

// X starts in column 8 and -12345678 needs nine characters, up to column 16. Y is written there
// afterwards, so its 5 replaces the final 8.
TEST_F(BrowserTest, NinthCharacterOfXIsOverwrittenByY) {
  store::SpaceObject* p = Append(store::KindBH, -12345678, 5, 6);
  console::DrawObjectRow(*p, 3);
  EXPECT_EQ(Text(3, 8, 17), "-12345675 ");
}

// The distance has eleven columns, 70 to 80, and anything longer would run into the next row.
// 123456789.00 needs twelve characters, so one decimal is dropped. The larger distance changes to
// an exponent, with its digits cut and not rounded: 2.828427 becomes 2.82842.
TEST_F(BrowserTest, FarDistancesStayInTheirRow) {
  store::SpaceObject* far = Append(store::KindBH, 2000000000, 2000000000, 0);
  store::SpaceObject* mid = Append(store::KindBH, 123456789, 0, 0);
  // This text in row 4 would be overwritten if the row drawn above it ran over.
  platform::GotoXY(1, 4);
  platform::Write("unten");
  console::DrawObjectRow(*far, 3);
  EXPECT_EQ(Text(3, 70, 80), "2.82842E+09");
  console::DrawObjectRow(*mid, 2);
  EXPECT_EQ(Text(2, 70, 80), "123456789.0");
  EXPECT_EQ(Text(4, 1, 5), "unten");
  // Row 2 was drawn last, so the untouched start of row 3 shows that the 123456789.0 did not wrap.
  EXPECT_EQ(Text(3, 1, 2), "1 ");
}

// With no neighbours, none of the six keys finds a target and the head stays in row 12. The other
// rows are blank but still carry the list colours from corner to corner.
TEST_F(BrowserTest, ListHoldingOnlyTheHeadShowsItAloneWhateverKeyMovesIt) {
  Browse("Up\nDown\nPgUp\nPgDn\nHome\nEnd");
  EXPECT_EQ(console::CurrentObject, store::ListHead);
  EXPECT_EQ(Text(12, 1, 42), "0   MH 0       0       0       --  --  -- ");
  EXPECT_EQ(Attr(1, 12), CurrentRowAttr);
  for (int row = 2; row <= 22; ++row) {
    if (row != 12) {
      EXPECT_EQ(Row(row), Blank80) << row;
    }
  }
  EXPECT_EQ(Attr(1, 2), ListRowAttr);
  EXPECT_EQ(Attr(80, 22), ListRowAttr);
}

TEST_F(BrowserTest, CurrentObjectInALongListHasTenRowsAboveAndBelow) {
  AppendMany(40, store::KindBH);
  // Each PgDn passes ten objects, so the keys go from 0 to 10, 20 and 21. Row 2 then shows 11 and
  // row 22 shows 31.
  Browse("PgDn\nPgDn\nDown");  // to object 21
  EXPECT_EQ(console::CurrentObject->Number, 21);
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(NumberInRow(row), 21 + row - 12) << row;
}

// The list is not moved to fill the window: the current object keeps row 12, the head is in row
// 11, and the rows beyond both ends are blank.
TEST_F(BrowserTest, ShortListLeavesTheRowsBeyondItsEndsEmpty) {
  AppendMany(3, store::KindBH);
  Browse("Down");
  EXPECT_EQ(NumberInRow(10), -1);
  EXPECT_EQ(NumberInRow(11), 0);
  EXPECT_EQ(NumberInRow(12), 1);
  EXPECT_EQ(NumberInRow(13), 2);
  EXPECT_EQ(NumberInRow(14), 3);
  EXPECT_EQ(Row(10), Blank80);
  EXPECT_EQ(Row(15), Blank80);
}

// A key script that starts at the head, and the Number of the object it must end on.
struct NavigationCase {
  const char* Keys;
  int ExpectedNumber;
};

// The visible objects end ... 25, 26, 28, 29, so a third PgDn stays on 29. From there PgUp passes
// ten and reaches 14. The next PgUp counts the visible head as its tenth object and lands on 0,
// where any further one stays.
TEST_F(BrowserTest, NavigationKeysMoveOverVisibleObjectsOnly) {
  // Objects 1..30; every third (3, 6, 9, ...) is a hidden gas cloud.
  for (int i = 1; i <= 30; ++i) Append(i % 3 == 0 ? store::KindGS : store::KindBH, i, 0, 0);
  store::KindVisible[store::KindGS] = false;
  const NavigationCase cases[] = {
      {"Down\nDown\nDown", 4},
      {"PgDn", 14},          // ten visible objects passed: 1 2 4 5 7 8 10 11 13 14
      {"PgDn\nPgDn\nPgDn", 29},
      {"End", 29},           // 30 is hidden
      {"End\nUp", 28},
      {"End\nUp\nUp", 26},
      {"End\nPgUp", 14},
      {"End\nPgUp\nPgUp\nPgUp", 0},  // the visible head is reached
      {"End\nHome", 0},
      {"Down\nUp", 0},
      {"Up", 0},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    Browse(c.Keys);
    EXPECT_EQ(console::CurrentObject->Number, c.ExpectedNumber);
  }
}

// Keys that move down find no visible object and leave the current one alone, whether it is the
// head or a hidden object. Up from object 3 passes over 2 and 1 and reaches the head, although the
// head's kind is hidden too.
TEST_F(BrowserTest, WithEveryKindHiddenOnlyTheCurrentObjectAndTheHeadShow) {
  AppendMany(5, store::KindBH);
  for (bool& visible : store::KindVisible) visible = false;
  Browse("End\nDown\nPgDn");
  EXPECT_EQ(console::CurrentObject, store::ListHead);
  for (int row = 2; row <= 22; ++row) {
    if (row != 12) {
      EXPECT_EQ(Row(row), Blank80) << row;
    }
  }

  // Object 3 is handed to BrowseObjects as the starting object because no navigation key could
  // reach it while its kind is hidden.
  store::SpaceObject* third = Nth(3);
  Keys("Down\nPgDn\nEnd");
  EXPECT_THROW(console::BrowseObjects(third), hosts::ScriptExhausted);
  EXPECT_EQ(console::CurrentObject, third);
  EXPECT_EQ(NumberInRow(12), 3);
  EXPECT_EQ(NumberInRow(11), 0);
  for (int row = 2; row <= 22; ++row) {
    if (row != 11 && row != 12) {
      EXPECT_EQ(Row(row), Blank80) << row;
    }
  }
  Keys("Up");
  EXPECT_THROW(console::BrowseObjects(third), hosts::ScriptExhausted);
  EXPECT_EQ(console::CurrentObject, store::ListHead);
}

TEST_F(BrowserTest, HiddenCurrentObjectStaysCurrentAndDrawnUntilTheUserMoves) {
  Append(store::KindBH, 1, 0, 0);
  Append(store::KindGS, 2, 0, 0);
  Append(store::KindBH, 3, 0, 0);
  Append(store::KindGS, 4, 0, 0);
  Append(store::KindBH, 5, 0, 0);
  // On object 3 the key 5 takes the clouds 2 and 4 out of the list, so 5 moves up to row 13 and 1
  // stands directly above.
  Browse("Down\nDown\nDown\n5");  // on object 3, then hide gas clouds
  EXPECT_EQ(console::CurrentObject->Number, 3);
  EXPECT_EQ(NumberInRow(13), 5);
  EXPECT_EQ(NumberInRow(11), 1);
  EXPECT_EQ(NumberInRow(10), 0);

  // Starting on the hidden object 2: it is drawn, its neighbours are visible ones.
  store::SpaceObject* second = Nth(2);
  // The empty script ends the run at its first wait for a key, after the list has been drawn once
  // around the hidden object.
  Keys("");
  EXPECT_THROW(console::BrowseObjects(second), hosts::ScriptExhausted);
  EXPECT_EQ(NumberInRow(12), 2);
  EXPECT_EQ(NumberInRow(13), 3);
  EXPECT_EQ(NumberInRow(11), 1);
  Keys("Down");
  EXPECT_THROW(console::BrowseObjects(second), hosts::ScriptExhausted);
  EXPECT_EQ(console::CurrentObject->Number, 3);
}

// Up and PgUp differ here: from object 1 Up goes to the hidden head, while PgUp counts only
// visible objects, finds none and stays.
TEST_F(BrowserTest, HiddenHeadIsStillDrawnAboveAndReachedByUpButNotByPgUp) {
  AppendMany(3, store::KindBH);
  store::KindVisible[store::KindMH] = false;
  Browse("Down");
  EXPECT_EQ(console::CurrentObject->Number, 1);
  EXPECT_EQ(NumberInRow(11), 0);
  Keys("PgUp");
  EXPECT_THROW(console::BrowseObjects(Nth(1)), hosts::ScriptExhausted);
  EXPECT_EQ(console::CurrentObject->Number, 1);
  Keys("Up");
  EXPECT_THROW(console::BrowseObjects(Nth(1)), hosts::ScriptExhausted);
  EXPECT_EQ(console::CurrentObject, store::ListHead);
}

// The reference colour follows the object, not the row: object 2 is marked below, on and above row
// 12 as the user moves past it. On the current row it combines with the current background into a
// colour of its own.
TEST_F(BrowserTest, ReferenceObjectRowIsColouredWhereverItStands) {
  AppendMany(3, store::KindBH);
  console::RefObject = Nth(2);
  Browse("Down");
  EXPECT_EQ(Attr(1, 13), RefRowAttr);
  EXPECT_EQ(Attr(79, 13), RefRowAttr);
  EXPECT_EQ(Attr(1, 14), ListRowAttr);
  EXPECT_EQ(Attr(1, 12), CurrentRowAttr);
  Browse("Down\nDown");
  EXPECT_EQ(Attr(1, 12), CurrentRefAttr);
  Browse("Down\nDown\nDown");
  EXPECT_EQ(Attr(1, 11), RefRowAttr);
}

TEST_F(BrowserTest, EscThenNKeepsBrowsingAndEscThenJReturns) {
  AppendMany(3, store::KindBH);
  Keys("Down\nEsc");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  EXPECT_EQ(Text(10, 31, 49), "     Programm      ");
  EXPECT_EQ(Text(13, 31, 49), " (J)a oder (N)ein? ");
  EXPECT_EQ(Attr(31, 9), 15 + 16 * 12);

  // The answer n returns to the list with object 1 still current, so the next Down reaches 2.
  Keys("Down\nEsc\nn\nDown");
  EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  EXPECT_EQ(console::CurrentObject->Number, 2);
  EXPECT_EQ(Row(10).find("Programm"), std::string::npos);  // the box went with the redraw

  // After j BrowseObjects returns normally, so it is called without EXPECT_THROW, and ScriptDone
  // shows that the final j was really consumed. The current object stays where the user left it,
  // and the colours are set back to white on black.
  Keys("Down\nEsc\nx\nEsc\nj");
  console::BrowseObjects(store::ListHead);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(console::CurrentObject->Number, 1);
  EXPECT_EQ(console::CurrentFg, 15);
  EXPECT_EQ(console::CurrentBg, 0);

  Keys("Esc\nJ");
  console::BrowseObjects(store::ListHead);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(BrowserTest, IntroWindowIsShownWhileTypeAheadIsKept) {
  // The flag makes the browser draw the intro window over the list. The script is empty because
  // the first key read would clear the flag and let the next pass remove the window.
  console::KeepTypeAhead = true;
  Browse("");
  EXPECT_NE(Row(5).find("S  T  E  R  N  K  A  T"), std::string::npos);
  EXPECT_NE(Row(7).find("von dem Sternkat-Team"), std::string::npos);
  EXPECT_NE(Row(9).find("Sternkat ist ein Hilfsprogramm f\xC3\xBCr"), std::string::npos);
  EXPECT_NE(Row(11).find("die SF-Weltraumsimulation von "), std::string::npos);
  EXPECT_NE(Row(17).find("Viel Spa\xC3\x9F!"), std::string::npos);
  EXPECT_NE(Row(19).find("Dies ist Version 1.000 vom 29.Aug 1997"), std::string::npos);
  EXPECT_EQ(Attr(7, 5), 1 + 16 * 10);
  EXPECT_EQ(Attr(73, 20), 1 + 16 * 10);
  // The window ends at column 73; the next column still has the colour of the list.
  EXPECT_EQ(Attr(74, 20), ListRowAttr);
  EXPECT_FALSE(console::SweepInWindow);

  // The first key clears the flag; the next pass draws the list over the window.
  console::KeepTypeAhead = true;
  Browse("Down");
  EXPECT_FALSE(console::KeepTypeAhead);
  EXPECT_EQ(Row(5), Blank80);
}

TEST_F(BrowserTest, KeyTypedDuringTheIntroCutsItShortAndBecomesTheFirstCommand) {
  AppendMany(2, store::KindBH);
  console::KeepTypeAhead = true;
  // The key is already waiting before the browser starts, unlike a scripted key that is handed
  // over when the browser asks for one.
  host.TypeAhead("Down");
  Browse("");
  EXPECT_EQ(console::CurrentObject->Number, 1);
  // No time slept means that the intro's effects were skipped, and the Down was not lost but moved
  // to object 1.
  EXPECT_EQ(host.SleptMilliseconds(), 0u);
}

}  // namespace
