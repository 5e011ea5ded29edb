// Files with the run-time's error numbers, the case-blind lookup and the text reader.
#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/host.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The tests use bare relative names, so they depend on the scratch folder being the current folder
// for as long as the member lives.
class DosTest : public ::testing::Test {
 protected:
  static void WriteFile(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(name, bytes);
  }
  // Runs body and turns a ProgramExit into its error number. 0 means that nothing was thrown; an
  // exception of another type passes through and fails the test.
  template <class F>
  static int ErrorOf(F body) {
    try {
      body();
    } catch (const platform::ProgramExit& e) {
      return e.Code;
    }
    return 0;
  }
  testing_support::ScratchFolder folder;
};

TEST_F(DosTest, ReadLnSplitsCrLfLfAndCrAndCutsAt255) {
  // The input mixes the three line ends: "three" ends at a lone CR, and the second CR LF after
  // "four" makes one empty line. Of the 300 x, 255 are returned and the other 45 are dropped, so
  // the next line read is "last", which has no line end.
  WriteFile("t.txt", "one\r\ntwo\nthree\rfour\r\n\r\n" + std::string(300, 'x') + "\nlast");
  platform::DosFile f;
  platform::ResetText(f, "t.txt");
  for (const char* expected : {"one", "two", "three", "four", ""}) {
    ASSERT_FALSE(platform::Eof(f));
    EXPECT_EQ(platform::ReadLn(f), expected);
  }
  EXPECT_EQ(platform::ReadLn(f), std::string(255, 'x'));
  EXPECT_EQ(platform::ReadLn(f), "last");
  EXPECT_TRUE(platform::Eof(f));
  EXPECT_EQ(platform::ReadLn(f), "");
  platform::Close(f);
}

// A host that gives a text as standard input, or fails to read it.
class StandardInputHost : public platform::Host {
 public:
  // The host is installed for exactly the lifetime of this object, so it must outlive the reads
  // made through it. The destructor also runs when an ASSERT leaves the test early.
  StandardInputHost() { platform::InstallHost(this); }
  ~StandardInputHost() override { platform::InstallHost(nullptr); }
  void Present() override {}
  void PollInput() override {}
  void WaitForInput(int) override {}
  void Sleep(unsigned) override {}
  bool HasMouse() const override { return false; }
  void GraphicsModeChanged(bool) override {}
  void Finish() override {}
  // Hands the input out in blocks of at most BlockSize bytes.
  long ReadStandardInput(char* buffer, size_t size) override {
    ++Reads;
    if (Fails) return -1;
    // With BlockSize 5 and 12 bytes left, successive calls give 5, 5, 2 and then 0, which stands
    // for the end of the input.
    const size_t n = std::min({size, BlockSize, Input.size() - Given});
    Input.copy(buffer, n, Given);
    Given += n;
    return static_cast<long>(n);
  }
  void StandardInputDone() override { ++Done; }
  std::string Input;
  size_t Given = 0;
  size_t BlockSize = 65536;
  bool Fails = false;
  int Reads = 0;
  int Done = 0;
};

TEST_F(DosTest, AnEmptyNameReadsStandardInputThroughTheHost) {
  StandardInputHost host;
  host.Input = "eins\r\nzwei\n";
  platform::DosFile f;
  platform::ResetText(f, "");
  // The first block is fetched while opening, which is why a failing host shows up as error 100
  // from ResetText below and not from the first ReadLn.
  EXPECT_EQ(host.Reads, 1);
  EXPECT_EQ(platform::ReadLn(f), "eins");
  EXPECT_EQ(platform::ReadLn(f), "zwei");
  EXPECT_TRUE(platform::Eof(f));
  EXPECT_EQ(host.Done, 0) << "the host saw the end itself";
  host.Fails = true;
  EXPECT_EQ(ErrorOf([&] { platform::ResetText(f, ""); }), 100);

  // Closed before its end, standard input is given back to the host.
  host.Fails = false;
  // Setting Given back to 0 replays the same input. Only "eins" is taken this time, so "zwei" is
  // still unread when the file is closed.
  host.Given = 0;
  platform::ResetText(f, "");
  EXPECT_EQ(platform::ReadLn(f), "eins");
  platform::Close(f);
  EXPECT_EQ(host.Done, 1);
}

// Lines are taken from the stream block by block: a line end, even the two bytes of a
// CR LF, may be split between two blocks, and a line far longer than any block is skipped
// as it is read, with only a block's worth held at any time.
TEST_F(DosTest, TextIsReadAsAStreamInBlocks) {
  StandardInputHost host;
  const std::string longLine(300000, 'x');
  host.Input = "eins\r\n" + longLine + "\r\nzwei\rdrei\n\nvier";
  // Size 1 parts every CR from its LF, and size 5 cuts just between them, after "eins\r". Even
  // with 65536 the long line needs several reads.
  for (size_t block : {1u, 2u, 5u, 7u, 65536u}) {
    SCOPED_TRACE(block);
    host.Given = 0;
    host.BlockSize = block;
    platform::DosFile f;
    platform::ResetText(f, "");
    // Peeking has to gather as many blocks as the six bytes need, six of them at size 1, and must
    // consume nothing: the next ReadLn still returns "eins".
    EXPECT_EQ(platform::PeekText(f, 6), "eins\r\n");
    EXPECT_EQ(platform::ReadLn(f), "eins");
    EXPECT_EQ(platform::ReadLn(f), std::string(255, 'x'));
    // The bound is 131072 bytes, less than half of the 300000 in the long line, so a reader that
    // collected the line before cutting it would exceed it.
    EXPECT_LE(f.TextCapacity, 2 * 65536u) << "the long line was held whole";
    for (const char* expected : {"zwei", "drei", "", "vier"}) {
      ASSERT_FALSE(platform::Eof(f));
      EXPECT_EQ(platform::ReadLn(f), expected);
    }
    EXPECT_TRUE(platform::Eof(f));
    EXPECT_EQ(platform::PeekText(f, 10), "");
  }
}

TEST_F(DosTest, RedirectedStandardInputIsReadToItsEnd) {
  std::string report;
  for (int i = 0; i < 20000; ++i) report += "Zeile " + std::to_string(i) + "\r\n";  // > one read
  WriteFile("report.txt", report);
  // The test swaps the process's real descriptor 0, so a duplicate is kept to put the original
  // back afterwards.
  const int saved = dup(STDIN_FILENO);
  const int file = open("report.txt", O_RDONLY);
  ASSERT_GE(file, 0);
  dup2(file, STDIN_FILENO);
  close(file);
  platform::DosFile f;
  platform::ResetText(f, "");  // through the default host
  std::string read;
  while (!platform::Eof(f)) read += platform::ReadLn(f) + "\r\n";
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(read, report);
}

TEST_F(DosTest, OwnFilesAreFoundWithoutRegardToCase) {
  WriteFile("STERNKAT.DAT", "x");
  EXPECT_EQ(platform::FindOwnFile("Sternkat.dat"), "STERNKAT.DAT");
  EXPECT_EQ(platform::FindOwnFile("sternkat.exp"), "sternkat.exp");  // absent: as asked
  // From here both spellings lie side by side, which takes a file system that tells case apart.
  WriteFile("Sternkat.dat", "y");
  EXPECT_EQ(platform::FindOwnFile("Sternkat.dat"), "Sternkat.dat");  // exact spelling first
}

TEST_F(DosTest, BlockReadsGiveWhatIsLeftAtTheEndAndAClosedFileIsError103) {
  WriteFile("b.bin", "0123456789");
  platform::DosFile f;
  platform::ResetBinary(f, "b.bin");
  char buffer[8];
  // Ten bytes read in eights give 8, 2 and 0. A short count marks the end of the file and is no
  // error.
  ASSERT_EQ(platform::BlockReadSome(f, buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  ASSERT_EQ(platform::BlockReadSome(f, buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(platform::BlockReadSome(f, buffer, 8), 0u);
  platform::Close(f);
  EXPECT_EQ(ErrorOf([&] { platform::BlockReadSome(f, buffer, 8); }), 103);
}

TEST_F(DosTest, OpenErrorsCarryTheirNumbersAndNameTheFile) {
  platform::DosFile f;
  EXPECT_EQ(ErrorOf([&] { platform::ResetBinary(f, "missing.bin"); }), 2);
  EXPECT_EQ(ErrorOf([&] { platform::ResetBinary(f, "no/such/dir/x"); }), 2);
  fs::create_directory("folder");
  EXPECT_EQ(ErrorOf([&] { platform::RewriteBinary(f, "folder"); }), 5);
  // The first check already shows that this call throws; here the text of the report is examined.
  try {
    platform::ResetBinary(f, "missing.bin");
  } catch (const platform::ProgramExit& e) {
    EXPECT_NE(e.Report.find("missing.bin"), std::string::npos);
    EXPECT_NE(e.Report.find('2'), std::string::npos);
  }
}

TEST_F(DosTest, FailedWriteIsError101) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  platform::DosFile f;
  platform::RewriteBinary(f, "/dev/full");
  std::string block(1 << 16, 'x');
  // Writing and closing stand in one body because buffered bytes may reach the device only at
  // Close, so either call may be the one that fails.
  EXPECT_EQ(ErrorOf([&] {
              platform::BlockWrite(f, block.data(), block.size());
              platform::Close(f);
            }),
            101);
}

TEST(DosErrnoTest, ErrnoMapsToRunTimeNumbers) {
  struct Case {
    int Errno;
    bool Writing;
    int Expected;
  };
  for (Case c : {Case{ENOENT, false, 2}, Case{ENOTDIR, false, 3}, Case{EACCES, true, 5},
                 Case{EISDIR, true, 5}, Case{ENOSPC, true, 101}, Case{EIO, false, 100},
                 Case{EMFILE, false, 4}}) {
    EXPECT_EQ(platform::IoErrorFromErrno(c.Errno, c.Writing), c.Expected) << c.Errno;
  }
}

TEST(DosMemoryTest, UnderAnAddressSpaceLimitFreeMemoryIsWhatTheLimitLeaves) {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) GTEST_SKIP() << "no /proc";
  long pages = 0;
  ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
  std::fclose(statm);
  // The first field of statm is the size of the whole address space in pages, the same quantity
  // that RLIMIT_AS limits.
  const int64_t used = static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
  constexpr int64_t Room = 64 << 20;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < static_cast<rlim_t>(used + Room))
    GTEST_SKIP() << "hard limit too low";
  // Only the soft limit is lowered, so the process may raise it again without privileges.
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(used + Room);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  // Both values are taken while the limit holds, and no ASSERT stands before the restore, so the
  // limit cannot leak into later tests.
  const int64_t total = platform::MemAvail(), largest = platform::MaxAvail();
  setrlimit(RLIMIT_AS, &saved);
  // The result must lie between 32 and 64 MiB. The slack below leaves room for memory mapped since
  // the size was read.
  EXPECT_GT(total, Room / 2);
  EXPECT_LE(total, Room);
  EXPECT_LE(largest, total);
}

TEST(DosCommandLineTest, ParamStrBeyondTheArgumentsIsEmpty) {
  // The first entry is the program's name and is not counted, so two entries give a ParamCount of
  // 1.
  platform::SetCommandLine({"sternkat", "-a"});
  EXPECT_EQ(platform::ParamCount(), 1);
  EXPECT_EQ(platform::ParamStr(1), "-a");
  EXPECT_EQ(platform::ParamStr(2), "");
  // The command line outlives the test, so it is put back to one without arguments.
  platform::SetCommandLine({"sternkat"});
}

}  // namespace
