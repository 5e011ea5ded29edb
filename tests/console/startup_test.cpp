// The program's start, its modes by the first argument, and its end.
#include "console/startup.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
