// Recording into the history and asking it: imports written only after the save, a repeat
// recognised by its SHA-256, hand edits in the order they happened, a catalogue changed
// elsewhere, and a history file that is broken, newer or locked never stopping a save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange/scan_report.h"
#include "history/history.h"
#include "store/data_file.h"
#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

#ifdef STERNKAT_TEST_SQLITE
#include <sqlite3.h>
#endif
#include <unistd.h>

namespace {

using history::EventKind;

// A report: the ship at 10/0/0 sees a star at +1 and a mass at +2, then moves to 20/0/0
// beside a black hole.
const std::string Report =
    "Zugbericht\r\n"
    "      Position : 10/0/0\r\n"
    "      Ergebnisse der Raumabtastung relativ zur Schiffsposition:\r\n"
    "      Position : 10/0/0\r\n"
    "      Sternortung 1/0/0\r\n"
    "      Massenortung 2/0/0\r\n"
    "\r\n"
    "      Position : 20/0/0\r\n"
    "      Das Schiff befindet sich in der N\x84he eines Black Holes.\r\n"
    "      Position : 20/0/0\r\n"
    "Ende\r\n";

class RecordingTest : public testing_support::HeadlessTest {
 public:
  using HeadlessTest::Append;
  void SetUp() override {
    if (!history::Available()) GTEST_SKIP() << "built without SQLite";
    HeadlessTest::SetUp();
    testing_support::WriteFile("bericht.txt", Report);
  }
  void TearDown() override {
    history::EndSession();
    history::TakeWarnings();
    HeadlessTest::TearDown();
  }

  // The catalogue from the data file, as a start loads it.
  static void Start() {
    store::FreeObjects(store::ListHead);
    store::ListHead->Next = nullptr;
    store::ListHead->Next = nullptr;
    store::LoadDataFile(store::ListHead);
    history::CatalogueLoaded(history::Start::Loaded, true, true);
  }
  static void ImportReport(const std::string& name = "bericht.txt") {
    history::RecordedImport(name, history::FileKind::Report,
                            [&name] { exchange::ImportScanReport(name); });
  }
  static void Save() {
    store::SaveDataFile(store::ListHead);
    history::CatalogueSaved();
  }
  static std::vector<std::string> Outcomes(int32_t x, int32_t y, int32_t z) {
    std::vector<std::string> seen;
    for (const history::ObjectEntry& e : history::ObjectHistory(x, y, z))
      seen.push_back(std::to_string(e.Of.Number) + " " + std::string(history::OutcomeName(e.What)) +
                     " " + std::string(store::KindCode(e.State.Kind)));
    return seen;
  }

  testing_support::ScratchFolder folder;
};

TEST_F(RecordingTest, AnImportIsRecordedOnlyOnceTheSaveSucceeded) {
  Start();
  ImportReport();
  history::EndSession();  // the session ended without its save
  EXPECT_TRUE(history::Events().empty());
  EXPECT_FALSE(std::filesystem::exists("Sternkat.db"));

  Start();
  ImportReport();
  Save();
  const std::vector<history::Event> events = history::Events();
  ASSERT_EQ(events.size(), 1u);
  const history::Event& e = events[0];
  EXPECT_EQ(e.Kind, EventKind::Report);
  EXPECT_EQ(e.File, "bericht.txt");
  EXPECT_EQ(e.Size, static_cast<int64_t>(Report.size()));
  history::Sha256 digest;
  digest.Add(Report);
  EXPECT_EQ(e.Sha256, digest.HexDigest());
  EXPECT_EQ(e.New, 3);
  EXPECT_EQ(e.Time.size(), 20u) << e.Time;
  EXPECT_EQ(Outcomes(11, 0, 0), (std::vector<std::string>{"1 neu US"}));
  const std::vector<history::TrackPoint> track = history::Track();
  ASSERT_EQ(track.size(), 2u);
  EXPECT_EQ(track[0].X, 10);
  EXPECT_EQ(track[1].X, 20);
  EXPECT_EQ(track[1].File, "bericht.txt");
  EXPECT_EQ(history::LastImportEvent(), 1);
}

TEST_F(RecordingTest, TheSameFileAgainIsARepeatWithoutSecondSightings) {
  Start();
  ImportReport();
  Save();
  std::filesystem::copy_file("bericht.txt", "kopie.txt");  // another name, the same bytes
  Start();
  ImportReport("kopie.txt");
  Save();
  const std::vector<history::Event> events = history::Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].RepeatOf, 1);
  EXPECT_EQ(events[1].Unchanged, 3);
  EXPECT_EQ(Outcomes(20, 0, 0), (std::vector<std::string>{"1 neu BH"}));
  EXPECT_EQ(history::Track().size(), 2u);
  EXPECT_EQ(history::FirstSeenSince(2).size(), 0u);
  EXPECT_EQ(history::FirstSeenSince(1).size(), 3u);
}

TEST_F(RecordingTest, HandEditsAreOneEventWithTheirEntriesInTheOrderTheyHappened) {
  Start();
  // By hand before the import: a star where the report's mass will be, and one elsewhere.
  Append(store::KindUS, 12, 0, 0);
  Append(store::KindOP, 99, 0, 0)->PlanetsOrStars = 2;
  ImportReport();
  // After it: the black hole it brought is deleted again.
  store::SpaceObject* bh = store::FindObjectAt(20, 0, 0);
  store::DeleteObject(bh);
  Save();
  const std::vector<history::Event> events = history::Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Kind, EventKind::Report);
  EXPECT_EQ(events[0].New, 2);
  EXPECT_EQ(events[0].Unchanged, 1) << "the mass sighting met the hand-made star";
  EXPECT_EQ(events[1].Kind, EventKind::Hand);
  EXPECT_EQ(events[1].New, 2);
  EXPECT_EQ(events[1].Deleted, 1);
  // The hand entry for 12/0/0 comes before the report's, though its event is the later one.
  EXPECT_EQ(Outcomes(12, 0, 0), (std::vector<std::string>{"2 neu US", "1 unverändert US"}));
  EXPECT_EQ(Outcomes(20, 0, 0), (std::vector<std::string>{"1 neu BH", "2 gelöscht BH"}));
  // Deleted, it is no object first seen in the report.
  std::vector<exchange::Coordinates> fresh = history::FirstSeenSince(1);
  EXPECT_EQ(fresh.size(), 4u);  // the rows are there; the list decides what still exists
  const std::vector<history::PositionSummary> summaries = history::Summaries();
  auto sourceAt = [&summaries](exchange::Coordinates at) {
    for (const history::PositionSummary& s : summaries)
      if (s.At == at) return s.Seen.LastSource;
    return std::string("(keine)");
  };
  EXPECT_EQ(sourceAt({12, 0, 0}), "bericht.txt");
  EXPECT_EQ(sourceAt({99, 0, 0}), "von Hand");
}

TEST_F(RecordingTest, ACatalogueChangedElsewhereIsOneEventAtTheNextStart) {
  Start();
  ImportReport();
  Save();
  // Another program: the star becomes a system, the mass goes, a cloud comes.
  store::FindObjectAt(11, 0, 0)->Kind = store::KindOP;
  store::SpaceObject* mass = store::FindObjectAt(12, 0, 0);
  store::DeleteObject(mass);
  Append(store::KindGS, 7, 7, 7);
  store::SaveDataFile(store::ListHead);
  Start();
  history::EndSession();
  std::vector<history::Event> events = history::Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Kind, EventKind::Outside);
  EXPECT_EQ(events[1].New, 1);
  EXPECT_EQ(events[1].Changed, 1);
  EXPECT_EQ(events[1].Deleted, 1);
  EXPECT_EQ(Outcomes(11, 0, 0), (std::vector<std::string>{"1 neu US", "2 geändert OP"}));
  // The same catalogue in another order (sorted elsewhere) is no change.
  store::SpaceObject* first = store::ListHead->Next;
  const store::SpaceObject moved = *first;
  store::DeleteObject(first);
  store::SpaceObject* last = store::ListHead;
  while (last->Next) last = last->Next;
  store::NewObject(last);
  last->X = moved.X, last->Y = moved.Y, last->Z = moved.Z, last->Kind = moved.Kind;
  last->PlanetsOrStars = moved.PlanetsOrStars, last->Moons = moved.Moons, last->Name = moved.Name;
  store::SaveDataFile(store::ListHead);
  Start();
  EXPECT_EQ(history::Events().size(), 2u);
}

TEST_F(RecordingTest, AFirstStartRecordsTheCatalogueItFinds) {
  Append(store::KindBH, 1, 2, 3);
  store::SaveDataFile(store::ListHead);
  Start();
  const std::vector<history::Event> events = history::Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Kind, EventKind::Outside);
  EXPECT_EQ(events[0].New, 1);
  EXPECT_FALSE(history::LastImportEvent());
}

#ifdef STERNKAT_TEST_SQLITE
// Runs SQL on the history's file from a connection of its own.
void Sql(const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("Sternkat.db", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(RecordingTest, ABrokenHistoryIsMovedAsideAndANewOneBegins) {
  testing_support::WriteFile("Sternkat.db", std::string(4096, 'x'));
  Start();
  ImportReport();
  Save();
  EXPECT_EQ(testing_support::ReadFile("Sternkat.db.kaputt"), std::string(4096, 'x'));
  const std::vector<std::string> warnings = history::TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Sternkat.db.kaputt"), std::string::npos) << warnings[0];
  ASSERT_EQ(history::Events().size(), 1u);
  // A second broken file keeps the first one aside.
  testing_support::WriteFile("Sternkat.db", "kaputt");
  Start();
  EXPECT_TRUE(std::filesystem::exists("Sternkat.db.kaputt.2"));
  EXPECT_EQ(testing_support::ReadFile("Sternkat.db.kaputt"), std::string(4096, 'x'));
}

// With the history made unusable by Spoil, a session imports and adds a supernova: the save
// is whole, one warning names the trouble, and once Mend has repaired the file the next
// start records what the session could not. A trouble the start can see (FileUntouched:
// the file is left as it is) spares the imports all work for the history.
void SaveWithUnusableHistory(void (*spoil)(sqlite3*&), void (*mend)(sqlite3*&),
                             const std::string& warning, bool fileUntouched) {
  RecordingTest::Start();
  RecordingTest::ImportReport();
  RecordingTest::Save();
  sqlite3* holder = nullptr;
  spoil(holder);
  const std::string before = testing_support::ReadFile("Sternkat.db");
  RecordingTest::Start();
  history::FileImport probe("probe.txt", history::FileKind::Report);
  probe.FileBytes("Zugbericht");
  probe.ObjectMerged(*store::ListHead->Next, exchange::MergeOutcome::Refined);
  EXPECT_EQ(probe.Sightings.empty(), fileUntouched);
  EXPECT_EQ(probe.Refined, 1) << "the tally is the import's own and always kept";
  RecordingTest::ImportReport();
  RecordingTest::Append(store::KindSN, 50, 50, 50);
  RecordingTest::Save();
  store::FreeObjects(store::ListHead);
  store::ListHead->Next = nullptr;
  store::LoadDataFile(store::ListHead);
  EXPECT_NE(store::FindObjectAt(50, 50, 50), nullptr) << "the catalogue was saved";
  if (fileUntouched) {
    EXPECT_EQ(testing_support::ReadFile("Sternkat.db"), before);
  }
  const std::vector<std::string> warnings = history::TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(warning), std::string::npos) << warnings[0];
  mend(holder);
  EXPECT_EQ(history::Events().size(), 1u);
  RecordingTest::Start();
  const std::vector<history::Event> events = history::Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Kind, EventKind::Outside);
  EXPECT_EQ(events[1].New, 1) << "the supernova; the report brought nothing new";
}

TEST_F(RecordingTest, AHistoryOfANewerVersionIsLeftAsItIs) {
  SaveWithUnusableHistory([](sqlite3*&) { Sql("PRAGMA user_version = 99"); },
                          [](sqlite3*&) { Sql("PRAGMA user_version = 2"); }, "neueren Sternkat",
                          true);
}

TEST_F(RecordingTest, AReadOnlyHistoryIsPassedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  SaveWithUnusableHistory(
      [](sqlite3*&) {
        std::filesystem::permissions("Sternkat.db", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
      },
      [](sqlite3*&) {
        std::filesystem::permissions("Sternkat.db", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
      },
      "schreibgeschützt", true);
}

TEST_F(RecordingTest, ALockedHistoryIsPassedOver) {
  SaveWithUnusableHistory(
      [](sqlite3*& holder) {
        ASSERT_EQ(sqlite3_open("Sternkat.db", &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
      },
      [](sqlite3*& holder) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
      },
      "gesperrt", false);
}
#endif

}  // namespace
