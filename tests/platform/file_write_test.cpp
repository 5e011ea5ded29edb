// Writing files safely: the fresh private temporary, links followed or refused, the owner
// and permissions handed on, the backup, failures that leave the old file whole (the
// file-size limit, a full disk, kill -9 in the middle), the lock, and escaped file names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Writes Bytes to Name through the file layer, keeping Generations backups with the
// extension Backup; returns the error number it ended with, or 0. Missed, when given, gets
// the backup names that could not be kept.
int Save(const std::string& name, const std::string& bytes, const char* backup = nullptr,
         int generations = 1, std::vector<std::string>* missed = nullptr) {
  // The order matters: the backups are asked for on a file already opened for writing and before
  // Close, which puts the temporary in the old file's place. Any ProgramExit on the way becomes
  // the returned number.
  try {
    platform::DosFile file;
    platform::RewriteBinary(file, name);
    if (backup) platform::KeepPreviousVersions(file, backup, generations);
    platform::BlockWrite(file, bytes.data(), bytes.size());
    platform::Close(file);
    // A backup that could not be kept does not throw. It is listed in the file after Close, and
    // Save still returns 0.
    for (const auto& miss : file.MissedBackups)
      if (missed) missed->push_back(miss.Name);
  } catch (const platform::ProgramExit& exit) {
    return exit.Code;
  }
  return 0;
}

// Takes the lock on Sternkat.lck for the catalogue Sternkat.dat.
platform::LockAttempt Lock() { return platform::HoldLock("Sternkat.lck", "Sternkat.dat"); }

// Uses lstat, so for a link it gives the link's own bits. The mask drops the file type: 0100644
// becomes 0644. A missing name gives 0.
mode_t ModeOf(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class FileWriteTest : public ::testing::Test {
 protected:
  testing_support::ScratchFolder folder;
};

TEST_F(FileWriteTest, ALinkPlantedAtTheTemporaryNameIsNeitherFollowedNorKept) {
  // The victim stands for a file that must not change. Writing through either kind of link at the
  // temporary's name would overwrite "bleibt".
  WriteFile("victim.txt", "bleibt");
  for (bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    WriteFile("Sternkat.dat", "alt");
    if (symbolic)
      fs::create_symlink("victim.txt", "Sternkat.dat.neu");
    else
      fs::create_hard_link("victim.txt", "Sternkat.dat.neu");
    ASSERT_EQ(Save("Sternkat.dat", "neu"), 0);
    EXPECT_EQ(ReadFile("victim.txt"), "bleibt");
    // In the hard link round a count of 2 would mean that the planted name still exists somewhere,
    // perhaps renamed to Sternkat.dat.
    EXPECT_EQ(fs::hard_link_count("victim.txt"), 1u);
    EXPECT_FALSE(fs::is_symlink("Sternkat.dat"));
    EXPECT_EQ(ReadFile("Sternkat.dat"), "neu");
    // symlink_status looks at the name itself; a plain exists would follow a link and miss one
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status("Sternkat.dat.neu")));
  }
}

TEST_F(FileWriteTest, TheTemporaryHasTheOldPermissionsFromTheStart) {
  // This mask would cut 0664 down to 0644, so the modes below can only match if they are set
  // explicitly and not left to the creation of the file.
  const mode_t savedMask = umask(022);
  for (mode_t mode : {0600, 0640, 0664, 0444 | 0200}) {
    SCOPED_TRACE(mode);
    WriteFile("Sternkat.dat", "alt");
    ASSERT_EQ(chmod("Sternkat.dat", mode), 0);
    platform::DosFile file;
    platform::RewriteBinary(file, "Sternkat.dat");
    EXPECT_EQ(ModeOf("Sternkat.dat.neu"), mode);  // while it is being written
    // Nothing was written, yet Close still puts the empty temporary in place, and the mode must
    // survive that step too.
    platform::Close(file);
    EXPECT_EQ(ModeOf("Sternkat.dat"), mode);
  }
  // A new file gets what the umask leaves.
  ASSERT_EQ(Save("neu.dat", "x"), 0);
  // A new file has no predecessor to copy from: 0666 without the bits of 022 leaves 0644.
  EXPECT_EQ(ModeOf("neu.dat"), 0644);
  umask(savedMask);
}

TEST_F(FileWriteTest, TheOwnerAndGroupAreHandedOnWhereTheProcessMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may hand a file to another user";
  WriteFile("Sternkat.dat", "alt");
  // The numbers need no accounts on the machine, since chown takes plain ids. They differ from
  // each other, so swapped owner and group would show.
  ASSERT_EQ(chown("Sternkat.dat", 4321, 8765), 0);
  ASSERT_EQ(chmod("Sternkat.dat", 0600), 0);
  ASSERT_EQ(Save("Sternkat.dat", "neu"), 0);
  struct stat info {};
  ASSERT_EQ(stat("Sternkat.dat", &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(FileWriteTest, AStaleTemporaryFromACrashIsReplacedAndNotLeft) {
  WriteFile("Sternkat.dat", "alt");
  // The leftover is far longer than "neu", so reusing it without cutting it would leave x bytes
  // behind the new content.
  WriteFile("Sternkat.dat.neu", std::string(100000, 'x'));
  // Read-only, so an ordinary user could not open it for writing. Only removing it and making a
  // new file gets past it.
  ASSERT_EQ(chmod("Sternkat.dat.neu", 0444), 0);
  ASSERT_EQ(Save("Sternkat.dat", "neu"), 0);
  EXPECT_EQ(ReadFile("Sternkat.dat"), "neu");
  EXPECT_FALSE(fs::exists("Sternkat.dat.neu"));
}

TEST_F(FileWriteTest, ADanglingLinkGetsItsFileAndStaysALink) {
  fs::create_directory("sync");
  // Only the folder exists, not the file the link names. The save has to create the target and
  // leave the link alone.
  fs::create_symlink("sync/katalog.dat", "Sternkat.dat");
  ASSERT_EQ(Save("Sternkat.dat", "neu"), 0);
  EXPECT_TRUE(fs::is_symlink("Sternkat.dat"));
  EXPECT_EQ(ReadFile("sync/katalog.dat"), "neu");
  // Links to links, relative to each link's own folder.
  fs::create_symlink("katalog.dat", "sync/zweiter.dat");
  // The chain is ueber.dat, sync/zweiter.dat, sync/katalog.dat. The second link says just
  // "katalog.dat", which counts from sync; taken from the current folder it would create a stray
  // file there.
  fs::create_symlink("sync/zweiter.dat", "ueber.dat");
  ASSERT_EQ(Save("ueber.dat", "beide"), 0);
  EXPECT_EQ(ReadFile("sync/katalog.dat"), "beide");
  EXPECT_TRUE(fs::is_symlink("sync/zweiter.dat"));
}

TEST_F(FileWriteTest, ALinkIntoAMissingFolderIsError3AndStays) {
  fs::create_symlink("weg/katalog.dat", "Sternkat.dat");
  // The folder is not made on the way: the save ends with 3, and the link stays as it was.
  EXPECT_EQ(Save("Sternkat.dat", "neu"), 3);
  EXPECT_TRUE(fs::is_symlink("Sternkat.dat"));
  EXPECT_FALSE(fs::exists("weg"));
  // A ring of links is no file either.
  fs::create_symlink("b.dat", "a.dat");
  fs::create_symlink("a.dat", "b.dat");
  // Following a.dat leads to b.dat and back again, so the search for the target must give up
  // instead of going round forever.
  EXPECT_EQ(Save("a.dat", "neu"), 3);
}

TEST_F(FileWriteTest, TheBackupHoldsTheFileThatWasReplaced) {
  ASSERT_EQ(Save("Sternkat.dat", "eins", ".bak"), 0);
  EXPECT_FALSE(fs::exists("Sternkat.bak"));  // nothing was replaced
  ASSERT_EQ(Save("Sternkat.dat", "zwei", ".bak"), 0);
  EXPECT_EQ(ReadFile("Sternkat.bak"), "eins");
  // Once the lower-case backup is removed below, only this spelling is left. The save must then
  // reuse it, so "zwei" lands in STERNKAT.BAK and no second backup appears under the other
  // spelling.
  WriteFile("STERNKAT.BAK", "von der DOS-Diskette");  // found in any case and replaced
  fs::remove("Sternkat.bak");
  ASSERT_EQ(Save("Sternkat.dat", "drei", ".bak"), 0);
  EXPECT_EQ(ReadFile("STERNKAT.BAK"), "zwei");
  EXPECT_EQ(ReadFile("Sternkat.dat"), "drei");
  EXPECT_FALSE(fs::exists("Sternkat.bak.neu"));
  // Through a link the backup lies beside the file the link names.
  fs::create_directory("sync");
  WriteFile("sync/katalog.dat", "alt");
  fs::create_symlink("sync/katalog.dat", "link.dat");
  ASSERT_EQ(Save("link.dat", "neu", ".bak"), 0);
  // The backup's name is built from the resolved target, sync/katalog.dat, and not from link.dat.
  EXPECT_EQ(ReadFile("sync/katalog.bak"), "alt");
  EXPECT_FALSE(fs::exists("link.bak"));
}

TEST_F(FileWriteTest, ThreeGenerationsMoveDownNewestFirstAndTheOldestIsDropped) {
  // Before the fifth save the files hold 4, 3, 2 and 1, from the catalogue to bak3. Saving "5"
  // moves each one place down, and "1" falls off the end.
  for (const char* content : {"1", "2", "3", "4", "5"})
    ASSERT_EQ(Save("Sternkat.dat", content, ".bak", 3), 0);
  EXPECT_EQ(ReadFile("Sternkat.dat"), "5");
  EXPECT_EQ(ReadFile("Sternkat.bak"), "4");
  EXPECT_EQ(ReadFile("Sternkat.bak2"), "3");
  EXPECT_EQ(ReadFile("Sternkat.bak3"), "2");
  EXPECT_FALSE(fs::exists("Sternkat.bak4"));
  // Put back from the newest backup: that catalogue is kept once, the older ones stay.
  fs::copy_file("Sternkat.bak", "Sternkat.dat", fs::copy_options::overwrite_existing);
  ASSERT_EQ(Save("Sternkat.dat", "6", ".bak", 3), 0);
  EXPECT_EQ(ReadFile("Sternkat.bak"), "4");
  EXPECT_EQ(ReadFile("Sternkat.bak2"), "3");
  EXPECT_EQ(ReadFile("Sternkat.bak3"), "2");
}

TEST_F(FileWriteTest, SomethingInTheWayOfABackupNeverStopsTheSave) {
  // What a name holds: its content, "/" for a folder, "" for nothing.
  const auto holds = [](const std::string& name) -> std::string {
    // The folder test comes first, because exists is true for a folder as well and ReadFile is
    // meant for files.
    if (fs::is_directory(name)) return "/";
    return fs::exists(name) ? ReadFile(name) : "";
  };
  struct Case {
    const char* Blocked;  // where a folder stands when "neu" is saved over "3"
    const char* Missed;   // the backup name reported as not kept
    const char* Bak;
    const char* Bak2;
    const char* Bak3;
  };
  // Before the save the catalogue holds 3, bak 2 and bak2 1, less whatever the folder displaces.
  // With bak2 blocked, "1" is already gone and "2" has nowhere to move, so bak simply becomes "3".
  // With bak.neu blocked the older ones still move down, but "3" cannot be stored, and bak is left
  // empty.
  for (const Case& c : {Case{"Sternkat.bak", "Sternkat.bak", "/", "", "1"},
                        Case{"Sternkat.bak.neu", "Sternkat.bak", "", "2", "1"},
                        Case{"Sternkat.bak2", "Sternkat.bak2", "3", "/", ""},
                        Case{"Sternkat.bak3", "Sternkat.bak3", "3", "2", "/"}}) {
    SCOPED_TRACE(c.Blocked);
    // A name may still be the folder of the previous case, with content, so remove_all is needed.
    // It also accepts names that do not exist.
    for (const char* stale :
         {"Sternkat.dat", "Sternkat.bak", "Sternkat.bak2", "Sternkat.bak3", "Sternkat.bak.neu"})
      fs::remove_all(stale);
    for (const char* content : {"1", "2", "3"})
      ASSERT_EQ(Save("Sternkat.dat", content, ".bak", 3), 0);
    // Clears a backup already at that name, since a folder cannot be created over a file.
    fs::remove_all(c.Blocked);
    // The inner folder keeps the obstacle from being empty, so neither a plain remove nor a rename
    // over it can clear it away.
    fs::create_directories(std::string(c.Blocked) + "/inhalt");
    std::vector<std::string> missed;
    ASSERT_EQ(Save("Sternkat.dat", "neu", ".bak", 3, &missed), 0);
    EXPECT_EQ(ReadFile("Sternkat.dat"), "neu");
    EXPECT_EQ(missed, std::vector<std::string>{c.Missed});
    EXPECT_EQ(holds("Sternkat.bak"), c.Bak);
    EXPECT_EQ(holds("Sternkat.bak2"), c.Bak2);
    EXPECT_EQ(holds("Sternkat.bak3"), c.Bak3);
    EXPECT_TRUE(fs::exists(std::string(c.Blocked) + "/inhalt"));  // left as it was
  }
}

TEST_F(FileWriteTest, WithoutHardLinksTheBackupIsAWholeCopyWithTheOldPermissions) {
  // The setting stays on until it is switched off, so it is turned back before the checks and
  // later tests use hard links again.
  platform::ForceBackupCopiesForTesting(true);
  const std::string big(300000, 'x');  // more than one chunk of the copy
  ASSERT_EQ(Save("Sternkat.dat", big + "alt", ".bak"), 0);
  // 0640 is set by hand so that the copy's mode shows where it came from: a usual umask of 022
  // would give a new file 0644.
  fs::permissions("Sternkat.dat", fs::perms(0640));
  ASSERT_EQ(Save("Sternkat.dat", "neu", ".bak"), 0);
  platform::ForceBackupCopiesForTesting(false);
  EXPECT_EQ(ReadFile("Sternkat.bak"), big + "alt");
  EXPECT_EQ(ReadFile("Sternkat.dat"), "neu");
  EXPECT_EQ(ModeOf("Sternkat.bak"), 0640u);
  EXPECT_EQ(fs::hard_link_count("Sternkat.bak"), 1u);  // a copy, not a second name
  EXPECT_FALSE(fs::exists("Sternkat.bak.neu"));
}

TEST_F(FileWriteTest, InASharedStickyFolderOnlyLinksOfTheUserOrTheFolderOwnerAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
  constexpr uid_t Other = 4242, Third = 4343;
  WriteFile("geheim", "nur root");
  fs::permissions("geheim", fs::perms(0600));
  struct Case {
    uid_t FolderOwner;
    uid_t LinkOwner;
    mode_t FolderMode;
    bool Followed;
  };
  // The first two rows are refused: the folder is sticky and writable by all, and the link belongs
  // to neither the user, here root, nor the folder's owner. Rows three and four each meet one of
  // these ownership conditions. Row five lacks the sticky bit, and in row six 01755 does not let
  // others write, so there the link's owner does not matter.
  for (const Case& c :
       {Case{0, Other, 01777, false}, Case{Other, Third, 01777, false}, Case{0, 0, 01777, true},
        Case{Other, Other, 01777, true}, Case{0, Other, 0777, true}, Case{0, Other, 01755, true}}) {
    SCOPED_TRACE(testing::Message() << "folder " << c.FolderOwner << " " << std::oct << c.FolderMode
                                    << std::dec << ", link " << c.LinkOwner);
    fs::remove_all("tmp");
    fs::create_directory("tmp");
    ASSERT_EQ(chown("tmp", c.FolderOwner, 0), 0);
    ASSERT_EQ(chmod("tmp", c.FolderMode), 0);
    fs::create_symlink("../geheim", "tmp/out.csv");
    // lchown changes the link itself; chown would follow it and hand geheim to the other user.
    ASSERT_EQ(lchown("tmp/out.csv", c.LinkOwner, 0), 0);
    // A followed case has written "csv" into the file, so the content is put back for each row.
    WriteFile("geheim", "nur root");
    if (c.Followed) {
      EXPECT_EQ(Save("tmp/out.csv", "csv"), 0);
      EXPECT_EQ(ReadFile("geheim"), "csv");
      continue;
    }
    // The refusal has to come while opening, before a byte is written. The exception is caught
    // here and not through Save, because the report text is checked too.
    try {
      platform::DosFile file;
      platform::RewriteText(file, "tmp/out.csv");
      ADD_FAILURE() << "followed";
    } catch (const platform::IoFailure& failure) {
      EXPECT_EQ(failure.Code, 5);
      EXPECT_NE(failure.Report.find("\"tmp/out.csv\": Der symbolische Verweis"), std::string::npos)
          << failure.Report;
    }
    EXPECT_EQ(ReadFile("geheim"), "nur root");
    EXPECT_TRUE(fs::is_symlink("tmp/out.csv"));
    // The temporary would lie beside the link's target, so its absence shows that the refusal came
    // before anything was created there.
    EXPECT_FALSE(fs::exists("geheim.neu"));
  }
  fs::remove_all("tmp");
}

TEST_F(FileWriteTest, AWritePastTheFileSizeLimitIsError101AndLeavesTheOldFile) {
  // By default a write past the size limit raises SIGXFSZ, which ends the process. With the signal
  // out of the way the write fails with an errno that can become error 101.
  platform::TurnWriteSignalsIntoErrors();
  WriteFile("Sternkat.dat", "alt");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const int code = Save("Sternkat.dat", std::string(100000, 'x'));
  // Restored before the checks, as the limit of 4096 bytes applies to every file this process
  // writes, including a redirected test log.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(ReadFile("Sternkat.dat"), "alt");
  EXPECT_FALSE(fs::exists("Sternkat.dat.neu"));
}

TEST_F(FileWriteTest, AFullDiskIsError101WithTheReasonAndLeavesTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  fs::create_directory("klein");
  // 64 KiB hold the old 20000 bytes but not 200000 more, so the new file must run out of space
  // while the old one still exists.
  if (mount("tmpfs", "klein", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs here";
  WriteFile("klein/Sternkat.dat", std::string(20000, 'a'));
  int code = 0, reasonErrno = 0;
  try {
    platform::DosFile file;
    platform::RewriteBinary(file, "klein/Sternkat.dat");
    const std::string block(200000, 'b');
    platform::BlockWrite(file, block.data(), block.size());
    platform::Close(file);
  } catch (const platform::IoFailure& failure) {
    code = failure.Code;
    reasonErrno = failure.Errno;
    // The reason is in code page 437, where the byte 84h is the letter ä.
    EXPECT_EQ(platform::IoFailureReason(failure), "Der Datentr\x84ger ist voll.");
  }
  // The results are collected first because the files vanish with the unmount. The checks wait
  // until after it, so a failure cannot leave the disk mounted.
  const std::string after = ReadFile("klein/Sternkat.dat");
  const bool temporaryLeft = fs::exists("klein/Sternkat.dat.neu");
  umount("klein");
  EXPECT_EQ(code, 101);
  EXPECT_EQ(reasonErrno, ENOSPC);
  EXPECT_EQ(after, std::string(20000, 'a'));
  EXPECT_FALSE(temporaryLeft);
}

TEST_F(FileWriteTest, KillNineDuringASaveLeavesAWholeFile) {
  // Old and new differ in every byte and in size: any mixture or cut shows.
  const std::string oldBytes(3 << 20, 'a'), newBytes(5 << 20, 'b');
  // The delays spread the kill over the stages of the save, from before the temporary exists to
  // perhaps after the replacement. The 5 MiB go out in 1280 writes of 4096 bytes, with no
  // remainder.
  for (int delayMs : {0, 1, 2, 4, 7, 11, 16, 25}) {
    SCOPED_TRACE(delayMs);
    WriteFile("Sternkat.dat", oldBytes);
    const pid_t child = fork();
    if (child == 0) {
      platform::DosFile file;
      platform::RewriteBinary(file, "Sternkat.dat");
      for (size_t at = 0; at < newBytes.size(); at += 4096)
        platform::BlockWrite(file, newBytes.data() + at, 4096);
      platform::Close(file);
      // _exit skips destructors and exit handlers; otherwise the child could run the fixture's
      // clean-up on the folder the parent still uses.
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    // Waiting makes sure that the child is gone and can change nothing more before the file is
    // read. If it had already finished, this collects its exit.
    waitpid(child, nullptr, 0);
    const std::string now = ReadFile("Sternkat.dat");
    EXPECT_TRUE(now == oldBytes || now == newBytes) << now.size();
    // The next save goes through, and nothing of the killed one is left.
    ASSERT_EQ(Save("Sternkat.dat", "danach"), 0);
    EXPECT_FALSE(fs::exists("Sternkat.dat.neu"));
  }
}

TEST_F(FileWriteTest, ADeviceIsWrittenInPlace) {
  if (access("/dev/null", W_OK) != 0) GTEST_SKIP() << "no /dev/null";
  ASSERT_EQ(Save("/dev/null", "weg"), 0);
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  // Replacing the name through a temporary would leave a regular file here, which root would be
  // able to do. The node must still be a character device.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(FileWriteTest, TheLockKeepsOutASecondProcessUntilTheFirstEndsHoweverItEnds) {
  const auto otherProcessGets = [] {
    const pid_t child = fork();
    if (child == 0) {
      // Another program: nothing of this process's lock, which the fork handed down.
      platform::ReleaseLock("Sternkat.lck");
      // The result travels to the parent as the exit status, which carries only eight bits, and is
      // cast back there.
      _exit(static_cast<int>(Lock().Result));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<platform::LockResult>(WEXITSTATUS(status));
  };
  ASSERT_EQ(Lock().Result, platform::LockResult::Held);
  EXPECT_EQ(Lock().Result, platform::LockResult::Held);  // ours already
  EXPECT_EQ(otherProcessGets(), platform::LockResult::Busy);
  platform::ReleaseLock("Sternkat.lck");
  EXPECT_EQ(otherProcessGets(), platform::LockResult::Held);

  // A holder killed with SIGKILL leaves no stale lock.
  int ready[2];
  // The holder sends one byte after its call to Lock, and the read below blocks until it comes.
  // Without this the parent might take the lock first.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    Lock();
    (void)!write(ready[1], "x", 1);
    // The holder neither releases the lock nor ends by itself, so only the SIGKILL can free it.
    for (;;) pause();
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(Lock().Result, platform::LockResult::Busy);
  kill(holder, SIGKILL);
  // The lock goes when the kernel closes the dead process's files. After waitpid that has
  // happened, so the next attempt does not race with it.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(Lock().Result, platform::LockResult::Held);
  platform::ReleaseLock("Sternkat.lck");
  close(ready[0]);
  close(ready[1]);

  // A link planted at the lock file's name is not followed but replaced, so the catalogue
  // is locked all the same.
  fs::remove("Sternkat.lck");
  fs::create_symlink("anderswo", "Sternkat.lck");
  EXPECT_EQ(Lock().Result, platform::LockResult::Held);
  // Opening through the link would have created its target, so the missing file shows that the
  // link was not followed.
  EXPECT_FALSE(fs::exists("anderswo"));
  EXPECT_FALSE(fs::is_symlink("Sternkat.lck"));
  EXPECT_EQ(otherProcessGets(), platform::LockResult::Busy);
  platform::ReleaseLock("Sternkat.lck");
}

TEST_F(FileWriteTest, AFolderAFifoOrADeviceAtTheLockNameIsRefusedAtOnce) {
  // Both parts are needed: Refused is also the result for a lock file without access rights, and
  // NotAFile tells the two apart.
  const auto refused = [] {
    const platform::LockAttempt attempt = Lock();
    return attempt.Result == platform::LockResult::Refused && attempt.NotAFile;
  };
  fs::create_directory("Sternkat.lck");
  EXPECT_TRUE(refused()) << "a folder";
  fs::remove("Sternkat.lck");
  ASSERT_EQ(mkfifo("Sternkat.lck", 0666), 0);
  EXPECT_TRUE(refused()) << "a FIFO";  // opened for writing, it could hang the start
  fs::remove("Sternkat.lck");
  // Making a device node needs privileges, so this part runs only as root.
  if (getuid() == 0) {
    ASSERT_EQ(mknod("Sternkat.lck", S_IFCHR | 0666, makedev(1, 3)), 0);  // /dev/null's
    EXPECT_TRUE(refused()) << "a device";
    fs::remove("Sternkat.lck");
  }
  // With the name free again the lock is taken normally, so the refusals left nothing behind that
  // blocks it.
  EXPECT_EQ(Lock().Result, platform::LockResult::Held);
  platform::ReleaseLock("Sternkat.lck");
}

TEST_F(FileWriteTest, TheLockFileTakesTheCataloguesPermissionBits) {
  // Under this mask a new file would get 0600 at most. 0640 and 0666 can appear only if the bits
  // are set explicitly, so that other users of a shared catalogue can open its lock file too.
  const mode_t oldMask = umask(077);
  for (mode_t mode : {0600u, 0640u, 0666u}) {
    SCOPED_TRACE(mode);
    WriteFile("Sternkat.dat", "");
    fs::permissions("Sternkat.dat", fs::perms(mode));
    // Each round starts without a lock file, so the mode seen belongs to a newly made one.
    fs::remove("Sternkat.lck");
    EXPECT_EQ(Lock().Result, platform::LockResult::Held);
    EXPECT_EQ(ModeOf("Sternkat.lck"), mode);
    platform::ReleaseLock("Sternkat.lck");
  }
  umask(oldMask);
}

TEST_F(FileWriteTest, ALockFileThisUserMayNotOpenIsRefusedNotSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file";
  WriteFile("Sternkat.lck", "");
  fs::permissions("Sternkat.lck", fs::perms::none);
  const platform::LockAttempt attempt = Lock();
  EXPECT_EQ(attempt.Result, platform::LockResult::Refused);
  EXPECT_EQ(attempt.Errno, EACCES);
  // A folder where no lock file can be made is the one case that runs unlocked.
  fs::create_directory("nur-lesen");
  fs::permissions("nur-lesen", fs::perms(0555));
  // The folder allows no new entries, so the lock file cannot be created. This has its own result,
  // which a caller can tell from Refused and Busy.
  EXPECT_EQ(platform::HoldLock("nur-lesen/Sternkat.lck", "nur-lesen/Sternkat.dat").Result,
            platform::LockResult::NoFolderForLock);
}

TEST(FileNameTest, ExtensionsAreReplacedInTheLastComponentOnly) {
  struct Case {
    const char* Name;
    const char* Expected;
  };
  // The dot in "a.b" belongs to the folder, and the leading dot of ".dat" starts a name, so both
  // names get the extension appended. For "x.bak" a replacement would give the same name again,
  // and the backup would be the file itself.
  for (Case c : {Case{"Sternkat.dat", "Sternkat.bak"}, Case{"a.b/katalog", "a.b/katalog.bak"},
                 Case{"sync/kat.alt.dat", "sync/kat.alt.bak"}, Case{".dat", ".dat.bak"},
                 Case{"x.bak", "x.bak.bak"}}) {
    EXPECT_EQ(platform::WithExtension(c.Name, ".bak"), c.Expected) << c.Name;
  }
}

TEST(FileNameTest, NamesOnStandardErrorShowControlsEscaped) {
  struct Case {
    std::string Name;
    std::string Shown;
  };
  // C2 9B is valid UTF-8 for U+009B, which terminals can take as the start of a control sequence,
  // so being valid is not enough to be shown as it is. The backslash is escaped as well, so a name
  // that contains the text \x07 cannot be mistaken for an escaped BEL.
  for (const Case& c : {Case{"r\x1b]0;PWN\a.txt", "r\\x1b]0;PWN\\x07.txt"},
                        Case{"W\xC3\xB6lfe.txt", "W\xC3\xB6lfe.txt"},  // UTF-8 stays
                        Case{"csi\xC2\x9B\x32J", "csi\\xc2\\x9b2J"},   // a C1 control
                        Case{"lat1\xF6.txt", "lat1\\xf6.txt"},         // not UTF-8
                        Case{"a\\b\r\n\x7F", "a\\x5cb\\x0d\\x0a\\x7f"}}) {
    EXPECT_EQ(platform::EscapedForTerminal(c.Name), c.Shown);
  }
  try {
    // The same escaping must reach the report of a run-time error, which carries the file name.
    platform::RunError(2, "r\x1b]0;PWN\a.txt");
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.Report.find('\x1b'), std::string::npos);
    EXPECT_NE(exit.Report.find("r\\x1b]0;PWN\\x07.txt"), std::string::npos);
  }
}

TEST(FileNameTest, EveryReasonFitsTheMessageBarBesideItsHeading) {
  // "Bild nicht gespeichert (Fehler 101): " and the reason share one row of 80.
  for (int errnoValue : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, ENOENT, ENOTDIR, EIO, 0}) {
    for (int code : {2, 3, 5, 100, 101, 103, 150}) {
      // Combinations that no real failure produces are tried too, such as errno 0 with each code,
      // since every pair needs some text.
      platform::IoFailure failure;
      failure.Code = code;
      failure.Errno = errnoValue;
      const std::string reason = platform::IoFailureReason(failure);
      // The heading quoted above takes 37 columns, so 40 more end at column 77 of 80. The size
      // counts columns because the text has one byte per character.
      EXPECT_LE(reason.size(), 40u) << reason;
      EXPECT_EQ(reason.back(), '.') << reason;
    }
  }
}

}  // namespace
