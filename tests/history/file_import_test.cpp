// What one import keeps for the history: one sighting per position it names, however often
// it names it, with the last state and the outcome of the file as a whole.
#include "history/file_import.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/headless_fixture.h"

namespace {

using exchange::MergeOutcome;

class FileImportTest : public testing_support::HeadlessTest {};

TEST_F(FileImportTest, OneSightingPerPositionWithTheFilesOutcome) {
  const struct {
    const char* What;
    std::vector<MergeOutcome> Mentions;
    MergeOutcome Kept;
  } cases[] = {
      {"once", {MergeOutcome::Refined}, MergeOutcome::Refined},
      {"new, then refined", {MergeOutcome::New, MergeOutcome::Refined}, MergeOutcome::New},
      {"unchanged, then refined",
       {MergeOutcome::Unchanged, MergeOutcome::Unchanged, MergeOutcome::Refined},
       MergeOutcome::Refined},
      {"refined, then unchanged",
       {MergeOutcome::Refined, MergeOutcome::Unchanged},
       MergeOutcome::Refined},
      {"unchanged throughout",
       {MergeOutcome::Unchanged, MergeOutcome::Unchanged},
       MergeOutcome::Unchanged},
  };
  for (const auto& c : cases) {
    store::FreeObjects(store::ListHead);
    store::ListHead->Next = nullptr;
    store::SpaceObject* other = Append(store::KindBH, 9, 0, 0);
    store::SpaceObject* object = Append(store::KindUS, 1, 2, 3);
    history::FileImport file("zug.txt", history::FileKind::Report);
    file.ObjectMerged(*other, MergeOutcome::Unchanged);
    file.ObjectMerged(*store::ListHead, MergeOutcome::Unchanged);  // the head: no sighting
    for (size_t i = 0; i < c.Mentions.size(); ++i) {
      // Each mention leaves another state; the last one is kept.
      object->Kind = i + 1 == c.Mentions.size() ? store::KindPS : store::KindOP;
      object->PlanetsOrStars = static_cast<int16_t>(i + 1);
      object->Name = "Stern";
      file.ObjectMerged(*object, c.Mentions[i]);
    }
    ASSERT_EQ(file.Sightings.size(), 2u) << c.What;
    EXPECT_EQ(file.Sightings[0].X, 9) << c.What << ": in the order of first mention";
    const history::Sighting& s = file.Sightings[1];
    EXPECT_EQ(s.Outcome, c.Kept) << c.What;
    EXPECT_EQ(s.Kind, store::KindPS) << c.What;
    EXPECT_EQ(s.PlanetsOrStars, static_cast<int16_t>(c.Mentions.size())) << c.What;
    EXPECT_EQ(file.NameOf(s), "Stern") << c.What;
    // The counts stay the import's own tally, one per mention.
    const int64_t mentions = static_cast<int64_t>(c.Mentions.size()) + 2;
    EXPECT_EQ(file.New + file.Refined + file.Unchanged, mentions) << c.What;
  }
}

TEST_F(FileImportTest, ALaterMentionLeavesNoFieldOfAnEarlierKind) {
  store::SpaceObject* object = Append(store::KindPS, 1, 0, 0);
  object->PlanetsOrStars = 4;
  object->Moons = 2;
  object->Name = "Alt";
  history::FileImport file("freund.exp", history::FileKind::Exchange);
  file.ObjectMerged(*object, MergeOutcome::New);
  object->Kind = store::KindBH;  // a kind without planets, moons or name
  file.ObjectMerged(*object, MergeOutcome::Refined);
  ASSERT_EQ(file.Sightings.size(), 1u);
  EXPECT_EQ(file.Sightings[0].Kind, store::KindBH);
  EXPECT_EQ(file.Sightings[0].PlanetsOrStars, 0);
  EXPECT_EQ(file.Sightings[0].Moons, 0);
  EXPECT_EQ(file.NameOf(file.Sightings[0]), "");
}

}  // namespace
