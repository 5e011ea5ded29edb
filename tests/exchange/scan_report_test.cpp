// Turn-report import: key recognition, the sections, the echo lines and the merge rule.
#include "exchange/scan_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange_fixture.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "toolkit/toolkit.h"

namespace {

using exchange::AddObject;
using exchange::ImportScanReport;
using Strings = std::vector<std::string>;

// The key lines as a report prints them, in code page 437 (ä is \x84).
const std::string Position = "      Position : ";
// The six leading blanks are part of each key and count in its length: Position has 6 + 11 = 17
// characters. The tests build their lines from these constants, so a changed blank here alters
// what all of them feed to the import.
const std::string Interstellar = "      Das Schiff befindet sich im interstellaren Raum.";
const std::string Interplanetary = "      Das Schiff befindet sich im interplanetaren Raum.";
const std::string PlanetaryScan = "      Planetensystemabtastung:";
// The value starts right behind the key, so the blank at the key's end matters: StarName + "Sol"
// gives the name "Sol", and additional blanks would become part of the name.
const std::string StarName = "      Name des Zentralgestirnes : ";
const std::string NoStarName = "      Das Zentralgestirn tr\x84gt noch keinen Namen";
const std::string Naming = "      Planetensystem benennen:";
const std::string GivenName = "      Name: ";
const std::string Counts = "      Das System besitzt ";
const std::string ScanResults = "      Ergebnisse der Raumabtastung relativ zur Schiffsposition:";
const std::string StarSighting = "      Sternortung ";
const std::string MassSighting = "      Massenortung ";
const std::string GasCloud =
    "      Das Schiff befindet sich in einer interstellaren Gas- und Staubwolke.";
const std::string BlackHole = "      Das Schiff befindet sich in der N\x84he eines Black Holes.";
const std::string Supernova = "      Das Schiff befindet sich in der N\x84he einer Supernova.";
// The word "gewaltigen" stands inside the phrase, so this line does not contain the BlackHole key
// and the two cannot be confused by a substring search.
const std::string MegaBlackHole =
    "      Das Schiff befindet sich in der N\x84he eines gewaltigen Black Holes.";
const std::string NeutronStar =
    "      Das Schiff befindet sich in der N\x84he eines Neutronensternes.";
const std::string StarSystem = "      Das Schiff befindet sich in der N\x84he eines Sternensystemes.";
const std::string SingleStar =
    "      Das Schiff befindet sich in der N\x84he eines einzelnen Sternes.";

class ScanReportTest : public exchange_testing::ExchangeTest {
 protected:
  // The list is not cleared here. A second call within one test merges into what the first one
  // left, so tests that need a fresh start free the list and create the head themselves.
  void Import(const Strings& lines) {
    WriteFile("bericht.txt", DosLines(lines));
    ImportScanReport("bericht.txt");
  }
};

TEST_F(ScanReportTest, KeyTableHoldsEveryKeyWithItsLengthAndCode) {
  struct KeyCase {
    uint8_t Code;
    std::string Text;
    size_t Length;
  };
  // The codes are indexes into ReportKeys and what FindReportKey returns. For the star counts they
  // run against the number: 21 is 4 stars, 22 is 3, 23 is 2, and 24 is the single star.
  const KeyCase cases[] = {
      {1, Position, 17},       {2, Interstellar, 54},   {3, Interplanetary, 55},
      {4, PlanetaryScan, 30},  {5, StarName, 34},       {6, NoStarName, 48},
      {7, Naming, 30},         {8, GivenName, 12},      {9, Counts, 25},
      {10, "#Planeten und ", 14}, {11, "#Monde.", 7},  {12, ScanResults, 63},
      {13, StarSighting, 18},  {14, MassSighting, 19},  {15, GasCloud, 75},
      {16, BlackHole, 61},     {17, Supernova, 59},     {18, MegaBlackHole, 72},
      {19, NeutronStar, 66},   {20, StarSystem, 65},
      {21, "      4 Sterne umkreisen einander.", 34},
      {22, "      3 Sterne umkreisen einander.", 34},
      {23, "      2 Sterne umkreisen einander.", 34},
      {24, SingleStar, 67},
  };
  // The length check guards the constants of this test, the second check compares them with the
  // table, and the third puts other text on both sides of the key, since a key counts anywhere in
  // a line.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(c.Text.size(), c.Length);
    EXPECT_EQ(std::string(exchange::ReportKeys[c.Code]), c.Text);
    EXPECT_EQ(exchange::FindReportKey(">" + c.Text + "12/3"), c.Code);  // found anywhere
  }
  // Code 0 stands for "no key", so the keys themselves begin at 1.
  EXPECT_EQ(exchange::FindReportKey("XXX.nothing found.XXX"), 0);
  EXPECT_EQ(exchange::FindReportKey("      position : 1/2/3"), 0);  // case counts
  EXPECT_EQ(exchange::FindReportKey(""), 0);
}

TEST_F(ScanReportTest, ReportWithEverySectionEchoesAndMergesItsObjects) {
  // The text is put on row 20, below the rows the echo will fill, so that its absence afterwards
  // shows the screen was cleared and not merely overwritten.
  platform::GotoXY(1, 20);
  platform::Write("alter Bildschirm");
  // Sightings are relative to the ship at 100/-20/3. The star at 12/-5/3 becomes 112/-25/6, and
  // the mass at 1/2/12- becomes 101/-18/-9, because a minus behind the digits also negates: 3 - 12
  // = -9. The later single star and gas cloud name exactly those places and so refine the two
  // entries. The 300 planets are kept in one byte: 300 - 256 = 44.
  Import({
      "Orvanis Zugbericht Runde 17",
      Position + "100/-20/3",
      Interplanetary,
      "#Planeten und #Monde. stehen f\x81r Zahlen",
      PlanetaryScan,
      StarName + "Sol",
      Counts + "5 Planeten und 12 Monde.",
      ScanResults,
      Position + "999/999/999",  // passed over: it does not move the ship
      StarSighting + "12/-5/3",
      MassSighting + "1/2/12-",
      StarSighting + "0/0/0",  // at the known planetary system: it stays a PS
      "",
      BlackHole,
      Position + "5/6/7",
      StarSystem,
      "      3 Sterne umkreisen einander.",
      Position + "8/9/10",
      SingleStar,
      Position + "112/-25/6",  // refines the star sighting
      GasCloud,
      Position + "101/-18/-9",  // refines the mass sighting
      Supernova,
      Position + "20/20/20",
      MegaBlackHole,
      Position + "30/30/30",
      NeutronStar,
      Position + "40/40/40",
      Interstellar,
      Position + "-7/0/0",
      PlanetaryScan,
      NoStarName,
      Counts + "300 Planeten und 2 Monde.",
      Naming,
      GivenName + "Neu Terra",
      "Ende des Berichts.",
  });
  // Each find is echoed when it is reported, whether or not it changes the list. The 13 echo lines
  // therefore stand for 9 objects: three finds refine an entry, and the sighting at 0/0/0 changes
  // nothing although it is shown as an unknown star. A naming carries no counts, hence the
  // question marks, while the stored 44 and 2 remain.
  EXPECT_EQ(Rows(1, 14), (Strings{
                             "100/-20/3/Planetensystem : Sol  PL : 5  MN : 12",
                             "112/-25/6/unbekannter Stern",
                             "101/-18/-9/unbekannte Masse",
                             "100/-20/3/unbekannter Stern",
                             "5/6/7/Black Hole",
                             "8/9/10/3 Sterne",
                             "112/-25/6/1 Stern",
                             "101/-18/-9/Gas und Staubwolke",
                             "20/20/20/Supernova",
                             "30/30/30/Mega Black Hole",
                             "40/40/40/Neutronenstern",
                             "-7/0/0/Planetensystem : noch kein Name  PL : 44  MN : 2",
                             "-7/0/0/Planetensystem : Neu Terra  PL : ??  MN : ??",
                             "",
                         }));
  EXPECT_EQ(Rows(20, 20), Strings{""}) << "the screen is cleared first";
  // New objects stand behind the head, newest first; refined ones keep their place.
  EXPECT_EQ(Objects(), (Strings{
                           "PS;-7;0;0;44;2;Neu Terra",
                           "NE;40;40;40",
                           "MH;30;30;30",
                           "SN;20;20;20",
                           "OP;8;9;10;3",
                           "BH;5;6;7",
                           "GS;101;-18;-9",
                           "OP;112;-25;6;1",
                           "PS;100;-20;3;5;12;Sol",
                       }));
  // Objects() leaves the head out, so a merge that had altered it would not show in the list above
  // and is checked apart.
  EXPECT_EQ(store::ListHead->Kind, store::KindMH);
}

// This rule is why most reports in these tests close with a line such as "Ende": without it their
// last section would be dropped.
TEST_F(ScanReportTest, KeyOnTheLastLineIsNotActedOn) {
  // The position after the black hole is the last line: the hole lands at the old position.
  Import({Position + "1/1/1", BlackHole, Position + "9/9/9"});
  EXPECT_EQ(Objects(), Strings{"BH;1;1;1"});

  // Here the supernova itself is the last line, so it is not added even though the position before
  // it was read.
  store::FreeList();
  store::CreateListHead();
  WriteFile("ende.txt", Position + "1/1/1\r\n" + Supernova);  // no line end at all
  ImportScanReport("ende.txt");
  EXPECT_TRUE(Objects().empty());
}

// The third line differs from a position key only in its small p. With no key found nothing is
// echoed either, so the first row stays blank.
TEST_F(ScanReportTest, ReportWithoutKeysChangesNothing) {
  Import({"Nichts zu melden.", "", "      position : 1/2/3"});
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(Rows(1, 1), Strings{""});
}

// Until a position line is read the ship is at 0/0/0, the place of the list head. The find is
// echoed, but the merge meets the head there, an MH that a star does not change, and no object is
// added.
TEST_F(ScanReportTest, ObjectBeforeAnyPositionLandsOnTheHead) {
  Import({SingleStar, "Ende"});
  EXPECT_EQ(Rows(1, 1), Strings{"0/0/0/1 Stern"});
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(store::ListHead->Kind, store::KindMH);
}

TEST_F(ScanReportTest, PositionLinesSplitAtTheSlashes) {
  struct PositionCase {
    std::string Text;
    int32_t X, Y, Z;
  };
  // Characters other than digits and minus are skipped, so "1.234" reads as 1234, and a minus
  // anywhere in a part negates it. X and Y need the "/" behind them: "1/2" has only one, so Y
  // stays 0 and the 2 goes to Z. The wrap is visible in 4294967297, which is 2^32 + 1 and reads as
  // 1.
  const PositionCase cases[] = {
      {"100/-20/3", 100, -20, 3},
      {"-5", 0, 0, -5},  // without "/" only Z is set
      {"12-/3/4", -12, 3, 4},
      {"X: 1.234 / Y: 5 / Z: -6", 1234, 5, -6},
      {"1/2", 1, 0, 2},
      {"", 0, 0, 0},
      {"1/2/3/4", 1, 2, 34},                   // a third "/" is no digit of Z
      {"//-7", 0, 0, -7},                      // empty parts are 0
      {"4294967297/-4294967297/0", 1, -1, 0},  // modulo 2^32, as every number is read
      {"-/-/-", 0, 0, 0},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(exchange::ParsePosition(Position + c.Text), (exchange::Coordinates{c.X, c.Y, c.Z}));
  }

  // The same rule, piece by piece: each of the first two parts runs up to and including
  // its "/" and is read as a number, Z is the rest; on random texts of the characters
  // that matter.
  auto pieceByPiece = [](std::string_view rest) {
    // Takes one part off the front of the text. Without a "/" it gives 0 and leaves the text
    // alone, so for "-5" both calls give 0 and the whole text is still there for Z.
    auto take = [&rest]() -> int32_t {
      const size_t slash = rest.find('/');
      if (slash == std::string_view::npos) return 0;
      const int32_t value = console::DigitsToLong(rest.substr(0, slash + 1));
      rest.remove_prefix(slash + 1);
      return value;
    };
    exchange::Coordinates c;
    // Each call consumes its part, so X has to be taken before Y and both before the rest is read
    // as Z. Separate statements fix that order.
    c.X = take();
    c.Y = take();
    c.Z = console::DigitsToLong(rest);
    return c;
  };
  // The fixed seed produces the same texts on every run, so a failure can be repeated.
  std::mt19937 random(437);
  // The slash is listed twice and the minus three times to make them more frequent among the 17
  // characters. With up to 24 characters a text can also hold numbers beyond 32 bits, which brings
  // the wrap into the comparison.
  const std::string alphabet = "0123456789//--- x";
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1), length(0, 24);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (size_t n = length(random); n > 0; --n) text += alphabet[letter(random)];
    ASSERT_EQ(exchange::ParsePosition(Position + text), pieceByPiece(text)) << text;
  }
}

TEST_F(ScanReportTest, SightingsAreAddedToTheShipPositionAndWrap) {
  // The first key line under the heading is passed over, even a sighting, and lines
  // without a key before it with it.
  Import({Position + "2147483647/-2147483648/0", ScanResults, "  Tabelle:", StarSighting + "9/9/9",
          StarSighting + "1/-1/5", MassSighting + "-3", Position + "4/4/4",  // a key, not a sighting
          StarSighting + "0/1/0", "Ende der Abtastung", StarSighting + "7/7/7", "Ende"});
  EXPECT_EQ(Objects(),
            (Strings{"US;2147483647;-2147483647;0", "UM;2147483647;-2147483648;-3",
                     "US;-2147483648;2147483647;5"}));
}

TEST_F(ScanReportTest, StarSystemTakesItsCountFromTheNextKeyLine) {
  struct CountCase {
    std::string CountLine;
    std::string Expected;
  };
  // The line after the star system is consumed as its count line whatever key it holds. A key that
  // is no count, like the last one here, gives 0 stars, and the position is still taken from the
  // line behind it.
  const CountCase cases[] = {
      {"      4 Sterne umkreisen einander.", "OP;1;2;3;4"},
      {"      3 Sterne umkreisen einander.", "OP;1;2;3;3"},
      {"      2 Sterne umkreisen einander.", "OP;1;2;3;2"},
      {Interstellar, "OP;1;2;3;0"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.CountLine);
    store::FreeList();
    store::CreateListHead();
    Import({StarSystem, c.CountLine, Position + "1/2/3", "Ende"});
    EXPECT_EQ(Objects(), Strings{c.Expected});
  }
  // Without a count line the position line is taken for it and the next position counts.
  store::FreeList();
  store::CreateListHead();
  // The position 1/1/1 is used up as the count line, which leaves the count at 0 and 4/5/6 as the
  // place.
  Import({StarSystem, Position + "1/1/1", Position + "4/5/6", "Ende"});
  EXPECT_EQ(Objects(), Strings{"OP;4;5;6;0"});
}

TEST_F(ScanReportTest, PlanetaryScanAndNamingNeedTheirFollowUpLines) {
  // The scan gets a name but then a line that is not the counts, and the naming gets a line that
  // is not the name. Each section is given up as a whole instead of storing half of it.
  Import({Position + "1/2/3", PlanetaryScan, StarName + " Alpha Centauri ", Interstellar,
          Naming, Interstellar, "Ende"});
  EXPECT_TRUE(Objects().empty()) << "no count line, no name line: nothing added";

  Import({Position + "1/2/3", PlanetaryScan, StarName + " Alpha Centauri  ",
          Counts + "1 Planeten und 0 Monde.", "Ende"});
  EXPECT_EQ(Objects(), Strings{"PS;1;2;3;1;0; Alpha Centauri  "}) << "name taken with its blanks";
  // The blanks of the name add to those of the echo format: two stand before "Alpha", and four,
  // two from the name and two from the format, before "PL".
  EXPECT_EQ(Rows(1, 1), Strings{"1/2/3/Planetensystem :  Alpha Centauri    PL : 1  MN : 0"});

  // Counts without their words read as 0; a missing "und " removes three characters.
  store::FreeList();
  store::CreateListHead();
  Import({Position + "4/4/4", PlanetaryScan, NoStarName, Counts + "7 Welten, 9 Monde", "Ende"});
  // The 7 goes with the three removed characters, so the moons read as 9. Had it stayed, the
  // digits would have run together as 79.
  EXPECT_EQ(Objects(), Strings{"PS;4;4;4;0;9;noch kein Name"});
}

TEST_F(ScanReportTest, LongLinesCountWithTheirFirst255Characters) {
  // The black hole's key starts at character 251, so only five of its blanks lie within the limit.
  // The naming line after it is cut as well and leaves 255 - 12 = 243 letters of the name.
  Import({Position + "5/5/5", std::string(250, '.') + BlackHole, Naming,
          GivenName + std::string(300, 'N'), "Ende"});
  std::string name(255 - GivenName.size(), 'N');
  // "5/5/5/Planetensystem : " takes 23 of the 80 columns, so the first row shows 57 letters and
  // the rest runs on into the next rows. The echo has the name at 243 letters, while the stored
  // object keeps only 30.
  EXPECT_EQ(Rows(1, 4)[0], "5/5/5/Planetensystem : " + name.substr(0, 80 - 23));
  EXPECT_EQ(Objects(), Strings{"PS;5;5;5;0;0;" + std::string(30, 'N')})
      << "the black hole's key lies beyond the 255 characters";
}

TEST_F(ScanReportTest, Utf8ReportIsReadInCodePage437) {
  // The naming is reported at the place of the black hole on purpose: the stored BH stays as it
  // is, but the echo still shows the name.
  WriteFile("utf8.txt", Position + "1/2/3\r\n" +
                            "      Das Schiff befindet sich in der N\xC3\xA4he eines Black Holes.\n" +
                            Position + "1/2/3\n" + Naming + "\n" + GivenName + "W\xC3\xB6lfe\nEnde\n");
  ImportScanReport("utf8.txt");
  EXPECT_EQ(Objects(), (Strings{"BH;1;2;3"}));
  // Rows() gives the screen as UTF-8, while stored names are in code page 437. The same ö is
  // therefore C3 B6 here and 94h in the list further down.
  EXPECT_EQ(Rows(2, 2), Strings{"1/2/3/Planetensystem : W\xC3\xB6lfe  PL : ??  MN : ??"});

  // With a byte-order mark, and a PS whose name is stored in code page 437.
  store::FreeList();
  store::CreateListHead();
  WriteFile("bom.txt", "\xEF\xBB\xBF" + Position + "9/9/9\n" + Naming + "\n" + GivenName +
                           "W\xC3\xB6lfe\nEnde\n");
  ImportScanReport("bom.txt");
  EXPECT_EQ(Objects(), Strings{"PS;9;9;9;0;0;W\x94lfe"});
}

TEST_F(ScanReportTest, MissingReportEndsTheProgramWithTheIoError) {
  // The import does not return with an error here but ends the program, so the call runs inside
  // ExitCodeOf, which hands back the exit code.
  EXPECT_EQ(ExitCodeOf([] { ImportScanReport("fehlt.txt"); }), platform::ioerror::FileNotFound);
}

// The merge rule, for an object stored at 1/2/3 and one reported there.
TEST_F(ScanReportTest, AddObjectRefinesWhatIsStoredAtThePosition) {
  struct MergeCase {
    const char* What;
    store::ObjectKind StoredKind;
    int16_t StoredCount, StoredMoons;
    std::string StoredName;
    store::ObjectKind Kind;
    uint8_t Count, Moons;
    std::string Name;
    std::string Expected;
  };
  using namespace store;
  // Ten characters more than a stored name holds, so that the cut to 30 can be seen.
  const std::string longName(40, 'L');
  // An unknown star gives way to a more exact kind but not to an unknown mass. An unknown mass
  // gives way to SN and GS but not to PS, OP or US, which are stars. A PS takes a reported name
  // only while it is called "noch kein Name", even an empty one, and a named PS only has its zero
  // moons filled in: 5 and 0 meeting 7 and 3 give 5 and 3. OP, BH and NE stay as stored.
  const MergeCase cases[] = {
      {"US becomes PS", KindUS, 0, 0, "", KindPS, 4, 5, "Alpha", "PS;1;2;3;4;5;Alpha"},
      {"US becomes PS, name cut", KindUS, 0, 0, "", KindPS, 1, 1, longName,
       "PS;1;2;3;1;1;" + longName.substr(0, 30)},
      {"US becomes OP", KindUS, 0, 0, "", KindOP, 2, 0, "", "OP;1;2;3;2"},
      {"US becomes BH", KindUS, 0, 0, "", KindBH, 0, 0, "", "BH;1;2;3"},
      {"US becomes MH", KindUS, 0, 0, "", KindMH, 0, 0, "", "MH;1;2;3"},
      {"US stays for UM", KindUS, 0, 0, "", KindUM, 0, 0, "", "US;1;2;3"},
      {"UM stays for PS", KindUM, 0, 0, "", KindPS, 4, 5, "Alpha", "UM;1;2;3"},
      {"UM stays for OP", KindUM, 0, 0, "", KindOP, 3, 0, "", "UM;1;2;3"},
      {"UM stays for US", KindUM, 0, 0, "", KindUS, 0, 0, "", "UM;1;2;3"},
      {"UM becomes SN", KindUM, 0, 0, "", KindSN, 0, 0, "", "SN;1;2;3"},
      {"UM becomes GS", KindUM, 0, 0, "", KindGS, 0, 0, "", "GS;1;2;3"},
      {"unnamed PS takes the empty name", KindPS, 0, 0, "noch kein Name", KindBH, 0, 0, "",
       "PS;1;2;3;0;0;"},
      {"unnamed PS takes name and counts", KindPS, 0, 0, "noch kein Name", KindPS, 6, 7, "Vega",
       "PS;1;2;3;6;7;Vega"},
      {"named PS keeps name and counts, fills zero moons", KindPS, 5, 0, "Sol", KindPS, 7, 3,
       "Andere", "PS;1;2;3;5;3;Sol"},
      {"OP unchanged", KindOP, 2, 0, "", KindPS, 4, 5, "Alpha", "OP;1;2;3;2"},
      {"BH unchanged", KindBH, 0, 0, "", KindMH, 0, 0, "", "BH;1;2;3"},
      {"NE unchanged", KindNE, 0, 0, "", KindOP, 1, 0, "", "NE;1;2;3"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.What);
    FreeList();
    CreateListHead();
    // The object is appended directly and its kind set afterwards, so the starting state does not
    // itself depend on the merge rule under test. Kinds without a name or counts are simply given
    // empty fields by the table.
    SpaceObject* stored = AppendPS(1, 2, 3, c.StoredCount, c.StoredMoons, c.StoredName);
    stored->Kind = c.StoredKind;
    // The line has to be taken before the merge, because AddObject changes the stored object in
    // place. Comparing it with the expected line then tells which outcome to demand.
    const std::string before = exchange::ExchangeLine(*stored);
    const exchange::MergeOutcome result = AddObject(c.Kind, 1, 2, 3, c.Count, c.Moons, c.Name);
    EXPECT_EQ(Objects(), Strings{c.Expected});
    // A merge is a refinement exactly when the stored object changed.
    EXPECT_EQ(result, c.Expected != before ? exchange::MergeOutcome::Refined
                                           : exchange::MergeOutcome::Unchanged);
  }
}

TEST_F(ScanReportTest, AddObjectInsertsNewObjectsBehindTheHead) {
  exchange::MergeSession session;
  // The largest count a byte holds, and a name one character longer than the 30 that are stored.
  exchange::MergeObject(session, store::KindPS, 1, 1, 1, 255, 9, std::string(31, 'a'));
  // Counts and a name are passed for a kind that has neither. The checks on the stored hole below
  // make sure they were dropped and do not lie hidden in its fields.
  exchange::MergeObject(session, store::KindBH, 2, 2, 2, 7, 7, "Name");
  exchange::MergeObject(session, store::KindOP, -3, 3, 3, 2, 7, "Name");
  exchange::MergeObject(session, store::KindBH, 2, 2, 2, 0, 0, "");  // the same black hole again
  exchange::MergeObject(session, store::KindPS, 0, 0, 0, 1, 1,
                        "Kopf");  // the head answers at 0/0/0
  EXPECT_EQ(Objects(), (Strings{"OP;-3;3;3;2", "BH;2;2;2", "PS;1;1;1;255;9;" + std::string(30, 'a')}));
  // New objects go in right behind the head, so the order is OP, BH, PS and the hole is the second
  // one after the head.
  const store::SpaceObject* hole = store::ListHead->Next->Next;
  EXPECT_EQ(hole->PlanetsOrStars, 0);
  EXPECT_EQ(hole->Moons, 0);
  EXPECT_EQ(hole->Name, "");
  EXPECT_EQ(hole->Number, 2);
  EXPECT_EQ(store::ListHead->Kind, store::KindMH);
  EXPECT_EQ(store::ListHead->Name, "");
  // Three new objects, none refined, and two merges without effect: the repeated black hole and
  // the system reported at the head.
  EXPECT_EQ(session.Tally, (exchange::MergeTally{3, 0, 2}));
}

}  // namespace

namespace {

// Each report is read on its own: the ship of one report never carries into the next.
TEST_F(ScanReportTest, EachReportStartsWithTheShipAtTheOrigin) {
  WriteFile("r1.txt", DosLines({Position + "5/5/5", "Ende"}));
  WriteFile("r2.txt", DosLines({BlackHole, "Ende"}));
  EXPECT_EQ(ImportScanReport("r1.txt"), (exchange::MergeTally{}));
  // Had the ship stayed at 5/5/5 from the first report, the hole would have been a new object
  // there and the tally 1, 0, 0.
  EXPECT_EQ(ImportScanReport("r2.txt"), (exchange::MergeTally{0, 0, 1}));
  EXPECT_TRUE(Objects().empty()) << "the black hole lands on the head at 0/0/0";

  // The same file twice: its naming before the position line lands on the head both times.
  WriteFile("n.txt", DosLines({Naming, GivenName + "Vega", Position + "7/7/7", "Ende"}));
  exchange::CoordinateIndex index = exchange::BuildCoordinateIndex();
  exchange::ImportOptions shared;
  // The options hold only the address of the index, so it must outlive both imports. Sharing it
  // lets the second pass run on the index the first one used.
  shared.Index = &index;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The position 7/7/7 comes after the naming. A ship position left over from the first pass
    // would make the second one add Vega there as a new object.
    EXPECT_EQ(ImportScanReport("n.txt", shared), (exchange::MergeTally{0, 0, 1}));
  }
  EXPECT_TRUE(Objects().empty());
}

}  // namespace

namespace {

// The key search answers as trying every key from 24 down to 1 anywhere in the line does,
// on lines pieced together from keys, their parts, blanks and other text.
TEST(FindReportKey, AnswersAsTryingEveryKeyFromTheTopDoes) {
  // The slow but obvious search that FindReportKey is measured against. Counting down means that
  // of several keys in one line the one with the highest code wins.
  auto tryEveryKey = [](std::string_view line) -> uint8_t {
    // The count includes entry 0, which is no key, so the loop runs from 24 to 1. Stopping at 1
    // also keeps the unsigned counter from wrapping round.
    for (uint8_t code = exchange::ReportKeyCount - 1; code >= 1; --code)
      if (line.find(exchange::ReportKeys[code]) != std::string_view::npos) return code;
    return 0;
  };
  std::vector<std::string> pieces = {" ", "   ", "      ", "#", "x", "1/2/3", "\x84"};
  // Besides the whole key, both halves are added. A half by itself must not be taken for its key,
  // but the two can meet in a line and form the key again, across the seam between pieces.
  for (int code = 1; code < exchange::ReportKeyCount; ++code) {
    const std::string key = exchange::ReportKeys[code];
    pieces.push_back(key);
    pieces.push_back(key.substr(0, key.size() / 2));
    pieces.push_back(key.substr(key.size() / 2));
  }
  std::mt19937 random(1997);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1), count(1, 6);
  // Lines of one to six pieces often hold several keys at once, which is where the order of the
  // search shows. The seed is fixed, so a failing line comes up again on the next run.
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (size_t n = count(random); n > 0; --n) line += pieces[piece(random)];
    ASSERT_EQ(exchange::FindReportKey(line), tryEveryKey(line)) << "\"" << line << "\"";
  }
}

}  // namespace

namespace {

// Standard input that gives a text in one block and then fails to read.
class FailingInputHost : public platform::Host {
 public:
  // The host active before is remembered first and then replaced, since asking after the
  // installation would yield this object itself. The destructor puts it back, so standard input is
  // replaced exactly for the lifetime of the object.
  explicit FailingInputHost(std::string input)
      : input_(std::move(input)), previous_(&platform::ActiveHost()) {
    platform::InstallHost(this);
  }
  ~FailingInputHost() override { platform::InstallHost(previous_); }
  // A copy would restore the previous host a second time when it is destroyed, while the original
  // may still be in use.
  FailingInputHost(const FailingInputHost&) = delete;
  FailingInputHost& operator=(const FailingInputHost&) = delete;
  void Present() override {}
  void PollInput() override {}
  void WaitForInput(int) override {}
  void Sleep(unsigned) override {}
  bool HasMouse() const override { return false; }
  void GraphicsModeChanged(bool) override {}
  void Finish() override {}
  long ReadStandardInput(char* buffer, size_t size) override {
    // The second read reports a failure with -1, not an end of input with 0, so the reader cannot
    // take it for a report that simply stopped.
    if (given_) return -1;
    given_ = true;
    // Whatever exceeds the buffer of the first read is lost, because no second block follows. The
    // text given must fit into one read.
    const size_t n = std::min(size, input_.size());
    input_.copy(buffer, n);
    return static_cast<long>(n);
  }

 private:
  std::string input_;
  platform::Host* previous_;
  bool given_ = false;
};

// A report that fails to read partway keeps the sightings read before the failure, as
// when each one was merged the moment it was read, though they are merged a few at a time.
TEST_F(ScanReportTest, AReportThatFailsToReadKeepsTheSightingsReadBefore) {
  // The second position line is the key line passed over under the heading. The ship thus stays at
  // 10/0/0, and the three sightings fall on 11, 12 and 13. The host has to be in place before the
  // file is opened and read.
  FailingInputHost input(
      DosLines({Position + "10/0/0", ScanResults, Position + "10/0/0", StarSighting + "1/0/0",
                MassSighting + "2/0/0", StarSighting + "3/0/0"}));
  exchange::ImportFile file;
  exchange::OpenImportFile(file, "");
  exchange::ImportOptions options;
  options.Echo = false;
  int code = 0;
  // A failed read ends the program by throwing ProgramExit. Catching it here lets the test look at
  // the list as it stood at that moment.
  try {
    exchange::ImportScanReport(file, options);
  } catch (const platform::ProgramExit& exit) {
    code = exit.Code;
  }
  EXPECT_EQ(code, 100);
  // All three sightings are there, newest first, including the one on the last line before the
  // failure. Sightings still waiting to be merged when the read fails must be merged before the
  // exception leaves the import.
  EXPECT_EQ(Objects(), (Strings{"US;13;0;0", "UM;12;0;0", "US;11;0;0"}));
}

}  // namespace
