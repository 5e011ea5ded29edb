// The object list: insertion, deletion, numbering, look-up and the memory guard.
#include "store/object_list.h"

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
