// The session's start as the data file's records the store loaded: whether the list is
// still that start, its states and its fingerprint must come out as from the list itself,
// bytes a kind does not use included.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "history/catalogue_state.h"
#include "store/data_file.h"
#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

namespace {

class StartRecordsTest : public testing_support::HeadlessTest {
 protected:
  testing_support::ScratchFolder folder;
};

TEST_F(StartRecordsTest, TheLoadedRecordsTellWhatACopyOfTheListWould) {
  const struct {
    const char* What;
    void (*Edit)();
  } edits[] = {
      {"nothing", [] {}},
      {"a kind", [] { store::ListHead->Next->Kind = store::KindSN; }},
      {"moons of a black hole", [] { store::ListHead->Next->Next->Moons = 5; }},
      {"a name", [] { Append(store::KindPS, 1, 1, 1)->Name = "Sol"; }},
      {"the last one deleted",
       [] {
         store::SpaceObject* p = store::ListHead;
         while (p->Next) p = p->Next;
         store::DeleteObject(p);
       }},
  };
  std::mt19937 random(3);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 20; ++round) {
    for (const auto& edit : edits) {
      store::FreeObjects(store::ListHead);
      store::ListHead->Next = nullptr;
      Append(store::KindUS, 0, 0, 0);
      Append(store::KindBH, 1, 0, 0);
      for (int i = 0, n = pick(40); i < n; ++i) {
        store::SpaceObject* o = Append(static_cast<store::ObjectKind>(pick(10)), pick(5), 0, 0);
        store::SetKindFields(*o, static_cast<int16_t>(pick(9)), static_cast<int16_t>(pick(9)),
                             std::string(static_cast<size_t>(pick(31)), 'n'));
      }
      store::SaveDataFile(store::ListHead);
      // Bytes a kind does not use, as another program may leave them: a black hole's moons.
      std::string bytes = testing_support::ReadFile("Sternkat.dat");
      bytes[store::RecordSize + 15] = static_cast<char>(pick(3));
      testing_support::WriteFile("Sternkat.dat", bytes);
      store::FreeObjects(store::ListHead);
      store::ListHead->Next = nullptr;
      store::LoadDataFile(store::ListHead);
      const std::shared_ptr<const store::DataFileImage> start = store::ListImage();
      ASSERT_NE(start, nullptr);
      history::FlatCatalogue copy = history::FlatStateOfList();
      EXPECT_EQ(history::FlatStatesOf(start->Records), copy) << edit.What;
      EXPECT_EQ(history::FingerprintOf(start->Records), history::FingerprintOfList());
      edit.Edit();
      EXPECT_EQ(history::ListIs(start->Records), history::ListIs(copy)) << edit.What;
      EXPECT_EQ(history::ListIs(copy), std::string_view(edit.What) == "nothing" ||
                                           std::string_view(edit.What) == "moons of a black hole")
          << edit.What;
    }
  }
}

// A large catalogue's fingerprint is summed in parts from several threads.
TEST_F(StartRecordsTest, ALargeCatalogueHasTheFingerprintOfItsList) {
  store::InsertObjects(store::ListHead, 200001, [](size_t i, store::SpaceObject& o) {
    o.X = static_cast<int32_t>(i);
    o.Kind = static_cast<store::ObjectKind>(i % 10);
    store::SetKindFields(o, static_cast<int16_t>(i % 5), 2, std::string(i % 31, 'n'));
  });
  store::SaveDataFile(store::ListHead);
  store::FreeObjects(store::ListHead);
  store::ListHead->Next = nullptr;
  store::LoadDataFile(store::ListHead);
  ASSERT_NE(store::ListImage(), nullptr);
  EXPECT_EQ(history::FingerprintOf(store::ListImage()->Records), history::FingerprintOfList());
}

}  // namespace
