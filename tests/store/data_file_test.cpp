// The data file: the record layout, loading, saving and its failures.
#include "store/data_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using store::ListHead;
using store::SpaceObject;

// Drives the store's load and save through real files in a scratch folder and checks bytes on
// disk, the list in memory and exit codes. The tests share the global list behind ListHead, which
// the base fixture creates anew before each test and frees afterwards. Typically a test writes a
// file or appends objects, calls LoadDataFile or SaveDataFile, then compares both sides. Failures
// end the program by an exception that ExitCodeOf turns into a number, so the test can go on to
// inspect what was left behind.
class DataFileTest : public testing_support::HeadlessTest {
 protected:
  static std::string ReadBytes(const std::string& name) { return testing_support::ReadFile(name); }
  static void WriteBytes(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(name, bytes);
  }
  // Counts the objects behind the head; the head itself is no record, so a list holding only the
  // head gives 0.
  static size_t Count() {
    size_t n = 0;
    for (SpaceObject* p = ListHead->Next; p; p = p->Next) ++n;
    return n;
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the relative names in
  // the tests resolve inside the scratch folder throughout.
  testing_support::ScratchFolder folder;
};

TEST_F(DataFileTest, RecordLayoutIsLittleEndianFieldByField) {
  SpaceObject ps;
  ps.X = -2;
  ps.Y = 0x01020304;
  ps.Z = 7;
  ps.Kind = store::KindPS;
  ps.PlanetsOrStars = 0x0102;
  ps.Moons = -1;
  ps.Name = std::string(30, 'N');
  store::ObjectRecord r{};
  store::ObjectToRecord(ps, r);
  // Bytes 0-11 hold X, Y and Z, byte 12 the kind, 13-14 the planets or stars, 15-16 the moons, 17
  // the name length. For example X = -2 is FE FF FF FF and 0x0102 is stored as 02 01. The name
  // follows from byte 18, so 18 + 30 gives the 48 bytes of a record.
  const uint8_t expectedHead[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 7,
                                  0,    0,    0,    0,    0x02, 0x01, 0xFF, 0xFF, 30};
  for (size_t i = 0; i < sizeof expectedHead; ++i) EXPECT_EQ(r[i], expectedHead[i]) << i;
  EXPECT_EQ(r[47], 'N');  // a 30-character name fills the record to its last byte

  SpaceObject back;
  back.Moons = 99;  // an OP does not read moons
  // Only the kind byte changes; moons and name are still in the record, so the checks below show
  // that reading an OP skips them.
  r[12] = store::KindOP;
  store::RecordToObject(r, back);
  EXPECT_EQ(back.Kind, store::KindOP);
  EXPECT_EQ(back.PlanetsOrStars, 0x0102);
  EXPECT_EQ(back.Moons, 99);
  EXPECT_TRUE(back.Name.empty());
}

TEST_F(DataFileTest, SaveAndLoadKeepOrderAndFieldsIncludingUnknownKinds) {
  SpaceObject* a = Append(store::KindPS, 1, 2, 3);
  a->Name =
      "Gr\x94\xE1"
      "e;1";
  a->PlanetsOrStars = 12;
  a->Moons = 4;
  Append(store::KindOP, -5, 6, -7)->PlanetsOrStars = 3;
  Append(42, 8, 9, 10);  // a kind this program does not know is written back unchanged
  store::SaveDataFile(ListHead);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 3 * store::RecordSize);
  EXPECT_FALSE(fs::exists("Sternkat.dat.neu"));

  // The list is thrown away and begun again, so what is checked below can only have come from the
  // file.
  store::FreeList();
  store::CreateListHead();
  store::LoadDataFile(ListHead);
  ASSERT_EQ(Count(), 3u);
  SpaceObject* p = ListHead->Next;
  EXPECT_EQ(p->Name,
            "Gr\x94\xE1"
            "e;1");
  EXPECT_EQ(p->PlanetsOrStars, 12);
  EXPECT_EQ(p->Moons, 4);
  // The number is not part of the record; loading assigns it from the position in the list,
  // starting at 1 behind the head.
  EXPECT_EQ(p->Number, 1);
  p = p->Next;
  EXPECT_EQ(p->Kind, store::KindOP);
  EXPECT_EQ(p->PlanetsOrStars, 3);
  EXPECT_EQ(p->Z, -7);
  EXPECT_EQ(p->Next->Kind, 42);
  EXPECT_EQ(p->Next->Number, 3);
}

TEST_F(DataFileTest, OnlyTheHeadSavesAsAnEmptyFileThatLoadsSilently) {
  store::SaveDataFile(ListHead);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 0u);
  store::LoadDataFile(ListHead);  // no message: the script is empty, a wait would throw
  EXPECT_EQ(Count(), 0u);
}

TEST_F(DataFileTest, MissingFileIsReportedAndKeepsTheListEmpty) {
  EXPECT_FALSE(store::LoadDataFile(ListHead));
  EXPECT_EQ(Count(), 0u);
}

TEST_F(DataFileTest, UpperCaseFileFromADosDiskIsLoadedAndReplaced) {
  // 48 zero bytes are exactly one record, of kind 0 with an empty name.
  WriteBytes("STERNKAT.DAT", std::string(48, '\0'));
  store::LoadDataFile(ListHead);
  EXPECT_EQ(Count(), 1u);
  store::SaveDataFile(ListHead);
  EXPECT_TRUE(fs::exists("STERNKAT.DAT"));
  // On a file system that ignores case both names reach the same file, which is allowed; where
  // case counts, the save must not have made a second file beside the old one.
  EXPECT_FALSE(fs::exists("Sternkat.dat") && !fs::equivalent("Sternkat.dat", "STERNKAT.DAT"));
}

TEST_F(DataFileTest, SaveKeepsThePermissionsOfTheFileItReplaces) {
  for (mode_t mode : {0600, 0640, 0664}) {
    WriteBytes("Sternkat.dat", "");
    ASSERT_EQ(chmod("Sternkat.dat", mode), 0);
    store::SaveDataFile(ListHead);
    struct stat saved {};
    ASSERT_EQ(stat("Sternkat.dat", &saved), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(saved.st_mode & 07777, mode);
  }
}

TEST_F(DataFileTest, SaveThroughALinkWritesTheFileItPointsAt) {
  fs::create_directory("store");
  WriteBytes("store/real.dat", "");
  fs::create_symlink("store/real.dat", "Sternkat.dat");
  Append(store::KindBH, 1, 2, 3);
  store::SaveDataFile(ListHead);
  EXPECT_TRUE(fs::is_symlink("Sternkat.dat"));
  // One BH makes one record of 48 bytes, written to the target while the link itself stays a link.
  EXPECT_EQ(ReadBytes("store/real.dat").size(), 48u);
  EXPECT_FALSE(fs::exists("store/real.dat.neu"));
}

TEST_F(DataFileTest, IncompleteLastRecordStopsWithError100AfterTheCompleteOnes) {
  // Read whole (for a run that saves) and in parts (for one that only reads), past the end
  // of a part too.
  for (bool keepImage : {true, false}) {
    for (size_t records : {size_t{2}, size_t{65536 + 3}}) {
      store::CreateListHead();
      // Four stray bytes follow the complete records: for 2 records the file has 2 * 48 + 4 = 100
      // bytes.
      WriteBytes("Sternkat.dat", std::string(records * store::RecordSize + 4, '\0'));
      EXPECT_EQ(ExitCodeOf([=] { store::LoadDataFile(ListHead, keepImage); }), 100);
      // The complete records stay in the list although the load ended the program, and the file
      // keeps its stray bytes.
      EXPECT_EQ(Count(), records) << keepImage;
      EXPECT_EQ(fs::file_size("Sternkat.dat"), records * store::RecordSize + 4);
    }
  }
}

// A load in parts gives the list a load of the whole file gives, and keeps no records.
TEST_F(DataFileTest, ALoadInPartsGivesTheSameList) {
  // The fill may run on several threads, so each object is derived from its index alone. Index
  // 150000, for instance, gets kind 0, 4 planets, 3 moons and a name of 22 letters. The remainders
  // also produce a kind outside the tables and names from empty to the full 30 characters.
  store::InsertObjects(ListHead, 150001, [](size_t i, SpaceObject& o) {
    o.X = static_cast<int32_t>(i);
    o.Kind = static_cast<store::ObjectKind>(i % 10);
    store::SetKindFields(o, static_cast<int16_t>(i % 7), 3, std::string(i % 31, 'n'));
  });
  store::SaveDataFile(ListHead);
  const auto listed = [] {
    std::string all;
    for (SpaceObject* p = ListHead->Next; p; p = p->Next) {
      store::ObjectRecord r{};
      store::ObjectToRecord(*p, r);
      // The number is added by hand because the record lacks it; otherwise wrong numbering after a
      // load in parts would go unnoticed.
      all.append(r.begin(), r.end()).append(std::to_string(p->Number));
    }
    return all;
  };
  store::CreateListHead();
  store::LoadDataFile(ListHead, false);
  EXPECT_EQ(store::ListImage(), nullptr);
  // Taken now, because the next load replaces the list it describes.
  const std::string inParts = listed();
  store::CreateListHead();
  store::LoadDataFile(ListHead, true);
  EXPECT_NE(store::ListImage(), nullptr);
  EXPECT_EQ(listed(), inParts);
}

TEST_F(DataFileTest, SaveThatCannotReplaceTheFileKeepsTheOldData) {
  fs::create_directory("Sternkat.dat");
  // The entry inside keeps the folder from being empty, so it cannot simply be removed to make
  // room for the new file.
  fs::create_directory("Sternkat.dat/keep");
  Append(store::KindBH, 1, 1, 1);
  EXPECT_EQ(ExitCodeOf([] { store::SaveDataFile(ListHead); }), 5);
  EXPECT_TRUE(fs::is_directory("Sternkat.dat/keep"));
  EXPECT_FALSE(fs::exists("Sternkat.dat.neu"));
}

TEST_F(DataFileTest, SaveThatCannotCreateItsFileEndsWithError5AndLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
  WriteBytes("Sternkat.dat", std::string(48, '\x01'));
  chmod(".", 0555);
  Append(store::KindBH, 1, 1, 1);
  int code = ExitCodeOf([] { store::SaveDataFile(ListHead); });
  // ExitCodeOf catches the program's end, so this line is reached; without write permission
  // restored, the scratch folder could not be emptied afterwards.
  chmod(".", 0755);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(ReadBytes("Sternkat.dat"), std::string(48, '\x01'));
}

TEST_F(DataFileTest, WriteProtectedDataFileIsLoadedButNotReplaced) {
  WriteBytes("Sternkat.dat", std::string(96, '\x01'));
  chmod("Sternkat.dat", 0444);
  store::LoadDataFile(ListHead);
  EXPECT_EQ(Count(), 2u);
  if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
  // The folder is still writable, so a rename alone could replace the file; the save has to refuse
  // because of the file's own mode.
  int code = ExitCodeOf([] { store::SaveDataFile(ListHead); });
  chmod("Sternkat.dat", 0644);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(ReadBytes("Sternkat.dat"), std::string(96, '\x01'));
  EXPECT_FALSE(fs::exists("Sternkat.dat.neu"));
}

TEST_F(DataFileTest, UnreadableDataFileEndsWithError5InsteadOfAnEmptyList) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read write-only files";
  WriteBytes("Sternkat.dat", std::string(96, '\x01'));
  chmod("Sternkat.dat", 0200);
  int code = ExitCodeOf([] { store::LoadDataFile(ListHead); });
  // Readable again before the comparison below, which would otherwise get an empty string from
  // ReadBytes.
  chmod("Sternkat.dat", 0644);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(ReadBytes("Sternkat.dat"), std::string(96, '\x01'));
}

TEST_F(DataFileTest, RunningOutOfMemoryWhileLoadingEnds255AndLeavesTheFile) {
  WriteBytes("Sternkat.dat", std::string(48 * 10, '\0'));
  // Fewer allocations than the ten records might need, so the load fails on the way; TearDown
  // lifts the limit again.
  platform::LimitAllocationsForTesting(4);
  EXPECT_EQ(ExitCodeOf([] { store::LoadDataFile(ListHead); }), 255);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 480u);
  ExpectRowStarts(1, "Kritischer Fehler!!!");
}

TEST_F(DataFileTest, EverySaveKeepsThePreviousCatalogueAsSternkatBak) {
  Append(store::KindBH, 1, 2, 3);
  store::SaveDataFile(ListHead);
  // The first save had no earlier file to keep, so a backup appears only from the second one on.
  EXPECT_FALSE(fs::exists("Sternkat.bak"));
  const std::string first = ReadBytes("Sternkat.dat");
  Append(store::KindSN, 4, 5, 6);
  store::SaveDataFile(ListHead);
  EXPECT_EQ(ReadBytes("Sternkat.bak"), first);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 2 * store::RecordSize);
}

TEST_F(DataFileTest, ASaveThatChangesNothingWritesNothingAndKeepsTheBackups) {
  Append(store::KindBH, 1, 2, 3);
  ASSERT_TRUE(store::SaveDataFile(ListHead));
  const std::string first = ReadBytes("Sternkat.dat");
  Append(store::KindPS, 4, 5, 6)->Name = "Sol";
  ASSERT_TRUE(store::SaveDataFile(ListHead));
  struct stat saved {};
  ASSERT_EQ(stat("Sternkat.dat", &saved), 0);
  // False means nothing was written. The inode check confirms it: a real save puts a new file in
  // place, which would have another inode.
  EXPECT_FALSE(store::SaveDataFile(ListHead));
  struct stat again {};
  ASSERT_EQ(stat("Sternkat.dat", &again), 0);
  EXPECT_EQ(again.st_ino, saved.st_ino);  // not replaced
  EXPECT_EQ(ReadBytes("Sternkat.bak"), first);
  EXPECT_FALSE(fs::exists("Sternkat.bak2"));
  // A file that differs only at its end, longer or shorter, is saved.
  for (const std::string& spoilt : {ReadBytes("Sternkat.dat") + "x",
                                    ReadBytes("Sternkat.dat").substr(0, store::RecordSize + 1)}) {
    // Both variants were built from the good file before the loop began: 97 bytes, one too many,
    // and 49 bytes, one record and a single byte. Comparing only the common length would miss the
    // difference.
    WriteBytes("Sternkat.dat", spoilt);
    EXPECT_TRUE(store::SaveDataFile(ListHead));
    EXPECT_EQ(fs::file_size("Sternkat.dat"), 2 * store::RecordSize);
  }
  EXPECT_TRUE(platform::TakeClosingNotes().empty());
}

// The save decides from the records it loaded whether the list changed; reading the file
// back must give the same answer, for random catalogues and every kind of edit, and a file
// replaced from elsewhere meanwhile is compared as it is on the disk.
TEST_F(DataFileTest, TheLoadedRecordsDecideASaveAsTheFileOnTheDiskWould) {
  // The bytes a save of the present list would write, used as the reference for the file.
  const auto records = [] {
    std::string bytes;
    for (SpaceObject* p = ListHead->Next; p; p = p->Next) {
      store::ObjectRecord r{};
      store::ObjectToRecord(*p, r);
      bytes.append(r.begin(), r.end());
    }
    return bytes;
  };
  const struct {
    const char* What;
    // A plain function pointer, so the edits capture nothing and work only through the global list
    // and the fixture's static helpers.
    void (*Edit)();
  } edits[] = {
      {"nothing", [] {}},
      {"a coordinate", [] { ListHead->Next->Y += 3; }},
      {"a PS's name", [] { Append(store::KindPS, 0, 0, 0)->Name = "Neu"; }},
      {"moons of a black hole, which it never keeps", [] { ListHead->Next->Next->Moons = 3; }},
      {"the last one deleted",
       [] {
         SpaceObject* p = ListHead;
         while (p->Next) p = p->Next;
         store::DeleteObject(p);
       }},
      {"two swapped", [] { std::swap(ListHead->Next->X, ListHead->Next->Next->X); }},
      {"two in another order, each node keeping its record",
       [] {
         SpaceObject* second = ListHead->Next->Next;
         // Copied before the deletion frees the node.
         const SpaceObject moved = *second;
         store::DeleteObject(second);  // now on the third, behind which it is made again
         store::NewObject(second);
         // The fields are copied one by one because assigning the whole object would also
         // overwrite the new node's links and number. The kind comes before SetKindFields, which
         // chooses by it what to fill. US, BH, SN thus becomes US, SN, BH.
         second->X = moved.X, second->Y = moved.Y, second->Z = moved.Z, second->Kind = moved.Kind;
         store::SetKindFields(*second, moved.PlanetsOrStars, moved.Moons, moved.Name);
       }},
      {"the file grown elsewhere",
       [] { WriteBytes("Sternkat.dat", ReadBytes("Sternkat.dat") + std::string(48, 0)); }},
      {"the file replaced elsewhere by one of the same size",
       [] {
         std::string other = ReadBytes("Sternkat.dat");
         // Changes the lowest byte of the first object's X from 1 to 2, so the size stays equal
         // and only the content tells the files apart.
         other[0] = static_cast<char>(other[0] + 1);
         WriteBytes("other.dat", other);
         fs::rename("other.dat", "Sternkat.dat");
       }},
  };
  // A fixed seed, so that a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    for (const auto& edit : edits) {
      store::FreeObjects(ListHead);
      ListHead->Next = nullptr;
      // Three fixed objects guarantee the nodes the edits reach for even when no random ones
      // follow, and their differing X values make the swap a real change.
      Append(store::KindUS, 1, 1, 1);
      Append(store::KindBH, 2, 2, 2);
      Append(store::KindSN, 3, 3, 3);
      const auto pick = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
      };
      // n is drawn once, 0 to 49; drawing in the condition would change the limit on each pass.
      for (int i = 0, n = pick(50); i < n; ++i) {
        SpaceObject* o =
            Append(static_cast<store::ObjectKind>(pick(10)), pick(7), 0, pick(1 << 30));
        SetKindFields(*o, static_cast<int16_t>(pick(9)), static_cast<int16_t>(pick(9)),
                      std::string(static_cast<size_t>(pick(31)), 'a'));
      }
      store::SaveDataFile(ListHead);
      // As a start loads it: into a new list, every node of the load in use.
      store::CreateListHead();
      store::LoadDataFile(ListHead);
      ASSERT_NE(store::ListImage(), nullptr) << edit.What;
      edit.Edit();
      // Must be worked out before the save, which makes file and list equal again.
      const bool differs = ReadBytes("Sternkat.dat") != records();
      EXPECT_EQ(store::SaveDataFile(ListHead), differs) << edit.What;
      EXPECT_EQ(ReadBytes("Sternkat.dat"), records()) << edit.What;
      // Kept only where it is still the list's records.
      EXPECT_EQ(store::ListImage() != nullptr, !differs) << edit.What;
    }
  }
}

TEST_F(DataFileTest, ABackupThatCannotBeKeptLeavesAGermanNoteAndTheSaveGoesAhead) {
  Append(store::KindBH, 1, 2, 3);
  store::SaveDataFile(ListHead);
  // A folder under the backup's name blocks the copy but not the save itself.
  fs::create_directory("Sternkat.bak");
  Append(store::KindSN, 4, 5, 6);
  ASSERT_TRUE(store::SaveDataFile(ListHead));
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 2 * store::RecordSize);
  const std::vector<std::string> notes = platform::TakeClosingNotes();
  // Stops the test here if there is no note, since notes[0] is read next.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("\"Sternkat.bak\" konnte keine Sicherungskopie abgelegt werden: Dort "
                          "steht ein Ordner. Der Katalog wurde trotzdem gespeichert."),
            std::string::npos)
      << notes[0];
}

TEST_F(DataFileTest, AChosenPathLeadsLoadSaveBackupAndLock) {
  fs::create_directory("sub");
  WriteBytes("sub/mein.dat", std::string(48, '\0'));
  WriteBytes("Sternkat.dat", "");  // the default is not touched
  store::SetDataFilePath("sub/mein.dat");
  EXPECT_EQ(store::DataFilePath(), "sub/mein.dat");
  EXPECT_TRUE(store::LoadDataFile(ListHead));
  EXPECT_EQ(Count(), 1u);
  Append(store::KindBH, 1, 1, 1);
  store::SaveDataFile(ListHead);
  EXPECT_TRUE(store::LockDataFile());
  store::UnlockDataFile();
  // The path is a setting shared by the whole process, so it is set back before the checks.
  store::SetDataFilePath("");
  // The loaded record and the appended one make 96 bytes; the backup holds the 48 from before the
  // save. The lock file lies beside the chosen file and still exists after unlocking.
  EXPECT_EQ(fs::file_size("sub/mein.dat"), 96u);
  EXPECT_EQ(fs::file_size("sub/mein.bak"), 48u);
  EXPECT_TRUE(fs::exists("sub/mein.lck"));
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 0u);
  EXPECT_FALSE(fs::exists("Sternkat.lck"));
}

TEST_F(DataFileTest, ALinkAndItsTargetShareOneLock) {
  fs::create_directory("sync");
  WriteBytes("sync/Sternkat.dat", "");
  fs::create_symlink("sync/Sternkat.dat", "Sternkat.dat");
  ASSERT_TRUE(store::LockDataFile());
  EXPECT_TRUE(fs::exists("sync/Sternkat.lck"));
  // A second process is needed to play the other program. The parent holds its lock until the
  // child has ended.
  const pid_t other = fork();
  if (other == 0) {
    store::UnlockDataFile();  // what the fork handed down is not the other program's
    store::SetDataFilePath("sync/Sternkat.dat");
    // _exit skips the exit handlers and buffered output the child copied from the test run; its
    // code carries the answer, 0 for a lock obtained and 1 for one refused.
    _exit(store::LockDataFile() ? 0 : 1);
  }
  int status = 0;
  waitpid(other, &status, 0);
  // The child named the target directly while the parent came through the link; being refused
  // shows that both meet at the same lock, and that the child's unlocking did not release the
  // parent's.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  store::UnlockDataFile();
}

}  // namespace
