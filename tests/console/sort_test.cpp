// The sort menu's screen and keys, and the sort of the list by its settings.
#include "console/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cp437.h"
#include "store/data_file.h"
#include "support/headless_fixture.h"

namespace {

using console::KindOrder;
using console::SortCriteria;
using console::SortMenuCursor;
using store::SpaceObject;

// What an object means: the fields its kind uses, the others left out.
struct Content {
  store::ObjectKind Kind = 0;
  int32_t X = 0, Y = 0, Z = 0;
  int16_t PlanetsOrStars = 0, Moons = 0;
  std::string Name;
  bool operator==(const Content&) const = default;
};

// Sorting leaves old values behind in fields that the new kind does not use, so comparing whole
// nodes would report false differences. A black hole whose Name is "unbenutzt" gives an empty Name
// here.
Content ContentOf(const SpaceObject& o) {
  Content c{o.Kind, o.X, o.Y, o.Z, 0, 0, ""};
  if (o.Kind == store::KindPS || o.Kind == store::KindOP) c.PlanetsOrStars = o.PlanetsOrStars;
  if (o.Kind == store::KindPS) {
    c.Moons = o.Moons;
    c.Name = o.Name;
  }
  return c;
}

// gtest prints a Content through this operator when a comparison fails; int{} makes the kind come
// out as a number.
std::ostream& operator<<(std::ostream& out, const Content& c) {
  return out << int{c.Kind} << "@" << c.X << "/" << c.Y << "/" << c.Z << " " << c.PlanetsOrStars
             << "/" << c.Moons << " " << c.Name;
}

// The sort as a bubble sort: exchange neighbours through records until a pass exchanges none.
void BubbleSort(std::vector<SpaceObject>& objects, int32_t rx, int32_t ry, int32_t rz) {
  bool sorted = false;
  while (!sorted) {
    sorted = true;
    // Written with i + 1 because size() - 1 would wrap to a huge number for an empty list.
    for (size_t i = 0; i + 1 < objects.size(); ++i) {
      // CompareObjects is true when the pair stands in the wrong order. It has to be false for a
      // tie, or two equal neighbours would be exchanged in every pass and the loop would never
      // end. For the same reason tied objects keep their old order.
      if (!console::CompareObjects(objects[i], objects[i + 1], rx, ry, rz)) continue;
      // Both records are filled before either object is written, or the first content would be
      // lost.
      store::ObjectRecord a{}, b{};
      store::ObjectToRecord(objects[i], a);
      store::ObjectToRecord(objects[i + 1], b);
      store::RecordToObject(b, objects[i]);
      store::RecordToObject(a, objects[i + 1]);
      sorted = false;
    }
  }
}

// The menu, the sort and these tests share three globals. SortCriteria lists five codes, the most
// important first: 0 is the kind, 1 and 2 are X rising and falling, 3 and 4 the same for Y, 5 and
// 6 for Z, 7 and 8 for the distance to the reference point. KindOrder lists the nine kinds in the
// order wanted, and SortMenuCursor is the menu line, counted from 1 through both lists.
class SortTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The settings outlive a test, so without this a test would start with whatever the one before
    // it had chosen.
    console::InitSortModule();
  }

  struct Placement {
    store::ObjectKind Kind;
    int32_t X, Y, Z;
  };

  void Build(const std::vector<Placement>& placements) {
    for (const Placement& s : placements) Append(s.Kind, s.X, s.Y, s.Z);
  }

  static std::vector<SpaceObject*> Nodes() {
    std::vector<SpaceObject*> nodes;
    for (SpaceObject* p = store::ListHead->Next; p; p = p->Next) nodes.push_back(p);
    return nodes;
  }

  static std::vector<Content> Contents() {
    std::vector<Content> contents;
    for (SpaceObject* p : Nodes()) contents.push_back(ContentOf(*p));
    return contents;
  }

  // The objects as kind@x/y/z, in list order.
  static std::vector<std::string> Order() {
    std::vector<std::string> order;
    for (SpaceObject* p : Nodes())
      order.push_back(std::string(store::KindCode(p->Kind)) + "@" + std::to_string(p->X) + "/" +
                      std::to_string(p->Y) + "/" + std::to_string(p->Z));
    return order;
  }

  static void ExpectHeadUntouched() {
    const SpaceObject* head = store::ListHead;
    EXPECT_EQ(head->Prev, nullptr);
    EXPECT_EQ(head->Kind, store::KindMH);
    EXPECT_EQ(head->Number, 0);
    EXPECT_EQ(std::tie(head->X, head->Y, head->Z), std::make_tuple(0, 0, 0));
  }

  // Runs the menu until the script is used up.
  void RunMenuUntilScriptEnds() { EXPECT_THROW(console::SortMenu(), hosts::ScriptExhausted); }
};

// BH has the stored value 2 but comes sixth in the default order, behind GS, so sorting by the
// bare kind number would fail. The four PS show the other criteria: X decides first, then Y, and Z
// separates 1/1/-5 from 1/1/5.
TEST_F(SortTest, DefaultsSortByKindOrderThenRisingCoordinatesWithTheHeadFirst) {
  Build({{store::KindMH, 5, 0, 0},
         {store::KindBH, 1, 1, 1},
         {store::KindPS, 3, 0, 0},
         {store::KindUS, 0, 0, 0},
         {store::KindPS, 1, 2, 0},
         {store::KindSN, 0, 0, 0},
         {12, 0, 0, 0},  // a stored kind outside the table goes behind all kinds
         {store::KindPS, 1, 1, 5},
         {store::KindPS, 1, 1, -5},
         {store::KindUM, 0, 0, 0},
         {store::KindGS, 0, 0, 0},
         {store::KindNE, 0, 0, 0},
         {store::KindOP, -7, 0, 0}});
  const std::vector<SpaceObject*> nodes = Nodes();

  console::SortObjects(store::ListHead, 0, 0, 0);

  const std::vector<std::string> expected = {
      "PS@1/1/-5", "PS@1/1/5", "PS@1/2/0", "PS@3/0/0", "OP@-7/0/0", "SN@0/0/0", "NE@0/0/0",
      "GS@0/0/0",  "BH@1/1/1", "UM@0/0/0", "US@0/0/0", "MH@5/0/0",
      std::string(store::KindCode(12)) + "@0/0/0"};
  EXPECT_EQ(Order(), expected);
  EXPECT_EQ(Nodes().back()->Kind, 12);
  ExpectHeadUntouched();
  // A pointer taken before the sort still points to the same place in the list with the same
  // number, but the object found there may be another one.
  EXPECT_EQ(Nodes(), nodes) << "contents move, the nodes stay";
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->Number, static_cast<int>(i + 1));
}

TEST_F(SortTest, EveryCriterionSortsInItsDirection) {
  // Distinct in every dimension, so the first criterion alone decides. Distances from the
  // reference point 10/0/0: 10, 3.74, 3.61, 20.05.
  const std::vector<Placement> objects = {{store::KindBH, 0, 0, 0},
                                     {store::KindPS, 12, 3, -1},
                                     {store::KindSN, 10, -3, 2},
                                     {store::KindOP, -10, 1, 1}};
  Build(objects);
  // Objects by their place in the list above, 1 to 4.
  const std::vector<Content> original = Contents();
  struct Case {
    uint8_t First;
    std::array<int, 4> Expected;
  };
  const Case cases[] = {
      {0, {2, 4, 3, 1}},  // PS, OP, SN, BH
      {1, {4, 1, 3, 2}},  {2, {2, 3, 1, 4}},  // X rising, falling
      {3, {3, 1, 4, 2}},  {4, {2, 4, 1, 3}},  // Y
      {5, {2, 1, 4, 3}},  {6, {3, 4, 1, 2}},  // Z
      {7, {3, 2, 1, 4}},  {8, {4, 1, 2, 3}},  // distance: "aufsteigend" puts the nearest first
  };
  for (const Case& c : cases) {
    // gtest calls SetUp and TearDown once per test, so the fresh list and the default settings for
    // each case are made by hand.
    TearDown();
    SetUp();
    Build(objects);
    // Put the criterion first, keep the other four behind it.
    uint8_t criteria[5] = {c.First, 0, 0, 0, 0};
    int next = 1;
    // (code + 1) / 2 is the same for both directions of a dimension: 0 for the kind, 1 for codes 1
    // and 2, and so on up to 4 for codes 7 and 8. With First = 4 the code 3 is left out and the
    // array becomes 4, 0, 1, 5, 7. Exactly one of the five codes drops out, so next stays within
    // the array.
    for (const uint8_t code : std::array<uint8_t, 5>{0, 1, 3, 5, 7})
      if ((code + 1) / 2 != (c.First + 1) / 2) criteria[next++] = code;
    std::copy(std::begin(criteria), std::end(criteria), SortCriteria);
    console::SortObjects(store::ListHead, 10, 0, 0);
    std::vector<Content> expected;
    for (int index : c.Expected) expected.push_back(original[index - 1]);
    EXPECT_EQ(Contents(), expected) << "criterion " << int{c.First};
  }
}

TEST_F(SortTest, EqualDistancesLeaveTheDecisionToTheNextCriterion) {
  // Around 0/0/0: two at distance 5, one at 1; the kind breaks the tie.
  Build({{store::KindGS, 3, 4, 0}, {store::KindPS, 0, 0, 1}, {store::KindOP, 0, -5, 0}});
  const uint8_t nearFirst[5] = {7, 0, 1, 3, 5};
  std::copy(std::begin(nearFirst), std::end(nearFirst), SortCriteria);
  console::SortObjects(store::ListHead, 0, 0, 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"PS@0/0/1", "OP@0/-5/0", "GS@3/4/0"}));

  // Code 8 reverses the distance alone. The two objects at distance 5 now come first, still with
  // OP before GS, because the kind that breaks the tie keeps its order.
  SortCriteria[0] = 8;
  console::SortObjects(store::ListHead, 0, 0, 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"OP@0/-5/0", "GS@3/4/0", "PS@0/0/1"}));
}

TEST_F(SortTest, ContentsMoveWithTheirObjectsAndUnusedFieldsStayInTheirNode) {
  Build({{store::KindPS, 9, 0, 0}, {store::KindOP, 5, 0, 0}, {store::KindBH, 1, 0, 0}});
  std::vector<SpaceObject*> nodes = Nodes();
  nodes[0]->PlanetsOrStars = 7;
  nodes[0]->Moons = 12;
  nodes[0]->Name = "Neue Welt \x84\x94\x81";
  nodes[1]->PlanetsOrStars = 3;
  nodes[2]->Name = "unbenutzt";  // a BH carries no name

  const uint8_t byX[5] = {1, 0, 3, 5, 7};
  std::copy(std::begin(byX), std::end(byX), SortCriteria);
  // By rising X the contents of the first and third node change places, while the OP stays in the
  // middle.
  console::SortObjects(store::ListHead, 0, 0, 0);

  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(ContentOf(*nodes[0]), (Content{store::KindBH, 1, 0, 0, 0, 0, ""}));
  EXPECT_EQ(ContentOf(*nodes[1]), (Content{store::KindOP, 5, 0, 0, 3, 0, ""}));
  EXPECT_EQ(ContentOf(*nodes[2]),
            (Content{store::KindPS, 9, 0, 0, 7, 12, "Neue Welt \x84\x94\x81"}));
  EXPECT_EQ(nodes[0]->Name, "Neue Welt \x84\x94\x81") << "the BH that moved in leaves the name";
}

TEST_F(SortTest, ShortListsAreLeftAlone) {
  console::SortObjects(store::ListHead, 0, 0, 0);
  EXPECT_EQ(store::ListHead->Next, nullptr);
  ExpectHeadUntouched();

  // US comes before MH in the default kind order, so a sort that took the head as a partner would
  // exchange the two.
  Append(store::KindUS, 4, 5, 6);
  console::SortObjects(store::ListHead, 0, 0, 0);
  EXPECT_EQ(Order(), std::vector<std::string>{"US@4/5/6"});
  ExpectHeadUntouched();
}

TEST_F(SortTest, GivesTheOrderOfTheBubbleSortOnListsWithManyTies) {
  // The fixed seed gives the same rounds on each run of a build, so a failing round can be
  // repeated.
  std::mt19937 random(20240611);
  auto pick = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  for (int round = 0; round < 300; ++round) {
    // Random settings: a random order of the five dimensions, random directions, a
    // shuffled kind order.
    std::array<uint8_t, 5> criteria = {0, 1, 3, 5, 7};
    std::shuffle(criteria.begin(), criteria.end(), random);
    // Adding one turns the rising codes 1, 3, 5 and 7 into their falling partners. The kind has no
    // direction, and its 0 would become a second code for X.
    for (uint8_t& code : criteria)
      if (code != 0 && pick(0, 1)) ++code;
    std::copy(criteria.begin(), criteria.end(), SortCriteria);
    std::shuffle(std::begin(KindOrder), std::end(KindOrder), random);
    const int32_t rx = pick(-2, 2), ry = pick(-2, 2), rz = pick(-2, 2);

    // Coordinates from a small range and few kinds make many ties; unique PS names and OP
    // star counts show whether tied objects keep their order.
    // A fresh list; SortTest's own SetUp would put back the default criteria.
    TearDown();
    HeadlessTest::SetUp();  // NOLINT(bugprone-parent-virtual-call)
    const int count = pick(0, 60);
    for (int i = 0; i < count; ++i) {
      const int k = pick(0, 9);
      // 0 to 8 give PS, OP and BH with equal chances, and 9 gives the kind 10, which has no entry
      // in KindOrder.
      const auto kind = k == 9 ? store::ObjectKind{10} : static_cast<store::ObjectKind>(k % 3);
      SpaceObject* p = Append(kind, pick(-2, 2), pick(-2, 2), pick(-1, 1));
      // The running number tells tied PS and OP objects apart. ContentOf drops it for BH and for
      // kind 10, whose tied objects have equal contents anyway.
      p->PlanetsOrStars = static_cast<int16_t>(i);
      p->Moons = static_cast<int16_t>(pick(0, 3));
      p->Name = "Objekt " + std::to_string(i);
    }
    std::vector<SpaceObject> reference;
    // The objects are copied before the list is sorted, so both sorts start from the same order
    // and the reference does not touch the nodes.
    for (SpaceObject* p : Nodes()) reference.push_back(*p);
    BubbleSort(reference, rx, ry, rz);

    console::SortObjects(store::ListHead, rx, ry, rz);

    std::vector<Content> expected;
    expected.reserve(reference.size());
    for (const SpaceObject& o : reference) expected.push_back(ContentOf(o));
    ASSERT_EQ(Contents(), expected) << "round " << round;
    ExpectHeadUntouched();
  }
}

TEST_F(SortTest, MenuShowsCriteriaAndKindOrderWithTheCursorLineOnBlue) {
  RunMenuUntilScriptEnds();
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "Sortiermenü"},
      {2, ""},
      {3, "Sortieren nach"},
      {4, "1. : Kennung"},
      {5, "2. : X-Koordinate (aufsteigend)"},
      {6, "3. : Y-Koordinate (aufsteigend)"},
      {7, "4. : Z-Koordinate (aufsteigend)"},
      {8, "5. : Entfernung zum Bezugspunkt (aufsteigend)"},
      {9, ""},
      {10, "Kennung in folgender Reihenfolge sortieren"},
      {11, "(MH mit Koordinaten 0/0/0 immer an erster Stelle)"},
      {12, "1. : PS (Planetensysteme)"},
      {13, "2. : OP (Sternensysteme ohne Planeten)"},
      {14, "3. : SN (Supernovae)"},
      {15, "4. : NE (Neutronensterne)"},
      {16, "5. : GS (Gas- und Staubwolken)"},
      {17, "6. : BH (Black Holes)"},
      {18, "7. : UM (unbekannte Masse)"},
      {19, "8. : US (unbekanntes System)"},
      {20, "9. : MH (Mega Black Holes)"},
      {21, ""},
  };
  for (const auto& [row, text] : rows) {
    std::string shown = Row(row);
    // In a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string is
    // erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, text) << "row " << row;
  }
  struct Cell {
    int Column, Row;
    uint8_t Attr;
  };
  // 0x1A and 0x19 are 0x0A and 0x09 with background 1, blue. Column 1 holds the number of an
  // entry, and its text begins in column 6.
  const Cell cells[] = {
      {1, 1, 0x0C},  {1, 3, 0x0A},  {1, 10, 0x0A},  // title, explanations
      {1, 4, 0x1A},  {6, 4, 0x19},                  // the cursor line on blue
      {1, 5, 0x0A},  {6, 5, 0x09},  {1, 12, 0x0A}, {6, 12, 0x09},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(Attr(c.Column, c.Row), c.Attr) << "column " << c.Column << ", row " << c.Row;
}

TEST_F(SortTest, MenuKeysMoveTheCursorExchangeEntriesAndFlipDirections) {
  struct Case {
    std::string Script;
    std::array<uint8_t, 5> Criteria;
    std::array<store::ObjectKind, 9> Kinds;
    int Cursor;
  };
  const std::array<uint8_t, 5> criteria = {0, 1, 3, 5, 7};
  const std::array<store::ObjectKind, 9> kinds = {0, 1, 3, 4, 5, 2, 6, 7, 8};
  const std::string down4 = "Down\nDown\nDown\nDown\n";
  const std::string down5 = down4 + "Down\n";
  const std::string down13 = down5 + down4 + down4;
  const Case cases[] = {
      {"Up\nUp", criteria, kinds, 1},
      {"Down\nDown\nUp", criteria, kinds, 2},
      {down13 + "Down\nDown", criteria, kinds, 14},
      {"+", criteria, kinds, 1},  // nothing above line 1
      {"Space", criteria, kinds, 1},  // "Kennung" has no direction
      {"-", {1, 0, 3, 5, 7}, kinds, 2},
      {"Down\n-\n-\n-", {0, 3, 5, 7, 1}, kinds, 5},
      {down4 + "-", criteria, kinds, 5},  // nothing below line 5
      {down4 + "+\n+", {0, 1, 7, 3, 5}, kinds, 3},
      {"Down\nSpace", {0, 2, 3, 5, 7}, kinds, 2},
      {"Down\nSpace\nSpace", criteria, kinds, 2},
      {down4 + "Space", {0, 1, 3, 5, 8}, kinds, 5},
      {"Down\nDown\nSpace\nDown\nSpace", {0, 1, 4, 6, 7}, kinds, 4},
      {down5 + "+", criteria, kinds, 6},  // nothing above the first kind
      {down5 + "Space", criteria, kinds, 6},
      {down5 + "-", criteria, {1, 0, 3, 4, 5, 2, 6, 7, 8}, 7},
      {down13 + "-", criteria, kinds, 14},  // nothing below the last kind
      {down13 + "+", criteria, {0, 1, 3, 4, 5, 2, 6, 8, 7}, 13},
      {down13 + "+\n+\n+\n+\n+\n+\n+\n+", criteria, {8, 0, 1, 3, 4, 5, 2, 6, 7}, 6},
      {"Down\nx\nEnter\nF1\nHome", criteria, kinds, 2},  // other keys only redraw
  };
  for (const Case& c : cases) {
    console::InitSortModule();
    // Cleared so that the '#' checked below has to come from this call.
    console::LastKey = 0;
    Keys(c.Script + "\nEsc");
    console::SortMenu();
    EXPECT_TRUE(host.ScriptDone()) << c.Script;
    // Built-in arrays do not compare by content, so they are copied into std::array first.
    EXPECT_EQ(std::to_array(SortCriteria), c.Criteria) << c.Script;
    EXPECT_EQ(std::to_array(KindOrder), c.Kinds) << c.Script;
    EXPECT_EQ(SortMenuCursor, c.Cursor) << c.Script;
    // The menu leaves '#' behind instead of the Esc that closed it, so its caller does not see the
    // 27.
    EXPECT_EQ(console::LastKey, '#') << c.Script;
  }
}

TEST_F(SortTest, MenuOpensOnTheLineWhereItWasLeft) {
  Keys("Down\nDown\nDown\nDown\nDown\nDown\nEsc");
  console::SortMenu();
  RunMenuUntilScriptEnds();
  EXPECT_EQ(Attr(1, 13), 0x1A) << "line 7, the second kind";
  EXPECT_EQ(Attr(1, 4), 0x0A);

  console::InitSortModule();
  EXPECT_EQ(SortMenuCursor, 1);
}

TEST_F(SortTest, DistanceMovedFirstAndFlippedSortsByFallingDistance) {
  Build({{store::KindPS, 1, 0, 0}, {store::KindMH, 30, 0, 0}, {store::KindOP, 0, 7, 0}});
  // To line 5, up four times to the top, flip "aufsteigend" into "absteigend".
  Keys("Down\nDown\nDown\nDown\n+\n+\n+\n+\nSpace\nEsc");
  console::SortMenu();
  ASSERT_EQ(SortCriteria[0], 8);
  console::SortObjects(store::ListHead, 0, 0, 0);
  // The distances are 30, 7 and 1. The MH at 30/0/0 is sorted like any other object; it is the
  // head alone that has a fixed place.
  EXPECT_EQ(Order(), (std::vector<std::string>{"MH@30/0/0", "OP@0/7/0", "PS@1/0/0"}));
  ExpectHeadUntouched();
}

}  // namespace
