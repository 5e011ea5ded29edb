// The program's start, its modes by the first argument, and its end.
#include "console/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/exit_codes.h"
#include "store/data_file.h"
#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class StartupTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    store::FreeList();  // the program makes its own head
  }
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "sternkat");
    platform::SetCommandLine(args);
    return ExitCodeOf([] { console::RunSternkat(); });
  }
  static std::string Screen() { return hosts::HeadlessHost::ScreenText(); }
  static void WriteRecords(int count) {
    std::ofstream out("Sternkat.dat", std::ios::binary);
    for (int i = 0; i < count; ++i) {
      char record[48] = {};
      record[0] = static_cast<char>(i + 1);
      record[12] = 3;  // SN
      out.write(record, sizeof record);
    }
  }
  testing_support::ScratchFolder folder;
};

TEST_F(StartupTest, EmptyFolderRegistersWarnsAndLeavesAnEmptyDataFile) {
  Keys("Enter");  // the missing-file message
  host.TypeAhead("");
  Keys("Esc\nJ");
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 0u);
  ExpectRowStarts(1, "Bye bye!");
  EXPECT_EQ(Attr(1, 1), 10 + 16 * 4);
  EXPECT_EQ(platform::TextAttr, 15);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(StartupTest, RegistrationLinesThenTheMessageBar) {
  // Stop at the message: the script ends there.
  EXPECT_THROW(Run({}), hosts::ScriptExhausted);
  ExpectRowStarts(1, "Registriere den EGAVGAdriver : OK");
  ExpectRowStarts(2, "Registriere den SmallFont : OK");
  ExpectRowStarts(4, "Programm bereit!");
  ExpectRowStarts(6, "Viel Spaß!");
  ExpectRowStarts(12, "Sternkat-Datendatei nicht gefunden!");
  EXPECT_EQ(Attr(1, 11), 0xCF);
  EXPECT_EQ(Attr(80, 13), 0xCF);
}

TEST_F(StartupTest, WipeRefusedIgnoresOtherKeysAndSavesNothing) {
  WriteRecords(2);
  Keys("x\nn");
  EXPECT_EQ(Run({"-k"}), 0);
  EXPECT_NE(Screen().find("Achtung! Alle gespeicherten Daten gehen verloren"), std::string::npos);
  EXPECT_NE(Screen().find("Wollen Sie wirklich alle Sternkat-Daten löschen (J/N)?"),
            std::string::npos);
  EXPECT_NE(Screen().find("Programm abgebrochen"), std::string::npos);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 96u);
  // The warning starts in column 5 of the line below "Viel Spaß!".
  ExpectRowStarts(7, "    Acht");
}

TEST_F(StartupTest, WipeConfirmedWithSmallJEmptiesTheDataFile) {
  WriteRecords(2);
  Keys("j\nEsc\nJ");
  EXPECT_EQ(Run({"-k"}), 0);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 0u);
}

TEST_F(StartupTest, WipeAnswerTypedAheadIsTaken) {
  WriteRecords(1);
  host.TypeAhead("J");
  Keys("Esc\nJ");
  EXPECT_EQ(Run({"-k"}), 0);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 0u);
}

TEST_F(StartupTest, OnlyTheExactArgumentAsksForTheWipe) {
  for (const char* arg : {"-K", "-kx"}) {
    WriteRecords(2);
    Keys("Esc\nJ");
    EXPECT_EQ(Run({arg}), 0) << arg;
    EXPECT_EQ(fs::file_size("Sternkat.dat"), 96u) << arg;
    EXPECT_EQ(Screen().find("Achtung!"), std::string::npos) << arg;
  }
}

TEST_F(StartupTest, BrokenDataFileEndsWith100AndStaysUnchanged) {
  std::ofstream("Sternkat.dat", std::ios::binary) << std::string(100, '\x07');
  EXPECT_EQ(Run({}), 100);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 100u);
}

// Another Sternkat, in a process of its own, holding the catalogue's lock until destroyed.
class OtherInstance {
 public:
  OtherInstance() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      store::UnlockDataFile();
      (void)!write(ready[1], store::LockDataFile() ? "y" : "n", 1);
      for (;;) pause();
    }
    char answer = 0;
    (void)!read(ready[0], &answer, 1);
    close(ready[0]);
    close(ready[1]);
    holds_ = answer == 'y';
  }
  ~OtherInstance() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Holds() const { return holds_; }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

TEST_F(StartupTest, ASecondStartOnALockedCatalogueEnds75AndTouchesNothing) {
  WriteRecords(2);
  for (const char* mode : {"", "-k", "-l"}) {
    SCOPED_TRACE(mode);
    OtherInstance other;
    ASSERT_TRUE(other.Holds());
    platform::SetCommandLine({"sternkat", mode});
    std::string report;
    int code = -1;
    try {
      console::RunSternkat();
    } catch (const platform::ProgramExit& exit) {
      code = exit.Code;
      report = exit.Report;
    }
    EXPECT_EQ(code, platform::exitcode::CatalogueLocked);
    EXPECT_NE(report.find("Sternkat.dat"), std::string::npos) << report;
    EXPECT_NE(report.find("anderen Sternkat"), std::string::npos) << report;
    EXPECT_EQ(fs::file_size("Sternkat.dat"), 96u);
    EXPECT_FALSE(fs::exists("Sternkat.bak"));
    EXPECT_EQ(Screen().find("Registriere"), std::string::npos);  // nothing started
  }
  // Once the other one has ended, however it ended, the catalogue opens and saves.
  Keys("Down\nDel\nJ\nEsc\nJ");
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(fs::file_size("Sternkat.dat"), 48u);
  EXPECT_EQ(fs::file_size("Sternkat.bak"), 96u);
}

// A headless host that runs Fix once, before the script's last key is delivered: what the
// user does in another window while the question waits.
class FixingHost : public hosts::HeadlessHost {
 public:
  std::function<void()> Fix;
  void WaitForInput(int timeoutMs) override {
    if (Fix && StepsLeft() == 1) {
      Fix();
      Fix = nullptr;
    }
    HeadlessHost::WaitForInput(timeoutMs);
  }
};

TEST_F(StartupTest, AFailedFinalSaveIsOfferedAgainUntilItWorksOrIsDeclined) {
  // The catalogue lives behind a link in a folder that is not there (a medium taken out).
  fs::create_symlink("stick/Sternkat.dat", "Sternkat.dat");
  struct Case {
    const char* Answer;
    bool FolderComesBack;
    int ExpectedCode;
  };
  for (Case c : {Case{"N", false, 3}, Case{"", false, 3}, Case{"x\nJ", true, 0}}) {
    SCOPED_TRACE(c.Answer);
    FixingHost fixing;
    platform::InstallHost(&fixing);
    fixing.AddKeys("Enter\nEsc\nJ");  // the missing-file message, then quit
    if (*c.Answer) fixing.AddKeys(c.Answer);
    if (c.FolderComesBack) fixing.Fix = [] { fs::create_directory("stick"); };
    store::FreeList();  // the list of the run before, which ended on its error
    EXPECT_EQ(Run({}), c.ExpectedCode);
    if (c.ExpectedCode != 0) {
      ExpectRowStarts(11, "Der Katalog wurde nicht gespeichert (Fehler 3 bei Sternkat.dat):");
      ExpectRowStarts(12, "Den Ordner gibt es nicht.");
      ExpectRowStarts(13, "Nochmal versuchen (J/N)?");
      EXPECT_EQ(Attr(1, 12), 0xCF);
      EXPECT_FALSE(fs::exists("stick"));
    } else {
      ExpectRowStarts(1, "Bye bye!");
      EXPECT_TRUE(fs::is_regular_file("stick/Sternkat.dat"));
    }
    EXPECT_TRUE(fs::is_symlink("Sternkat.dat"));
    EXPECT_TRUE(fixing.ScriptDone());
    platform::InstallHost(&host);
    store::FreeList();  // a run that ends on the error leaves its list, as the process would
  }
}

}  // namespace
