// The listener of the imports: every object a file names with the merge's outcome, the
// ship's positions and the file's own bytes, for reports and exchange files alike.
#include "exchange/import_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange/scan_report.h"
#include "exchange_fixture.h"

namespace {

using exchange::MergeOutcome;

// Records what an import reports while it runs, so that the tests can compare it with the file
// that was read. An ObservedImport connects a Listener to the imports for as long as it lives, and
// the import functions themselves take no listener argument. The listener turns each call into
// text and appends it here, so the order of the calls is checked too.
struct Heard {
  std::string Bytes;
  std::vector<std::string> Objects;  // "X/Y/Z kind outcome"
  std::vector<std::string> Positions;
};

struct Listener : exchange::ImportObserver {
  Heard heard;
  // Appends, so the result is the same whether the bytes arrive in one piece or several.
  void FileBytes(std::string_view bytes) override { heard.Bytes += bytes; }
  void ObjectMerged(const store::SpaceObject& stored, MergeOutcome outcome) override {
    // Indexed by the numeric value of the outcome, so the order must follow MergeOutcome, and a
    // further outcome needs an entry here or the lookup reads past the end.
    const char* names[] = {"neu", "verfeinert", "unverändert"};
    heard.Objects.push_back(
        std::to_string(stored.X) + "/" + std::to_string(stored.Y) + "/" + std::to_string(stored.Z) +
        " " + std::string(store::KindCode(stored.Kind)) + " " + names[static_cast<int>(outcome)]);
  }
  void ShipPosition(int32_t x, int32_t y, int32_t z) override {
    heard.Positions.push_back(std::to_string(x) + "/" + std::to_string(y) + "/" +
                              std::to_string(z));
  }
};

class ImportObserverTest : public exchange_testing::ExchangeTest {};

// Sightings are relative to the ship at 10/20/30: 1/0/0 gives a new US at 11/20/30, and 0/0/-5
// gives 10/20/25, where the PS already stands. The ship then reaches 11/20/30, and the single star
// there refines that US to OP.
TEST_F(ImportObserverTest, ReportTellsEachObjectWithItsOutcomeAndTheTrack) {
  const std::string report = DosLines({
      "Zugbericht",
      "      Position : 10/20/30",
      "      Ergebnisse der Raumabtastung relativ zur Schiffsposition:",
      "      Position : 10/20/30",
      "      Sternortung 1/0/0",
      "      Massenortung 0/0/-5",
      "",
      "      Position : 11/20/30",
      "      Das Schiff befindet sich in der N\x84he eines einzelnen Sternes.",
      "      Position : 11/20/30",
      "Ende",
  });
  WriteFile("bericht.txt", report);
  AppendPS(10, 20, 25, 0, 0, "Alt");  // the mass sighting lands on it and changes nothing
  Listener listener;
  {
    // The block ends the watch before the second import, while the listener outlives it and can
    // still be read.
    exchange::ObservedImport watch(listener);
    exchange::ImportScanReport("bericht.txt");
  }
  EXPECT_EQ(listener.heard.Bytes, report);
  EXPECT_EQ(listener.heard.Objects,
            (std::vector<std::string>{"11/20/30 US neu", "10/20/25 PS unverändert",
                                      "11/20/30 OP verfeinert"}));
  // The two lines with 10/20/30 give one position because the one under the scan heading only
  // names the scan's origin; 11/20/30 is told twice, so repeats are not filtered out.
  EXPECT_EQ(listener.heard.Positions,
            (std::vector<std::string>{"10/20/30", "11/20/30", "11/20/30"}));

  // After the listener's end the imports tell no one.
  exchange::ImportScanReport("bericht.txt");
  EXPECT_EQ(listener.heard.Objects.size(), 3u);
}

TEST_F(ImportObserverTest, ExchangeFileTellsItsObjectsAndNoTrack) {
  WriteFile("sternkat.exp", DosLines({"MH;0;0;0", "US;1;2;3", "PS;1;2;3;4;5;Sol", "XX;9;9;9"}));
  Listener listener;
  exchange::ObservedImport watch(listener);
  exchange::MergeExchangeFile("sternkat.exp");
  // The head counts as an object and is reported unchanged, the unknown code XX is not reported,
  // and the last entry shows the kind after the merge, PS instead of US.
  EXPECT_EQ(
      listener.heard.Objects,
      (std::vector<std::string>{"0/0/0 MH unverändert", "1/2/3 US neu", "1/2/3 PS verfeinert"}));
  EXPECT_TRUE(listener.heard.Positions.empty());
}

}  // namespace
