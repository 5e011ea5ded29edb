// Reports and exchange files in the encodings players save them in: code page 437 as the
// game writes it, UTF-8 and Windows-1252 / ISO 8859-1 from editors and mail programs.
#include "exchange/import_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange/scan_report.h"
#include "exchange_fixture.h"
#include "platform/cp437.h"

namespace {

using exchange::TextEncoding;
using Strings = std::vector<std::string>;

// German letters share byte values with frame characters, so the samples differ in what stands
// beside the high byte: C4h between letters speaks for Windows-1252, in a run of frame bytes for
// code page 437. A UTF-8 sample may end inside a character and still count as UTF-8. Some literals
// are split because a hex escape takes in every hex digit after it: "\xDCber" in one piece would
// swallow the "be".
TEST(GuessEncoding, TellsTheEncodingsApartByTheirUmlautsInWords) {
  const struct {
    const char* What;
    std::string Sample;
    TextEncoding Expected;
  } cases[] = {
      {"UTF-8", "in der N\xC3\xA4he", TextEncoding::Utf8},
      {"UTF-8 cut off inside a character", "N\xC3", TextEncoding::Utf8},
      {"code page 437", "in der N\x84he", TextEncoding::Cp437},
      {"Windows-1252", "in der N\xE4he", TextEncoding::Windows1252},
      {"Windows-1252 sharp s at a word's end", "da\xDF es", TextEncoding::Windows1252},
      {"Windows-1252 capital umlaut at a word's start",
       "\xDC"
       "ber",
       TextEncoding::Windows1252},
      {"code page 437 frame lines hold C4h, but not in words", "\xDA\xC4\xC4\xC4\xBF",
       TextEncoding::Cp437},
      {"code page 437 umlauts outnumber a frame next to a letter",
       "Gr\x94\xE1"
       "e \xC4x N\x84he",
       TextEncoding::Cp437},
      {"no umlaut at all stays byte for byte", "\xB0\xB1\xB2", TextEncoding::Cp437},
  };
  for (const auto& c : cases) EXPECT_EQ(exchange::GuessEncoding(c.Sample), c.Expected) << c.What;
}

// The lookup is exact: "utf8" is known, while "UTF-8" with its capitals and hyphen gives nullopt
// instead of a fallback encoding.
TEST(EncodingNamed, KnowsTheNamesOfTheCommandLine) {
  EXPECT_EQ(exchange::EncodingNamed("cp437"), TextEncoding::Cp437);
  EXPECT_EQ(exchange::EncodingNamed("utf8"), TextEncoding::Utf8);
  EXPECT_EQ(exchange::EncodingNamed("latin1"), TextEncoding::Windows1252);
  EXPECT_EQ(exchange::EncodingNamed("UTF-8"), std::nullopt);
}

// Code page 437 text as Windows-1252 saves it: the German letters are what matter.
std::string AsWindows1252(const std::string& cp437) {
  // Only these seven letters are translated, and any other byte beyond ASCII passes unchanged. A
  // text with another such character would therefore come out as something no Windows-1252 editor
  // writes, so extend the map before using one in the report.
  const std::map<char, char> letters = {{'\x84', '\xE4'}, {'\x94', '\xF6'}, {'\x81', '\xFC'},
                                        {'\x8E', '\xC4'}, {'\x99', '\xD6'}, {'\x9A', '\xDC'},
                                        {'\xE1', '\xDF'}};
  std::string text = cp437;
  for (char& c : text)
    if (auto found = letters.find(c); found != letters.end()) c = found->second;
  return text;
}

// The same text as UTF-8 (line ends and other ASCII stay as they are).
std::string AsUtf8(const std::string& cp437) {
  std::string text;
  // The cast matters where plain char is signed: 84h would be negative there, count as below 80h
  // and be copied as a bare byte. With it, 84h goes through the glyph table and becomes the two
  // bytes C3 A4.
  for (char c : cp437)
    text += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c)
                                                 : platform::Cp437Glyph(static_cast<uint8_t>(c));
  return text;
}

class ImportTextTest : public exchange_testing::ExchangeTest {
 protected:
  // Imports the report in a fresh list and gives its objects.
  Strings ImportFresh(const std::string& bytes, TextEncoding encoding = TextEncoding::Detect) {
    // Objects left from an earlier import would take part in the merge and show up in the result,
    // so each call starts from a list that holds the head alone. One test can thus import several
    // times and compare the answers directly.
    store::FreeList();
    store::CreateListHead();
    WriteFile("bericht.txt", bytes);
    exchange::ImportFile file;
    exchange::OpenImportFile(file, "bericht.txt", encoding);
    exchange::ImportScanReport(file);
    // The names come back in code page 437 whatever the file was saved in, which is why results of
    // different encodings can be compared as plain strings.
    return Objects();
  }
};

// Every key with an ä, names with umlauts, in code page 437.
const std::string Report = [] {
  // The prefix ends in the word with the ä, so each line built from it is recognised as a key only
  // if that byte was decoded correctly.
  const std::string near = "      Das Schiff befindet sich in der N\x84he ";
  std::string text;
  // A sighting such as the Black Hole takes its place from the position line that follows it: the
  // hole lands at 1/1/1, the supernova at 2/2/2. A planetary scan belongs to the position before
  // it, so 6/6/6 and 5/5/5 stand ahead of theirs. The closing "Ende" is needed because a key on
  // the last line is not acted on.
  for (const std::string& line : {
           std::string("Zugbericht f\x81r Kapit\x84n M\x81ller"),
           std::string("      Position : 1/1/1"),
           near + "eines Black Holes.",
           std::string("      Position : 1/1/1"),
           near + "einer Supernova.",
           std::string("      Position : 2/2/2"),
           near + "eines Neutronensternes.",
           std::string("      Position : 3/3/3"),
           near + "eines Sternensystemes.",
           std::string("      2 Sterne umkreisen einander."),
           std::string("      Position : 4/4/4"),
           std::string("      Position : 6/6/6"),
           std::string("      Planetensystemabtastung:"),
           std::string("      Name des Zentralgestirnes : Gr\x94\xE1"
                       "e"),
           std::string("      Das System besitzt 3 Planeten und 1 Monde."),
           std::string("      Position : 5/5/5"),
           std::string("      Planetensystemabtastung:"),
           std::string("      Das Zentralgestirn tr\x84gt noch keinen Namen"),
           std::string("      Das System besitzt 2 Planeten und 0 Monde."),
           std::string("      Planetensystem benennen:"),
           std::string("      Name: W\x94lfe \x9A"
                       "berall"),
           std::string("Ende"),
       })
    text += line + "\r\n";
  return text;
}();

TEST_F(ImportTextTest, TheSameReportInEveryEncodingGivesTheSameObjects) {
  const Strings expected = ImportFresh(Report);
  const std::string wolves = std::string("W\x94lfe \x9A") + "berall";
  // This name belongs to the system at 6/6/6, whose key lines contain no ä. It is therefore the
  // one object that survives the forced wrong encoding below, with its name bytes left as
  // Windows-1252 wrote them.
  const std::string size = std::string("Gr\x94\xE1") + "e";
  // The newest object comes first, so the list reads backwards through the report. The system at
  // 5/5/5 is scanned without a name and gets the one from the naming section, while keeping its 2
  // planets and 0 moons.
  EXPECT_EQ(expected, (Strings{"PS;5;5;5;2;0;" + wolves, "PS;6;6;6;3;1;" + size, "OP;4;4;4;2",
                               "NE;3;3;3", "SN;2;2;2", "BH;1;1;1"}))
      << "code page 437 reads byte for byte";
  EXPECT_EQ(ImportFresh(AsUtf8(Report)), expected) << "UTF-8";
  EXPECT_EQ(ImportFresh("\xEF\xBB\xBF" + AsUtf8(Report)), expected)
      << "UTF-8 with a byte-order mark";
  EXPECT_EQ(ImportFresh(AsWindows1252(Report)), expected) << "Windows-1252";

  // Forced, an encoding is taken as given: Windows-1252 read as code page 437 loses every
  // object behind a key with an ä, as it did before files were recognised.
  EXPECT_EQ(ImportFresh(AsWindows1252(Report), TextEncoding::Cp437),
            (Strings{"PS;6;6;6;3;1;" + AsWindows1252(size)}));
  EXPECT_EQ(ImportFresh(AsWindows1252(Report), TextEncoding::Windows1252), expected);
}

TEST_F(ImportTextTest, TheFirstByteBeyondAsciiDecidesHoweverLateItComes) {
  std::string ascii;
  while (ascii.size() < 300000) ascii += "Nichts Besonderes in dieser Zeile.\r\n";
  // The filler line has 34 characters and a line end, so 8334 of them give 300024 bytes of pure
  // ASCII before the report. They contain no key and add no object, which leaves the plain report
  // as the expected result.
  EXPECT_EQ(ImportFresh(ascii + AsUtf8(Report)), ImportFresh(Report));
  EXPECT_EQ(ImportFresh(ascii + AsWindows1252(Report)), ImportFresh(Report));
}

// The line with the first byte beyond ASCII decides wherever in the line that byte stands.
TEST_F(ImportTextTest, TheFirstByteBeyondAsciiCountsAtEveryPlaceOfItsLine) {
  // With 0 the umlaut opens the line, with 19 it follows nineteen letters. The trace names the
  // offset that failed.
  for (size_t before = 0; before < 20; ++before) {
    SCOPED_TRACE(before);
    WriteFile("w.txt", std::string(before, 'x') + "\xE4rger\r\n");
    exchange::ImportFile file;
    exchange::OpenImportFile(file, "w.txt");
    // The line is returned without its CR LF and already converted, E4h having become 84h.
    EXPECT_EQ(exchange::ReadImportLine(file), std::string(before, 'x') + "\x84rger")
        << "Windows-1252 read as such";
    // The file was read directly and not through an import, and the next pass writes w.txt anew,
    // so the handle is closed here.
    platform::Close(file.File);
  }
}

TEST_F(ImportTextTest, CharactersNotBytesCountInALongUtf8Line) {
  // 120 characters of two bytes each and a key: within 255 characters, beyond 255 bytes.
  std::string ohs;
  // The 120 characters take 240 bytes. With the key of 61 characters the line has 181 characters
  // but 302 bytes, so a limit of 255 counted in bytes would cut the key off. The name line, 12 +
  // 360 characters, exceeds the limit either way. Its naming falls on 7/7/7 too, where the stored
  // BH stays as it is, so one object is expected.
  for (int i = 0; i < 120; ++i) ohs += "\xC3\xB6";
  const std::string text = "      Position : 7/7/7\n" + ohs +
                           "      Das Schiff befindet sich in der N\xC3\xA4he eines Black Holes.\n"
                           "      Planetensystem benennen:\n      Name: " +
                           ohs + ohs + ohs + "\nEnde\n";
  EXPECT_EQ(ImportFresh(text), (Strings{"BH;7;7;7"}));
}

// The three files differ in the byte or bytes of the ö alone: F6h, C3 B6 and 94h. Each must end as
// 94h in the stored name. The import call takes no file name, so the text has to be written as
// sternkat.exp.
TEST_F(ImportTextTest, ExchangeFilesAreRecognisedTheSameWay) {
  for (const std::string& bytes : {std::string("MH;0;0;0\r\nPS;1;2;3;4;5;W\xF6lfe\r\n"),
                                   std::string("MH;0;0;0\r\nPS;1;2;3;4;5;W\xC3\xB6lfe\r\n"),
                                   std::string("MH;0;0;0\r\nPS;1;2;3;4;5;W\x94lfe\r\n")}) {
    store::FreeList();
    store::CreateListHead();
    WriteFile("sternkat.exp", bytes);
    exchange::ImportExchangeFile();
    EXPECT_EQ(Objects(), Strings{"PS;1;2;3;4;5;W\x94lfe"}) << bytes;
  }
}

}  // namespace
