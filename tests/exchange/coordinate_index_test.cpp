// The coordinate index answers as FindObjectAt does, before and during an import.
#include "exchange/coordinate_index.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "exchange/scan_report.h"
#include "exchange_fixture.h"

namespace {

using exchange::BuildCoordinateIndex;
using exchange::FindIndexedObject;

class CoordinateIndexTest : public exchange_testing::ExchangeTest {};

TEST_F(CoordinateIndexTest, LastObjectInListOrderWinsAtEachPosition) {
  store::SpaceObject* first = Append(store::KindUS, 1, 2, 3);
  store::SpaceObject* other = Append(store::KindBH, 3, 2, 1);
  store::SpaceObject* last = Append(store::KindUM, 1, 2, 3);
  store::SpaceObject* atHead = Append(store::KindSN, 0, 0, 0);
  exchange::CoordinateIndex index = BuildCoordinateIndex();
  EXPECT_EQ(FindIndexedObject(index, 1, 2, 3), last);
  EXPECT_NE(FindIndexedObject(index, 1, 2, 3), first);
  EXPECT_EQ(FindIndexedObject(index, 3, 2, 1), other);
  EXPECT_EQ(FindIndexedObject(index, 0, 0, 0), atHead);
  EXPECT_EQ(FindIndexedObject(index, 2, 1, 3), nullptr);
  EXPECT_EQ(index.size(), 3u);

  // The merge goes into the later of the two, as without the index.
  exchange::AddObject(store::KindSN, 1, 2, 3, 0, 0, "", &index);
  EXPECT_EQ(first->Kind, store::KindUS);
  EXPECT_EQ(last->Kind, store::KindSN);
}

TEST_F(CoordinateIndexTest, FreshListIndexesTheHead) {
  exchange::CoordinateIndex index = BuildCoordinateIndex();
  EXPECT_EQ(FindIndexedObject(index, 0, 0, 0), store::ListHead);
  EXPECT_EQ(index.size(), 1u);
}

TEST_F(CoordinateIndexTest, StaysExactWhileAddObjectChangesTheList) {
  // Random reports over a small cube, into a list that already holds doubles; after each
  // step every position answers as a walk of the list does.
  std::mt19937 random(4711);
  std::uniform_int_distribution<int32_t> coordinate(-2, 2);
  std::uniform_int_distribution<int> kind(0, store::KindCount - 1);
  for (int i = 0; i < 30; ++i)
    Append(static_cast<store::ObjectKind>(kind(random)), coordinate(random), coordinate(random),
           coordinate(random));
  exchange::CoordinateIndex index = BuildCoordinateIndex();
  for (int step = 0; step < 200; ++step) {
    exchange::AddObject(static_cast<store::ObjectKind>(kind(random)), coordinate(random),
                        coordinate(random), coordinate(random), 1, 1, "", &index);
    for (int32_t x = -2; x <= 2; ++x)
      for (int32_t y = -2; y <= 2; ++y)
        for (int32_t z = -2; z <= 2; ++z)
          ASSERT_EQ(FindIndexedObject(index, x, y, z), store::FindObjectAt(x, y, z))
              << "step " << step << " at " << x << "/" << y << "/" << z;
  }
}

TEST_F(CoordinateIndexTest, NeighbouringPositionsStayApart) {
  // Positions that differ only by the order or sign of their values are different keys.
  const exchange::Coordinates positions[] = {{1, 2, 3},  {3, 2, 1}, {2, 1, 3}, {-1, 2, 3},
                                             {1, -2, 3}, {1, 2, -3}, {0, 0, 1}, {1, 0, 0}};
  for (const exchange::Coordinates& c : positions) Append(store::KindBH, c.X, c.Y, c.Z);
  exchange::CoordinateIndex index = BuildCoordinateIndex();
  EXPECT_EQ(index.size(), std::size(positions) + 1);
  for (const exchange::Coordinates& c : positions) {
    const store::SpaceObject* found = FindIndexedObject(index, c.X, c.Y, c.Z);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->X, c.X);
    EXPECT_EQ(found->Y, c.Y);
    EXPECT_EQ(found->Z, c.Z);
  }
}

}  // namespace

namespace {

// The whole import through the index gives what merging each line with a walk of the list
// gives: the same objects in the same order and the same tally, on random files full of
// positions taken twice, into a list that holds doubles of its own.
TEST_F(CoordinateIndexTest, AnIndexedImportGivesWhatTheListWalkGives) {
  std::mt19937 random(19);
  std::uniform_int_distribution<int32_t> coordinate(-3, 3);
  std::uniform_int_distribution<int> kind(0, store::KindCount - 1), count(0, 300);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::array<int32_t, 4>> stored;  // kind, x, y, z; positions repeat
    std::vector<std::string> lines;
    stored.reserve(40);
    lines.reserve(300);
    for (int i = 0; i < 40; ++i)
      stored.push_back({kind(random), coordinate(random), coordinate(random), coordinate(random)});
    for (int i = 0; i < 300; ++i) {
      const char* code = store::KindCodes[kind(random)];
      lines.push_back(std::string(code) + ";" + std::to_string(coordinate(random)) + ";" +
                      std::to_string(coordinate(random)) + ";" +
                      std::to_string(coordinate(random)) + ";" + std::to_string(count(random)) +
                      ";" + std::to_string(count(random)) + ";N" + std::to_string(i));
    }
    auto freshList = [&] {
      store::FreeList();
      store::CreateListHead();
      for (const auto& [k, x, y, z] : stored) {
        store::SpaceObject* p = Append(static_cast<store::ObjectKind>(k), x, y, z);
        if (k == store::KindPS) p->Name = "noch kein Name";
      }
    };
    freshList();
    exchange::MergeSession walk;  // no index: every line walks the list
    for (const std::string& line : lines) exchange::MergeExchangeLine(line, walk);
    const std::vector<std::string> walked = Objects();

    freshList();
    WriteFile("x.exp", DosLines(lines));
    EXPECT_EQ(exchange::MergeExchangeFile("x.exp"), walk.Tally);
    EXPECT_EQ(Objects(), walked);
  }
}

}  // namespace
