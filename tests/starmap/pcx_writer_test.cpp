// The PCX writer: the run-length code, the header with the VGA palette, the planes read
// through the read map, file errors, and a picture that an independent reader opens.
#include "starmap/pcx_writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/vga.h"
#include "starmap/map_fixture.h"
#include "support/scratch_folder.h"

namespace {

using starmap_testing::MapTest;

// Reads the whole file in binary mode, so no byte is translated. A file that can't be opened gives
// an empty vector, which the size checks then report.
std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first, as the header stores its 16-bit numbers: 0x7F 0x02 gives 639.
int Word(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Decodes plane lines of Bytes bytes each from the data behind the header.
std::vector<uint8_t> DecodeRuns(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> out;
  for (size_t i = starmap::PcxHeaderSize; i < file.size(); ++i) {
    uint8_t b = file[i];
    // A byte from 192 up is a run count plus 192 and takes the next byte as its value; a lower
    // byte stands for itself.
    if (b >= 192) {
      out.insert(out.end(), b - 192u, file[i + 1]);
      ++i;
    } else {
      out.push_back(b);
    }
  }
  return out;
}

// Lengths fit in six bits, so 80 equal bytes split into 63 + 17: 0xFF is 192 + 63 and 0xD1 is 192
// + 17. A lone byte from 0xC0 up needs a run of one, or a reader would take it for a count; 0xBF
// is the highest that may stand alone.
TEST(PcxEncodeTest, RunsOfAtMost63AndMarkedHighBytes) {
  const struct {
    std::vector<uint8_t> In, Out;
  } cases[] = {
      {std::vector<uint8_t>(80, 0x00), {0xFF, 0x00, 0xD1, 0x00}},
      {{0xC5}, {0xC1, 0xC5}},
      {{0x3F}, {0x3F}},
      {{0x3F, 0x3F}, {0xC2, 0x3F}},
      {{0xC0, 0xBF, 0x01}, {0xC1, 0xC0, 0xBF, 0x01}},
      {std::vector<uint8_t>(126, 0xAA), {0xFF, 0xAA, 0xFF, 0xAA}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    uint8_t out[512];
    size_t n = starmap::PcxEncodeLine(c.In.data(), c.In.size(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.Out) << c.In.size() << " bytes";
  }
}

class PcxTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    OpenForDrawing();
  }
};

TEST_F(PcxTest, BlackScreenGivesTheHeaderAndPaletteAndFourPlanesPerLine) {
  starmap::SavePcx(0, 0, 639, 479, "black.pcx");
  std::vector<uint8_t> b = FileBytes("black.pcx");
  // 128 header bytes, then 480 lines of 4 planes, each 80 zero bytes packed into 4: 128 + 480 * 4
  // * 4 = 7808. As an assertion it also guards the fixed indexes below.
  ASSERT_EQ(b.size(), 7808u);
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(Word(b, 4), 0);
  EXPECT_EQ(Word(b, 6), 0);
  EXPECT_EQ(Word(b, 8), 639);
  EXPECT_EQ(Word(b, 10), 479);
  EXPECT_EQ(Word(b, 12), 75);
  EXPECT_EQ(Word(b, 14), 75);
  const struct {
    int Entry;
    uint8_t R, G, B;
  } palette[] = {{0, 0, 0, 0},       {1, 0, 0, 168},      {6, 168, 84, 0},
                 {7, 168, 168, 168}, {8, 84, 84, 84},     {12, 252, 84, 84},
                 {15, 252, 252, 252}};
  // The levels are the VGA's 6-bit ones times four: 21, 42 and 63 become 84, 168 and 252.
  for (const auto& p : palette) {
    EXPECT_EQ(b[16 + 3 * p.Entry], p.R) << "entry " << p.Entry;
    EXPECT_EQ(b[17 + 3 * p.Entry], p.G) << "entry " << p.Entry;
    EXPECT_EQ(b[18 + 3 * p.Entry], p.B) << "entry " << p.Entry;
  }
  EXPECT_EQ(b[64], 0);
  EXPECT_EQ(b[65], 4);
  EXPECT_EQ(Word(b, 66), 80);
  EXPECT_EQ(Word(b, 68), 1);
  for (size_t i = 70; i < 128; ++i) EXPECT_EQ(b[i], 0) << "filler " << i;
  // Each group of four is one plane line, so runs must not continue across planes or lines.
  for (size_t i = 128; i < b.size(); i += 4)
    ASSERT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4),
              (std::vector<uint8_t>{0xFF, 0x00, 0xD1, 0x00}));
}

// The left edge 9 falls inside byte 1, and whole bytes are saved, so pixel 8 appears in the data
// although it lies outside the rectangle.
TEST_F(PcxTest, RectangleReadsItsBytesPlaneByPlaneAndLeavesReadMapZero) {
  platform::PutPixel(8, 1, 1);    // plane 0 of line 1, first byte of the rectangle
  platform::PutPixel(23, 2, 12);  // planes 2 and 3 of line 2, last pixel of its second byte
  platform::PutPixel(24, 2, 15);  // outside the rectangle's bytes
  starmap::SavePcx(9, 1, 23, 2, "part.pcx");
  std::vector<uint8_t> b = FileBytes("part.pcx");
  EXPECT_EQ(Word(b, 4), 9);
  EXPECT_EQ(Word(b, 66), 2);  // 23 div 8 - 9 div 8 + 1
  // Two bytes per plane. Pixel 8 is the top bit of its byte, 0x80, and colour 1 sets plane 0 only;
  // pixel 23 is the lowest bit, 0x01, and colour 12 is 8 + 4, hence planes 3 and 2.
  const std::vector<uint8_t> expected = {
      0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // line 1: planes 0..3
      0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,  // line 2
  };
  EXPECT_EQ(DecodeRuns(b), expected);
  // Picks the read map register by its index but writes no value to it, so the read below shows
  // the plane that SavePcx left selected. Only plane 0 holds 0x80 there.
  platform::PortOut(0x3CE, 4);
  EXPECT_EQ(platform::ReadVideoMemory(80 + 1), 0x80);  // plane 0 is selected again
}

TEST_F(PcxTest, SavingAgainReplacesTheFile) {
  for (int x = 0; x < 640; x += 3) platform::PutPixel(x, 0, 15);
  starmap::SavePcx(0, 0, 639, 479, "again.pcx");
  EXPECT_GT(FileBytes("again.pcx").size(), 7808u);
  platform::ClearViewport();
  starmap::SavePcx(0, 0, 639, 479, "again.pcx");
  // The second picture is shorter; leftover bytes of the first would show in the size.
  EXPECT_EQ(FileBytes("again.pcx").size(), 7808u);
}

TEST_F(PcxTest, AFileErrorEndsTheProgramWithTheRunTimeError) {
  int code = ExitCodeOf([] { starmap::SavePcx(0, 0, 639, 479, "no-such-dir/x.pcx"); });
  EXPECT_TRUE(code == platform::ioerror::PathNotFound || code == platform::ioerror::FileNotFound)
      << code;
}

TEST_F(PcxTest, APictureNamedAsTheCatalogueOrItsLockIsNotWritten) {
  testing_support::ScratchFolder folder;
  const std::string catalogue(96, '\x02');
  testing_support::WriteFile("Sternkat.dat", catalogue);
  testing_support::WriteFile("Sternkat.lck", "");
  // The links have harmless names but lead to the protected files, so comparing names alone would
  // not pass this test.
  std::filesystem::create_symlink("Sternkat.dat", "karte.pcx");
  std::filesystem::create_symlink("Sternkat.lck", "sperre.pcx");
  for (const char* name : {"karte.pcx", "sperre.pcx"}) {
    EXPECT_EQ(ExitCodeOf([name] { starmap::SavePcx(0, 0, 639, 479, name); }),
              platform::ioerror::AccessDenied)
        << name;
  }
  EXPECT_EQ(testing_support::ReadFile("Sternkat.dat"), catalogue);
  EXPECT_EQ(testing_support::ReadFile("Sternkat.lck"), "");
}

TEST_F(PcxTest, AnIndependentReaderSeesThePlanes) {
  // Sixteen stripes of 40 pixels fill the width, one per colour, so each combination of the four
  // planes occurs.
  for (int c = 0; c < 16; ++c) {
    platform::SetColor(static_cast<uint8_t>(c));
    for (int y = 0; y < 480; y += 3) platform::Line(c * 40, y, c * 40 + 39, y + 1);
  }
  platform::SetColor(14);
  platform::Circle(320, 240, 100);
  platform::OutTextXY(200, 200, "Sternkarte \x84\x94\x81");
  starmap::SavePcx(0, 0, 639, 479, "stripes.pcx");
  starmap_testing::DecodedPicture picture;
  if (!starmap_testing::DecodeIndependently("stripes.pcx", picture))
    GTEST_SKIP() << "neither Python's imaging library nor ImageMagick is installed";
  EXPECT_EQ(picture.Width, 640);
  EXPECT_EQ(picture.Height, 480);
  EXPECT_EQ(picture.Mode, "P");
  ASSERT_EQ(picture.Palette.size(), 48u);
  // Entry 6 starts at 3 * 6 = 18; its halved green tells it from a plain dark yellow.
  EXPECT_EQ(picture.Palette[18], 168);
  EXPECT_EQ(picture.Palette[19], 84);
  EXPECT_EQ(picture.Palette[20], 0);
  // Compared inside EXPECT_TRUE, so a mismatch does not print both pictures' pixels.
  EXPECT_TRUE(picture.Pixels == starmap_testing::ScreenPixels());
}

}  // namespace
