// The packed sightings against a plain list of the same sightings: written in many saves of
// many sizes (so that blocks are cut, tiers fill and packs merge), every position's
// sightings come back whole and in the order they happened, with names that JSON must
// escape, for positions that fit the radix sort's 64 bits and for ones that do not.
#include "history/packs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "history/database.h"
#include "history/history.h"
#include "support/scratch_folder.h"

namespace {

using history::StoredSighting;

auto Fields(const StoredSighting& s) {
  return std::tie(s.Order, s.Event, s.State.X, s.State.Y, s.State.Z, s.State.Kind,
                  s.State.PlanetsOrStars, s.State.Moons, s.State.Name, s.What);
}

// A random sighting at one of a few hundred positions; Wide spreads them over the whole
// range of coordinates, past what 64 bits of a box can number.
StoredSighting RandomSighting(std::mt19937& random, bool wide) {
  static const std::vector<std::string> Names = {
      "", "Alpha", "Qu\"ote", "Back\\slash", "Steuer\x01zeichen", "Sch\x84n", "A/B"};
  std::uniform_int_distribution<int> pick(0, 299);
  const int place = pick(random);
  StoredSighting s;
  if (wide && place % 3 == 0) {
    s.State.X = place % 2 ? INT32_MIN + place : INT32_MAX - place;
    s.State.Y = place % 5 ? INT32_MAX - 7 * place : INT32_MIN;
    s.State.Z = -place;
  } else {
    s.State.X = place % 17 * 10 - 80;
    s.State.Y = place / 17 % 3 * 10 - 10;
    s.State.Z = place / 51 * 10;
  }
  s.State.Kind = static_cast<store::ObjectKind>(random() % store::KindCount);
  if (s.State.Kind == store::KindPS) {
    s.State.PlanetsOrStars = static_cast<int16_t>(random() % 10);
    s.State.Moons = static_cast<int16_t>(random() % 30);
    s.State.Name = Names[random() % Names.size()];
  } else if (s.State.Kind == store::KindOP) {
    s.State.PlanetsOrStars = static_cast<int16_t>(random() % 5);
  }
  s.What = static_cast<history::Outcome>(random() % 5);
  return s;
}

TEST(PacksTest, EveryPositionsSightingsAreThoseOfAPlainList) {
  if (!history::Available()) GTEST_SKIP() << "built without SQLite";
  for (const bool wide : {false, true}) {
    testing_support::ScratchFolder folder;
    auto db = history::Database::Open("Sternkat.db", history::Database::Purpose::Writing);
    ASSERT_TRUE(db);
    std::mt19937 random(wide ? 7 : 3);
    std::vector<StoredSighting> plain;
    int64_t order = 1;
    const int sizes[] = {1, 700, 2500, 5, 256, 257, 1200, 3000, 40, 900, 2, 1800, 600};
    for (size_t save = 0; save < std::size(sizes); ++save) {
      // The pack keeps views of the names: the batch stays until it is written.
      std::vector<StoredSighting> batch;
      for (int i = 0; i < sizes[save]; ++i) {
        StoredSighting s = RandomSighting(random, wide);
        s.Order = order++;
        s.Event = static_cast<int64_t>(save) + 1;
        batch.push_back(s);
      }
      history::NewPack pack;
      for (const StoredSighting& s : batch) pack.Add(s.Order, s.Event, s.State, s.What);
      db->Execute("BEGIN");
      pack.Write(*db);
      db->Execute("COMMIT");
      plain.insert(plain.end(), batch.begin(), batch.end());
    }
    history::Statement packs = db->Prepare("SELECT count(*) FROM packs");
    ASSERT_TRUE(packs.Step());
    EXPECT_LT(packs.Int(0), static_cast<int64_t>(std::size(sizes))) << "full tiers merged";

    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<const StoredSighting*>> byPlace;
    for (const StoredSighting& s : plain) byPlace[{s.State.X, s.State.Y, s.State.Z}].push_back(&s);
    for (const auto& [place, expected] : byPlace) {
      const auto [x, y, z] = place;
      const std::vector<StoredSighting> found = history::SightingsAt(*db, x, y, z);
      ASSERT_EQ(found.size(), expected.size()) << x << "/" << y << "/" << z;
      for (size_t i = 0; i < found.size(); ++i)
        ASSERT_EQ(Fields(found[i]), Fields(*expected[i])) << x << "/" << y << "/" << z << " #" << i;
    }
    EXPECT_TRUE(history::SightingsAt(*db, 1, 2, 3).empty());
    EXPECT_EQ(history::AllSightings(*db).size(), plain.size());
    const std::vector<history::SightingBrief> briefs = history::BriefsByPosition(*db);
    ASSERT_EQ(briefs.size(), plain.size());
    EXPECT_TRUE(std::is_sorted(briefs.begin(), briefs.end(), [](const auto& a, const auto& b) {
      return std::tie(a.X, a.Y, a.Z) < std::tie(b.X, b.Y, b.Z);
    }));
  }
}

}  // namespace
