// The object list: insertion, deletion, numbering, look-up and the memory guard.
#include "store/object_list.h"

#include <climits>
#include <optional>

#include "support/headless_fixture.h"

namespace {

using store::ListHead;
using store::SpaceObject;

class ObjectListTest : public testing_support::HeadlessTest {
 protected:
  // Numbers along the list must be 0, 1, 2, ... and the back links must match.
  static void ExpectConsistent() {
    int32_t expected = 0;
    for (SpaceObject* n = ListHead; n; n = n->Next, ++expected) {
      EXPECT_EQ(n->Number, expected);
      if (n->Next) {
        EXPECT_EQ(n->Next->Prev, n);
      }
    }
  }
  static std::vector<int32_t> Xs() {
    std::vector<int32_t> xs;
    for (SpaceObject* n = ListHead->Next; n; n = n->Next) xs.push_back(n->X);
    return xs;
  }
};

TEST_F(ObjectListTest, FreshListHoldsTheHeadAsAMegaBlackHoleAtTheOrigin) {
  EXPECT_EQ(ListHead->Kind, store::KindMH);
  EXPECT_EQ(ListHead->Prev, nullptr);
  EXPECT_EQ(ListHead->Next, nullptr);
  EXPECT_EQ(store::FindObjectAt(0, 0, 0), ListHead);
  EXPECT_EQ(store::FindObjectAt(0, 0, 1), nullptr);
  for (bool visible : store::KindVisible) EXPECT_TRUE(visible);
}

TEST_F(ObjectListTest, InsertingInTheMiddleRenumbersTheRest) {
  for (int32_t x : {1, 2, 3}) Append(store::KindUS, x, 0, 0);
  SpaceObject* p = ListHead->Next;  // behind X 1
  store::NewObject(p);
  p->X = 9;
  EXPECT_EQ(Xs(), (std::vector<int32_t>{1, 9, 2, 3}));
  EXPECT_EQ(p->Number, 2);
  ExpectConsistent();
}

TEST_F(ObjectListTest, DeleteMovesToTheSuccessorOrTheLastNodesPredecessor) {
  for (int32_t x : {1, 2, 3}) Append(store::KindUS, x, 0, 0);
  SpaceObject* p = ListHead->Next;
  store::DeleteObject(p);
  EXPECT_EQ(p->X, 2);
  ExpectConsistent();
  p = p->Next;  // the last node
  store::DeleteObject(p);
  EXPECT_EQ(p->X, 2);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{2}));
  p = ListHead;
  store::DeleteObject(p);  // the head stays
  EXPECT_EQ(p, ListHead);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{2}));
  ExpectConsistent();
}

TEST_F(ObjectListTest, FindObjectAtReturnsTheLastMatchInListOrder) {
  SpaceObject* first = Append(store::KindSN, 5, 6, 7);
  SpaceObject* second = Append(store::KindBH, 5, 6, 7);
  Append(store::KindBH, 5, 6, 8);
  EXPECT_EQ(store::FindObjectAt(5, 6, 7), second);
  EXPECT_NE(first, second);
  Append(store::KindGS, 0, 0, 0);
  EXPECT_NE(store::FindObjectAt(0, 0, 0), ListHead);
}

TEST_F(ObjectListTest, KindsOutsideTheTablesGetAPlaceholder) {
  EXPECT_EQ(store::KindCode(store::KindGS), "GS");
  EXPECT_EQ(store::KindName(store::KindPS), "Planetensystem");
  EXPECT_EQ(store::KindCode(9), "??");
  EXPECT_EQ(store::KindName(200), "??");
  EXPECT_TRUE(store::IsKindVisible(200));
}

TEST(KindTable, CodesReadBackExactlyAndNoOtherTextIsAKind) {
  for (int kind = 0; kind < store::KindCount; ++kind) {
    EXPECT_EQ(store::KindOfCode(store::KindCode(static_cast<store::ObjectKind>(kind))), kind);
  }
  for (const char* text : {"", "ps", "P", "PSX", " PS", "??", "MH;"}) {
    EXPECT_EQ(store::KindOfCode(text), std::nullopt) << text;
  }
}

// Only the fields a kind carries take the new values; a stray value in another field
// (left from an earlier kind) stays where no one reads it.
TEST(KindTable, SetKindFieldsFillsWhatTheKindCarriesAndNothingElse) {
  struct Case {
    store::ObjectKind Kind;
    int16_t PlanetsOrStars, Moons;
    const char* Name;
  };
  for (const Case& c : {Case{store::KindPS, 7, 3, "Aldebrin"}, Case{store::KindOP, 7, -1, "old"},
                        Case{store::KindBH, -1, -1, "old"}, Case{store::KindUS, -1, -1, "old"},
                        Case{12, -1, -1, "old"}}) {
    SpaceObject object;
    object.Kind = c.Kind;
    object.PlanetsOrStars = object.Moons = -1;
    object.Name = "old";
    store::SetKindFields(object, 7, 3, "Aldebrin");
    EXPECT_EQ(object.PlanetsOrStars, c.PlanetsOrStars) << int{c.Kind};
    EXPECT_EQ(object.Moons, c.Moons) << int{c.Kind};
    EXPECT_EQ(object.Name, c.Name) << int{c.Kind};
  }
}

TEST(KindTable, CountsKeepTheirLowestEightBits) {
  struct Case {
    int32_t Typed;
    uint8_t Kept;
  };
  for (Case c : {Case{0, 0}, Case{255, 255}, Case{256, 0}, Case{300, 44}, Case{-5, 251},
                 Case{INT32_MIN, 0}}) {
    EXPECT_EQ(store::LowByte(c.Typed), c.Kept) << c.Typed;
  }
}

TEST_F(ObjectListTest, FailedAllocationShowsTheMemoryScreenAndEnds255) {
  Append(store::KindUS, 1, 1, 1);
  platform::LimitAllocationsForTesting(0);
  SpaceObject* p = ListHead;
  EXPECT_EQ(ExitCodeOf([&] { store::NewObject(p); }), 255);
  EXPECT_EQ(p, ListHead);  // nothing was linked in
  ExpectRowStarts(1, "Kritischer Fehler!!!");
  ExpectRowStarts(3, "Benötigt werden      : 62 bytes");
  ExpectRowStarts(4, "Größter freier Block : ");
  ExpectRowStarts(7, "Das Programm wurde beendet!");
  EXPECT_EQ(Attr(1, 1), 0x0C);  // light red on black
}

}  // namespace

namespace {

TEST_F(ObjectListTest, InsertBatchNumbersTheListOnceAtItsEnd) {
  Append(store::KindUS, 1, 0, 0);
  {
    store::InsertBatch outer;
    {
      store::InsertBatch inner;
      for (int32_t x : {2, 3, 4}) {
        SpaceObject* p = ListHead;
        store::NewObject(p);
        p->X = x;
      }
    }
    // Still inside the outer batch: the old object keeps its old number.
    EXPECT_EQ(ListHead->Next->Next->Next->Next->Number, 1);
  }
  EXPECT_EQ(Xs(), (std::vector<int32_t>{4, 3, 2, 1}));
  ExpectConsistent();
}

}  // namespace

namespace {

// Many objects at once come from one block, filled from several threads; the list must be
// the one that inserting them one by one gives, in the middle of a list too, and a memory
// limit must still end in the memory screen with nothing half linked.
TEST_F(ObjectListTest, ManyObjectsAtOnceAreTheListOneByOneGives) {
  const auto fill = [](size_t i, SpaceObject& o) {
    o.X = static_cast<int32_t>(i);
    o.Kind = static_cast<store::ObjectKind>(i % 10);
    if (i % 7 == 0) o.Name = std::string(i % 31, 'p');  // long names need memory of their own
  };
  for (size_t count : {size_t{1}, size_t{100}, size_t{70001}}) {
    for (bool behindAnObject : {false, true}) {
      store::FreeList();
      store::CreateListHead();
      Append(store::KindBH, -1, 0, 0);
      Append(store::KindBH, -2, 0, 0);
      SpaceObject* at = behindAnObject ? ListHead->Next : ListHead;
      std::vector<int32_t> expected;
      for (SpaceObject* n = ListHead; n; n = n->Next) {
        if (n != ListHead) expected.push_back(n->X);
        if (n != at) continue;
        for (size_t i = 0; i < count; ++i) expected.push_back(static_cast<int32_t>(i));
      }
      store::InsertObjects(at, count, fill);
      EXPECT_EQ(Xs(), expected) << count;
      ExpectConsistent();
      SpaceObject* n = at->Next;
      for (size_t i = 0; i < count; ++i, n = n->Next) {
        SpaceObject plain;
        fill(i, plain);
        ASSERT_EQ(n->Name, plain.Name) << i;
        ASSERT_EQ(n->Kind, plain.Kind) << i;
      }
    }
  }
  platform::LimitAllocationsForTesting(50000);
  EXPECT_EQ(ExitCodeOf([&] { store::InsertObjects(ListHead, 70001, fill); }), 255);
  ExpectRowStarts(1, "Kritischer Fehler!!!");
  ExpectConsistent();
}

}  // namespace
