// The entry form: the prompts on rows 23-25, what a new or changed object receives, and
// the duplicate dialog with its answers.
#include "console/entry_form.h"

#include <gtest/gtest.h>

#include <string>

#include "console/browser_fixture.h"
#include "toolkit/toolkit.h"

namespace {

using testing_support::BrowserTest;

// Drives console::EditObject with scripted keys and reads the result from the list and the screen
// cells. A test that has to look at a prompt or at the dialog gives a script that stops there: the
// next key request throws ScriptExhausted and the screen keeps what was drawn. Text takes a row,
// then the first and last column, while Attr takes the column before the row.
class EntryFormTest : public BrowserTest {
 protected:
  // Runs the form and checks that it used every key of the script.
  void Form(store::ObjectKind kind, store::SpaceObject*& current, bool isNew,
            const std::string& script) {
    // A script that is too short ends the test with an exception and one that is too long fails
    // ScriptDone, so the number of prompts is checked along with the result.
    Keys(script);
    console::EditObject(kind, current, isNew);
    EXPECT_TRUE(host.ScriptDone());
  }
  // A planetary system "Sol" at 10/20/30 with 9 planets and 4 moons, behind the head.
  store::SpaceObject* AddSol() {
    store::SpaceObject* sol = Append(store::KindPS, 10, 20, 30);
    sol->PlanetsOrStars = 9;
    sol->Moons = 4;
    sol->Name = "Sol";
    return sol;
  }
};

// The current object is the first of two, so a form that appended at the end of the list would
// give the new object number 3 instead of 2.
TEST_F(EntryFormTest, NewStarSystemAtAFreePositionIsInsertedBehindTheCurrentObject) {
  store::SpaceObject* first = Append(store::KindBH, 1, 1, 1);
  Append(store::KindBH, 2, 2, 2);
  store::SpaceObject* current = first;
  Form(store::KindOP, current, true, "text:100\nEnter\n-\ntext:200\nEnter\ntext:300\nEnter\n3\nEnter");
  ASSERT_NE(current, first);
  EXPECT_EQ(first->Next, current);
  EXPECT_EQ(current->Number, 2);
  EXPECT_EQ(current->Kind, store::KindOP);
  EXPECT_EQ(current->X, 100);
  EXPECT_EQ(current->Y, -200);
  EXPECT_EQ(current->Z, 300);
  EXPECT_EQ(current->PlanetsOrStars, 3);
  // The head is not counted: two black holes and the new star system make 3.
  EXPECT_EQ(CountObjects(), 3);
  // The summary line and the star prompt stay on screen.
  EXPECT_EQ(Row(23).substr(0, 40), "Sternensystem  X:100  Y:-200  Z:300     ");
  EXPECT_EQ(Text(24, 1, 32), "Anzahl der Sterne im System : 3 ");
}

TEST_F(EntryFormTest, PositionPromptsStandBesideTheKindName) {
  store::SpaceObject* current = store::ListHead;
  Keys("text:12\nEnter\ntext:34");
  EXPECT_THROW(console::EditObject(store::KindGS, current, true), hosts::ScriptExhausted);
  // A position field is ten cells wide. Closed with Enter, it shows 12 behind eight blanks; still
  // open, its free cells are underscores, as in the Y row.
  EXPECT_EQ(Row(23).substr(0, 36), "Gas- und Staubwolke X :         12  ");
  EXPECT_EQ(Row(24).substr(0, 35), "                    Y : ________34 ");
  EXPECT_EQ(Row(25).substr(0, 24), "                    Z : ");
}

TEST_F(EntryFormTest, PlanetarySystemTakesPlanetsMoonsAndName) {
  store::SpaceObject* current = store::ListHead;
  Form(store::KindPS, current, true,
       "text:5\nEnter\ntext:6\nEnter\ntext:7\nEnter\n-\n5\nEnter\n1\n2\nEnter\n"
       "text:Neu Terra\nEnter");
  EXPECT_EQ(store::ListHead->Next, current);
  EXPECT_EQ(current->Kind, store::KindPS);
  EXPECT_EQ(current->PlanetsOrStars, 251);  // -5 keeps its low eight bits
  EXPECT_EQ(current->Moons, 12);
  EXPECT_EQ(current->Name, "Neu Terra");
  // The screen keeps the number as it was typed, -5, although the object holds 256 - 5 = 251.
  EXPECT_EQ(Row(24).substr(0, 27), "Planeten : -5    Monde : 12");
  EXPECT_EQ(Row(25).substr(0, 29), "Name des Systems : Neu Terra ");
}

TEST_F(EntryFormTest, DuplicateDialogShowsThePlanetarySystemFound) {
  AddSol();
  store::SpaceObject* current = store::ListHead;
  Keys("text:10\nEnter\ntext:20\nEnter\ntext:30\nEnter");
  EXPECT_THROW(console::EditObject(store::KindBH, current, true), hosts::ScriptExhausted);
  EXPECT_EQ(Text(6, 26, 53), " Es gibt bereits ein Objekt ");
  EXPECT_EQ(Text(7, 27, 39), "an der Stelle");
  EXPECT_EQ(Text(8, 27, 35), "10/20/30 ");
  EXPECT_EQ(Text(9, 27, 41), "Planetensystem ");
  EXPECT_EQ(Text(10, 27, 30), "Sol ");
  EXPECT_EQ(Text(11, 27, 37), "9 Planeten ");
  EXPECT_EQ(Text(12, 27, 34), "4 Monde ");
  EXPECT_EQ(Text(14, 27, 52), "U : Ueberschreiben        ");
  EXPECT_EQ(Text(15, 27, 52), "I : Ignorieren            ");
  EXPECT_EQ(Text(16, 27, 52), "A : Abbrechen             ");
  EXPECT_EQ(Text(17, 26, 53), std::string(28, ' '));
  // An attribute is foreground + 16 * background, so this is colour 10 on colour 12. The box
  // covers rows 5 to 17; the two checks for 0x07 look at the rows directly above and below it.
  EXPECT_EQ(Attr(26, 5), 10 + 16 * 12);
  EXPECT_EQ(Attr(27, 8), 9 + 16 * 12);
  EXPECT_EQ(Attr(27, 14), 14 + 16 * 12);
  EXPECT_EQ(Attr(28, 14), 10 + 16 * 12);
  EXPECT_EQ(Attr(26, 4), 0x07);
  EXPECT_EQ(Attr(26, 18), 0x07);
}

TEST_F(EntryFormTest, DuplicateDialogNamesTheStarsOfAStarSystem) {
  store::SpaceObject* one = Append(store::KindOP, 1, 0, 0);
  one->PlanetsOrStars = 1;
  store::SpaceObject* two = Append(store::KindOP, 2, 0, 0);
  two->PlanetsOrStars = 2;
  store::SpaceObject* current = store::ListHead;
  Keys("1\nEnter\nEnter\nEnter");
  EXPECT_THROW(console::EditObject(store::KindSN, current, true), hosts::ScriptExhausted);
  // Eight cells are compared so that the blank behind Stern proves the singular.
  EXPECT_EQ(Text(10, 27, 34), "1 Stern ");
  Keys("2\nEnter\nEnter\nEnter");
  EXPECT_THROW(console::EditObject(store::KindSN, current, true), hosts::ScriptExhausted);
  EXPECT_EQ(Text(10, 27, 34), "2 Sterne");
}

struct DuplicateCase {
  const char* Answer;  // the keys given to the dialog
  int ObjectsAfter;
  bool SolBecomesBlackHole;
  bool CurrentMoves;
};

TEST_F(EntryFormTest, DuplicateAnswersOverwriteAddOrCancel) {
  const DuplicateCase cases[] = {
      {"U", 1, true, true},
      {"u", 1, true, true},
      {"I", 2, false, true},
      {"i", 2, false, true},
      {"A", 1, false, false},
      {"a", 1, false, false},
      {"Esc", 1, false, false},
      {"PgUp\nx\nEnter\nF3\nA", 1, false, false},  // no answers; then A
      {"PgUp\nI", 2, false, true},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    // Each case needs a fresh list, because an overwritten or added object would change what the
    // next case finds. sol and current are taken afterwards, since FreeList invalidates pointers
    // to the old nodes.
    store::FreeList();
    store::CreateListHead();
    store::SpaceObject* sol = AddSol();
    Append(store::KindBH, 99, 0, 0);
    store::SpaceObject* current = store::ListHead;
    Form(store::KindBH, current, true,
         std::string("text:10\nEnter\ntext:20\nEnter\ntext:30\nEnter\n") + c.Answer);
    EXPECT_EQ(CountObjects(), c.ObjectsAfter + 1);
    EXPECT_EQ(sol->Kind, c.SolBecomesBlackHole ? store::KindBH : store::KindPS);
    // Overwriting keeps the system's old details; only the kind is new.
    EXPECT_EQ(sol->Name, "Sol");
    EXPECT_EQ(sol->PlanetsOrStars, 9);
    if (!c.CurrentMoves) {
      EXPECT_EQ(current, store::ListHead);
    } else if (c.SolBecomesBlackHole) {
      EXPECT_EQ(current, sol);
    } else {
      // Added directly behind the current object, the head, at the same position.
      EXPECT_EQ(store::ListHead->Next, current);
      EXPECT_EQ(current->Kind, store::KindBH);
      EXPECT_EQ(current->X, 10);
      EXPECT_EQ(current->Z, 30);
      // The new object now stands before Sol in the list, yet the lookup gives Sol, the later of
      // the two at this position.
      EXPECT_EQ(store::FindObjectAt(10, 20, 30), sol);
    }
    EXPECT_EQ(store::ListHead->Kind, store::KindMH);
  }
}

// A black hole brings no details and leaves Sol's in place, but a planetary system brings its own.
// They are asked before the dialog appears, so U comes last in the script.
TEST_F(EntryFormTest, OverwritingAPlanetarySystemWithOneTakesTheNewDetails) {
  store::SpaceObject* sol = AddSol();
  store::SpaceObject* current = store::ListHead;
  Form(store::KindPS, current, true,
       "text:10\nEnter\ntext:20\nEnter\ntext:30\nEnter\n2\nEnter\n1\nEnter\ntext:Helios\nEnter\nU");
  EXPECT_EQ(current, sol);
  EXPECT_EQ(sol->Name, "Helios");
  EXPECT_EQ(sol->PlanetsOrStars, 2);
  EXPECT_EQ(sol->Moons, 1);
  EXPECT_EQ(CountObjects(), 1);
}

TEST_F(EntryFormTest, PositionOfTheHeadShowsItAndOverwritingItChangesNothing) {
  store::SpaceObject* current = store::ListHead;
  // Three empty fields mean 0/0/0, where the head stands, so the duplicate check has to include
  // the head.
  Keys("Enter\nEnter\nEnter");
  EXPECT_THROW(console::EditObject(store::KindBH, current, true), hosts::ScriptExhausted);
  EXPECT_EQ(Text(8, 27, 32), "0/0/0 ");
  EXPECT_EQ(Text(9, 27, 41), "Mega Black Hole");

  store::FreeList();
  store::CreateListHead();
  // The old pointer refers to a node that was just freed and has to be set again.
  current = store::ListHead;
  Form(store::KindOP, current, true, "Enter\nEnter\nEnter\n4\nEnter\nU");
  EXPECT_EQ(current, store::ListHead);
  EXPECT_EQ(store::ListHead->Kind, store::KindMH);
  EXPECT_EQ(store::ListHead->PlanetsOrStars, 0);
  EXPECT_EQ(CountObjects(), 0);
}

TEST_F(EntryFormTest, ChangingAnObjectKeepsItsPositionAndAsksNoPosition) {
  store::SpaceObject* sol = AddSol();
  store::SpaceObject* current = sol;
  Form(store::KindBH, current, false, "");
  EXPECT_EQ(current, sol);
  EXPECT_EQ(sol->Kind, store::KindBH);
  EXPECT_EQ(sol->Name, "Sol");  // the old fields stay in memory
  EXPECT_EQ(sol->PlanetsOrStars, 9);
  EXPECT_EQ(sol->Moons, 4);
  EXPECT_EQ(Row(23).substr(0, 36), "Black Hole  X:10  Y:20  Z:30        ");

  // Back to a star system at the same place, even though an object stands there.
  Form(store::KindOP, current, false, "7\nEnter");
  EXPECT_EQ(sol->Kind, store::KindOP);
  EXPECT_EQ(sol->PlanetsOrStars, 7);
  EXPECT_EQ(sol->X, 10);
  EXPECT_EQ(CountObjects(), 1);
}

TEST_F(EntryFormTest, TenDigitPositionsBeyondThirtyTwoBitsAreHeldAtTheEdge) {
  store::SpaceObject* current = store::ListHead;
  // A field takes ten digits, more than a 32-bit coordinate can hold. Here 9999999999 becomes
  // 2147483647 and -3000000000 becomes -2147483648, instead of wrapping round to an unrelated
  // position.
  Form(store::KindBH, current, true, "text:9999999999\nEnter\n-\ntext:3000000000\nEnter\nEnter");
  EXPECT_EQ(current->X, 2147483647);
  // Written as a difference because 2147483648 does not fit an int, and the minus is applied only
  // after the number is read.
  EXPECT_EQ(current->Y, -2147483647 - 1);
  EXPECT_EQ(current->Z, 0);
}

}  // namespace
