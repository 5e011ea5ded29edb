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
  // step every position answers as a walk of the list does. Both ways of keeping slots:
  // with hash bits beside the addresses, and with whole addresses (switched midway).
  for (const bool wholeAddresses : {false, true}) {
    SCOPED_TRACE(wholeAddresses);
    store::FreeList();
    store::CreateListHead();
    std::mt19937 random(4711);
    std::uniform_int_distribution<int32_t> coordinate(-2, 2);
    std::uniform_int_distribution<int> kind(0, store::KindCount - 1);
    for (int i = 0; i < 30; ++i)
      Append(static_cast<store::ObjectKind>(kind(random)), coordinate(random), coordinate(random),
             coordinate(random));
    exchange::CoordinateIndex index = BuildCoordinateIndex();
    for (int step = 0; step < 200; ++step) {
      if (wholeAddresses && step == 20) index.KeepWholeAddresses();
      exchange::AddObject(static_cast<store::ObjectKind>(kind(random)), coordinate(random),
                          coordinate(random), coordinate(random), 1, 1, "", &index);
      for (int32_t x = -2; x <= 2; ++x)
        for (int32_t y = -2; y <= 2; ++y)
          for (int32_t z = -2; z <= 2; ++z)
            ASSERT_EQ(FindIndexedObject(index, x, y, z), store::FindObjectAt(x, y, z))
                << "step " << step << " at " << x << "/" << y << "/" << z;
    }
  }
}

TEST_F(CoordinateIndexTest, NeighbouringPositionsStayApart) {
  // Positions that differ only by the order or sign of their values are different keys.
  const exchange::Coordinates positions[] = {{1, 2, 3},  {3, 2, 1},  {2, 1, 3}, {-1, 2, 3},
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

namespace {

// The same for turn reports, whose sightings the import merges a few at a time: random
// reports of position lines, scan results of every length and black holes at the ship,
// over a small cube, give what merging each object in report order with a walk of the list
// gives.
TEST_F(CoordinateIndexTest, AnIndexedReportImportGivesWhatTheListWalkGives) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int32_t> coordinate(-3, 3), offset(-2, 2);
  std::uniform_int_distribution<int> kind(0, store::KindCount - 1), section(0, 2), sightings(0, 40);
  auto text = [](exchange::Coordinates c) {
    return std::to_string(c.X) + "/" + std::to_string(c.Y) + "/" + std::to_string(c.Z);
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::array<int32_t, 4>> stored;  // kind, x, y, z; positions repeat
    stored.reserve(40);
    for (int i = 0; i < 40; ++i)
      stored.push_back({kind(random), coordinate(random), coordinate(random), coordinate(random)});
    auto freshList = [&] {
      store::FreeList();
      store::CreateListHead();
      for (const auto& [k, x, y, z] : stored) {
        store::SpaceObject* p = Append(static_cast<store::ObjectKind>(k), x, y, z);
        if (k == store::KindPS) p->Name = "noch kein Name";
      }
    };
    // The report, and the objects it names in order (kind and position).
    std::vector<std::string> lines = {"ORVANIS - Zugbericht", ""};
    std::vector<std::pair<store::ObjectKind, exchange::Coordinates>> named;
    exchange::Coordinates ship;
    for (int s = 0; s < 12; ++s) {
      const exchange::Coordinates at{coordinate(random), coordinate(random), coordinate(random)};
      switch (section(random)) {
        case 0:
          lines.push_back("      Position : " + text(at));
          ship = at;
          break;
        case 1: {
          lines.push_back("      Ergebnisse der Raumabtastung relativ zur Schiffsposition:");
          lines.push_back("      Position : " + text(ship));
          for (int n = sightings(random); n > 0; --n) {
            const exchange::Coordinates by{offset(random), offset(random), offset(random)};
            const bool star = n % 3 != 0;
            lines.push_back((star ? "      Sternortung " : "      Massenortung ") + text(by));
            named.emplace_back(star ? store::KindUS : store::KindUM,
                               exchange::Coordinates{ship.X + by.X, ship.Y + by.Y, ship.Z + by.Z});
          }
          lines.push_back("");
          break;
        }
        default:
          lines.push_back("      Das Schiff befindet sich in der N\x84he eines Black Holes.");
          lines.push_back("      Position : " + text(at));
          ship = at;
          named.emplace_back(store::KindBH, ship);
          break;
      }
    }
    lines.push_back("Ende");

    freshList();
    exchange::MergeTally walk;
    for (const auto& [k, at] : named)
      walk.Count(exchange::AddObject(k, at.X, at.Y, at.Z, 0, 0, ""));
    const std::vector<std::string> walked = Objects();

    freshList();
    WriteFile("r.txt", DosLines(lines));
    EXPECT_EQ(exchange::ImportScanReport("r.txt"), walk);
    EXPECT_EQ(Objects(), walked);
  }
}

// An index built with too little room grows while it is built and answers as one built
// with room to spare.
TEST_F(CoordinateIndexTest, TooLittleRoomMakesTheIndexGrowNotFail) {
  for (int i = 0; i < 300; ++i) Append(store::KindUS, i % 50, i / 50, i % 7);
  for (size_t room : {0u, 1u, 17u, 1000u}) {
    SCOPED_TRACE(room);
    const exchange::CoordinateIndex index = exchange::BuildCoordinateIndex(room);
    for (int32_t x = 0; x < 50; ++x)
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t z = 0; z < 7; ++z)
          ASSERT_EQ(FindIndexedObject(index, x, y, z), store::FindObjectAt(x, y, z));
  }
}

}  // namespace
