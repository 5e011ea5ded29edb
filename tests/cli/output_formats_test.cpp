// The commands' output: the buffered stream, the quoting of CSV and JSON texts, and the
// list's columns, aligned by the widest value of the rows shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/export_formats.h"
#include "cli/list_table.h"
#include "cli/output.h"
#include "store/object_list.h"

namespace {

TEST(OutputStreamTest, EverythingArrivesInOrderAcrossTheBlocks) {
  std::string written, expected;
  cli::OutputStream out(&written);
  // Numbers and short texts that end across a block's edge, and texts longer than a block.
  for (int64_t i = -70000; i < 70000; i += 7) {
    out.Number(i) << ',';
    expected += std::to_string(i) + ",";
  }
  const std::string longText(200000, 'x');
  out << longText;
  expected += longText;
  out.Pad(70001);
  expected += std::string(70001, ' ');
  out << 'e' << std::string_view("nd");
  expected += "end";
  out.Number(INT64_MIN);
  expected += std::to_string(INT64_MIN);
  EXPECT_LT(written.size(), expected.size());  // a block is still waiting
  out.Finish();
  EXPECT_EQ(written, expected);
}

TEST(ExportFormatsTest, CsvFieldsAreQuotedOnlyWhereTheyMustBe) {
  const struct {
    const char* Text;
    const char* Field;
  } cases[] = {
      {"Sol", "Sol"},
      {"", ""},
      {"semi;colon 'single'", "semi;colon 'single'"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\n", "\"lf\n\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::CsvField(c.Text), c.Field) << c.Text;
}

TEST(ExportFormatsTest, JsonStringsEscapeQuotesBackslashesAndControlCharacters) {
  const struct {
    std::string Text;
    const char* Json;
  } cases[] = {
      {"Sol", R"("Sol")"},
      {"", R"("")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {std::string("\x01\x1f\t\n", 4), R"("\u0001\u001f\u0009\u000a")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x7f/", "\"\x7f/\""},            // DEL and the slash need no escape
      {"\xc3\x9crk", "\"\xc3\x9crk\""},  // UTF-8 stays as it is
  };
  for (const auto& c : cases) EXPECT_EQ(cli::JsonString(c.Text), c.Json) << c.Text;
}

// A list of four objects linked by hand: the head, two planetary systems (one with a name
// of one byte a character that is longer in UTF-8) and a star system far out.
class ListTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Add(store::KindMH, 0, 0, 0, 0, 0, "");
    Add(store::KindPS, 1200, -340, 880, 7, 12, "Aldebrin");
    Add(store::KindOP, -5, 10, -100000, 3, 0, "");
    Add(store::KindPS, 3, 4, 0, 2, 0, "\x9Ark");  // "Ürk" in code page 437
  }
  void Add(store::ObjectKind kind, int32_t x, int32_t y, int32_t z, int16_t planetsOrStars,
           int16_t moons, const char* name) {
    store::SpaceObject& p = nodes[count];
    p.Number = count;
    p.Kind = kind;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.PlanetsOrStars = planetsOrStars;
    p.Moons = moons;
    p.Name = name;
    if (count > 0) nodes[count - 1].Next = &p;
    ++count;
  }
  std::string Table(const std::vector<bool>& shown) {
    std::string text;
    cli::OutputStream out(&text);
    cli::WriteListTable(&nodes[0], shown, cli::Point{}, out);
    out.Finish();
    return text;
  }
  store::SpaceObject nodes[4];
  int count = 0;
};

TEST_F(ListTableTest, ColumnsAreAsWideAsTheirWidestValue) {
  EXPECT_EQ(Table(std::vector<bool>(store::KindCount, true)),
            "0  MH     0     0        0  --  --  --  --             0.00\n"
            "1  PS  1200  -340      880   7  12  --  Aldebrin    1526.43\n"
            "2  OP    -5    10  -100000  --  --   3  --        100000.00\n"
            "3  PS     3     4        0   2   0  --  \xc3\x9crk            5.00\n");
}

TEST_F(ListTableTest, OnlyTheRowsShownSetTheWidths) {
  std::vector<bool> shown(store::KindCount, false);
  shown[store::KindPS] = true;
  EXPECT_EQ(Table(shown),
            "1  PS  1200  -340  880  7  12  --  Aldebrin  1526.43\n"
            "3  PS     3     4    0  2   0  --  \xc3\x9crk          5.00\n");
  shown.assign(store::KindCount, false);
  EXPECT_EQ(Table(shown), "");
}

// From 10^8 on the list writes the distance as the browser's column does, shortened; the
// CSV and JSON exports keep the whole number.
TEST_F(ListTableTest, FarDistancesAreTheBrowsersTextInTheListAndWholeInTheExports) {
  const struct {
    int32_t Z;
    const char* Listed;
    const char* Exported;
  } cases[] = {
      {-99999999, "99999999.00", "99999999.00"},
      {-123456789, "123456789.0", "123456789.00"},
      {-1000000000, "1.00000E+09", "1000000000.00"},
      {2147483647, "2.14748E+09", "2147483647.00"},
  };
  std::vector<bool> shown(store::KindCount, false);
  shown[store::KindOP] = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Z);
    nodes[2].X = nodes[2].Y = 0;
    nodes[2].Z = c.Z;
    const std::string line = Table(shown);
    EXPECT_EQ(line.substr(line.rfind("  ") + 2), std::string(c.Listed) + "\n");
    std::string csv;
    cli::OutputStream out(&csv);
    cli::WriteCsv(&nodes[0], cli::Point{}, out);
    out.Finish();
    EXPECT_NE(csv.find(std::string(",") + c.Exported + "\r\n"), std::string::npos) << csv;
  }
}

}  // namespace
