// The catalogue by coordinates: what differs between two states, and the fingerprint that
// tells a changed catalogue from a sorted one.
#include "history/catalogue_state.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/headless_fixture.h"

namespace {

using history::Outcome;

class CatalogueStateTest : public testing_support::HeadlessTest {
 protected:
  // Appends a PS at x/0/0 and returns the object in the list, which the list goes on owning: the
  // pointer is dead once the objects are freed.
  static store::SpaceObject* PS(int32_t x, int16_t planets, const std::string& name) {
    store::SpaceObject* p = Append(store::KindPS, x, 0, 0);
    p->PlanetsOrStars = planets;
    p->Name = name;
    return p;
  }
};

TEST_F(CatalogueStateTest, DifferencesByCoordinates) {
  Append(store::KindUS, 1, 0, 0);
  PS(2, 3, "Alt");
  Append(store::KindBH, 3, 0, 0);
  // The state must hold its own copies. The objects behind it are changed and deleted below, and
  // the comparison still needs their old values.
  const history::CatalogueState before = history::StateOfList();
  // Append adds at the end, so the first object behind the head is the one at 1 and the third the
  // one at 3.
  store::ListHead->Next->Kind = store::KindOP;                   // 1: changed
  store::SpaceObject* gone = store::ListHead->Next->Next->Next;  // 3: deleted
  store::DeleteObject(gone);
  Append(store::KindGS, 4, 0, 0);  // 4: new
  // Unused fields of a kind never count: a BH's leftover moons are no change.
  const std::vector<history::Change> changes = history::Differences(before, history::StateOfList());
  // The loop below indexes three entries, so a wrong size has to stop the test here.
  ASSERT_EQ(changes.size(), 3u);
  const std::pair<int32_t, Outcome> expected[] = {
      {1, Outcome::Changed}, {3, Outcome::Deleted}, {4, Outcome::New}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(changes[i].State.X, expected[i].first);
    EXPECT_EQ(changes[i].What, expected[i].second);
  }
  EXPECT_EQ(changes[1].State.Kind, store::KindBH) << "a deletion keeps the state that went";
}

// The state has one entry for each position. Of two objects at 5/5/5 the later one in the list is
// kept, here the OP, and the US does not appear at all.
TEST_F(CatalogueStateTest, SharedPositionCountsAsItsLastObject) {
  Append(store::KindUS, 5, 5, 5);
  Append(store::KindOP, 5, 5, 5)->PlanetsOrStars = 2;
  const history::CatalogueState state = history::StateOfList();
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state.begin()->second.Kind, store::KindOP);
}

TEST_F(CatalogueStateTest, FingerprintIgnoresOrderAndUnusedFieldsButNotContent) {
  PS(1, 3, "Sol");
  store::SpaceObject* bh = Append(store::KindBH, 2, 0, 0);
  const uint64_t first = history::FingerprintOfList();
  bh->Moons = 7;  // not a BH's field
  EXPECT_EQ(history::FingerprintOfList(), first);
  // The same objects in the other order (as a sort leaves them).
  store::FreeObjects(store::ListHead);
  // The objects behind the head have just been freed, so the link to them is cut before Append
  // walks the list again. The pointer bh is dead from here on as well.
  store::ListHead->Next = nullptr;
  Append(store::KindBH, 2, 0, 0);
  PS(1, 3, "Sol");
  EXPECT_EQ(history::FingerprintOfList(), first);
  // Each row alters one field of the PS, which must be enough to change the fingerprint.
  const struct {
    const char* What;
    void (*Change)(store::SpaceObject&);
  } changes[] = {
      {"name", [](store::SpaceObject& p) { p.Name = "Sul"; }},
      {"planets", [](store::SpaceObject& p) { p.PlanetsOrStars = 4; }},
      {"kind", [](store::SpaceObject& p) { p.Kind = store::KindOP; }},
      {"position", [](store::SpaceObject& p) { p.Z = 1; }},
  };
  for (const auto& change : changes) {
    // After the refill the BH stands first, so the PS is the second object behind the head.
    store::SpaceObject& ps = *store::ListHead->Next->Next;
    const store::SpaceObject kept = ps;
    change.Change(ps);
    EXPECT_NE(history::FingerprintOfList(), first) << change.What;
    // The altered fields are put back so that the next row starts from the original content. A new
    // row that changes another field needs its restoration here too, or the last check of the test
    // fails.
    ps.Name = kept.Name;
    ps.PlanetsOrStars = kept.PlanetsOrStars;
    ps.Kind = kept.Kind;
    ps.Z = kept.Z;
  }
  EXPECT_EQ(history::FingerprintOfList(), first);
}

// The flat records the session keeps must tell the same changes as the states by position,
// whatever the edit, also where several objects share a position (the last counts).
TEST_F(CatalogueStateTest, FlatRecordsTellTheSameChanges) {
  // The edits find their object by counting links from the head, in the list the loop builds: PS
  // at 1, US and OP both at 2, BH at 3. Changing that list means recounting the links in each row.
  const struct {
    const char* What;
    void (*Edit)();
  } edits[] = {
      {"nothing", [] {}},
      {"name of a PS", [] { store::ListHead->Next->Name = "Neuer Name"; }},
      {"kind of the last at a shared position",
       [] { store::ListHead->Next->Next->Next->Kind = store::KindGS; }},
      {"first at a shared position (hidden by the last)",
       [] { store::ListHead->Next->Next->Kind = store::KindSN; }},
      {"deleted",
       [] {
         store::SpaceObject* gone = store::ListHead->Next->Next->Next->Next;
         store::DeleteObject(gone);
       }},
      {"new", [] { Append(store::KindNE, 9, 9, 9); }},
      {"a second object where one stands", [] { Append(store::KindBH, 2, 0, 0); }},
  };
  for (const auto& edit : edits) {
    store::FreeObjects(store::ListHead);
    store::ListHead->Next = nullptr;
    PS(1, 3, "Sol");
    Append(store::KindUS, 2, 0, 0);
    Append(store::KindOP, 2, 0, 0)->PlanetsOrStars = 4;
    Append(store::KindBH, 3, 0, 0);
    // Both forms are taken from the same list before the edit, the state by position as the
    // reference and the flat records as what is compared with it.
    const history::CatalogueState before = history::StateOfList();
    history::FlatCatalogue flatBefore = history::FlatStateOfList();
    EXPECT_TRUE(history::ListIs(flatBefore)) << edit.What;
    edit.Edit();
    // ListIs must also notice an edit to the hidden first object at 2, although such an edit
    // yields no difference by position. It is therefore asked while the flat records still hold
    // every object, before they are thinned out below.
    EXPECT_EQ(history::ListIs(flatBefore), std::string_view(edit.What) == "nothing") << edit.What;
    history::FlatCatalogue flatAfter = history::FlatStateOfList();
    // Drops the records hidden by a later object at the same position. Without this step the two
    // objects at 2 would both enter the comparison, while the state by position knows only the
    // last.
    history::KeepOnePerPosition(flatBefore);
    history::KeepOnePerPosition(flatAfter);
    const std::vector<history::Change> expected =
        history::Differences(before, history::StateOfList());
    const std::vector<history::Change> got = history::Differences(flatBefore, flatAfter);
    ASSERT_EQ(got.size(), expected.size()) << edit.What;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].State, expected[i].State) << edit.What;
      EXPECT_EQ(got[i].What, expected[i].What) << edit.What;
    }
  }
}

TEST_F(CatalogueStateTest, OverlaidPutsInTheNewerStates) {
  // The remaining fields keep their defaults, so two records are equal when X and kind agree.
  const auto at = [](int32_t x, store::ObjectKind kind) {
    history::FlatState s;
    s.X = x;
    s.Kind = kind;
    return s;
  };
  // Both inputs are in ascending order of position, as the expected result is.
  const history::FlatCatalogue before = {at(1, store::KindUS), at(3, store::KindUS),
                                         at(5, store::KindUS)};
  const history::FlatCatalogue newer = {at(0, store::KindBH), at(3, store::KindOP),
                                        at(6, store::KindNE)};
  // Position 3 is in both and takes the newer OP. Positions 0 and 6 are only in the newer states
  // and go in at the front and the end, while 1 and 5 are carried over from the older ones.
  const history::FlatCatalogue expected = {at(0, store::KindBH), at(1, store::KindUS),
                                           at(3, store::KindOP), at(5, store::KindUS),
                                           at(6, store::KindNE)};
  EXPECT_EQ(history::Overlaid(before, newer), expected);
  EXPECT_EQ(history::Overlaid({}, newer), newer);
  EXPECT_EQ(history::Overlaid(before, {}), before);
}

}  // namespace
