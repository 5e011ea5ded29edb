// The PNG encoder, checked by decoding its files with Python's imaging library.
#include "imaging/png_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/independent_reader.h"
#include "support/scratch_folder.h"

namespace {

using imaging::PaletteColor;

struct PngCase {
  const char* Name;
  int Width, Height, Colors;
};

// A picture that uses every colour, in rows that differ (so a row mix-up shows), with long
// runs of 0 as the star map has.
std::vector<uint8_t> Indices(const PngCase& c) {
  std::vector<uint8_t> indices(static_cast<size_t>(c.Width) * c.Height);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      int i = y * c.Width + x;
      indices[static_cast<size_t>(i)] =
          static_cast<uint8_t>(x % 7 == 3 || y % 5 == 1 ? (i * 7 + y) % c.Colors : 0);
    }
  }
  return indices;
}

std::vector<PaletteColor> Palette(int colors) {
  std::vector<PaletteColor> palette;
  palette.reserve(static_cast<size_t>(colors));
  for (int i = 0; i < colors; ++i) {
    palette.push_back({static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i * 5),
                       static_cast<uint8_t>(i * 97 % 256)});
  }
  return palette;
}

// Size, mode, bit depth and palette on one line, then the indices as bytes.
constexpr char Decode[] =
    "import sys\nfrom PIL import Image\n"
    "im = Image.open(sys.argv[1])\nim.load()\n"
    "p = im.getpalette() or []\n"
    "sys.stdout.write(\"%d %d %s %d %s\\n\" % (im.size[0], im.size[1], im.mode, "
    "open(sys.argv[1], \"rb\").read()[24], \",\".join(map(str, p[:3 * int(sys.argv[2])]))))\n"
    "sys.stdout.flush()\n"
    "sys.stdout.buffer.write(bytes(im.getdata()))";

TEST(PngEncoder, IndependentReaderGetsSizePaletteAndEveryPixel) {
  if (!testing_support::HavePil()) GTEST_SKIP() << "python3 with PIL is missing";
  testing_support::ScratchFolder folder;
  const PngCase cases[] = {
      {"the graphics screen", 640, 480, 16},
      {"odd width: the last byte holds one pixel", 13, 7, 16},
      {"one pixel", 1, 1, 2},
      {"more than 16 colours: a byte a pixel", 21, 4, 40},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> indices = Indices(c);
    const std::vector<PaletteColor> palette = Palette(c.Colors);
    testing_support::WriteFile("picture.png",
                               imaging::EncodeIndexedPng(c.Width, c.Height, indices, palette));
    std::string out = testing_support::RunPython(Decode, "picture.png " + std::to_string(c.Colors));
    size_t eol = out.find('\n');
    ASSERT_NE(eol, std::string::npos) << out;
    std::string expected = std::to_string(c.Width) + " " + std::to_string(c.Height) + " P " +
                           (c.Colors <= 16 ? "4 " : "8 ");
    for (size_t i = 0; i < palette.size(); ++i) {
      expected += (i ? "," : "") + std::to_string(palette[i].R) + "," +
                  std::to_string(palette[i].G) + "," + std::to_string(palette[i].B);
    }
    EXPECT_EQ(out.substr(0, eol), expected);
    EXPECT_EQ(out.substr(eol + 1), std::string(indices.begin(), indices.end()));
  }
}

TEST(PngEncoder, BlackScreenIsSmall) {
  std::vector<uint8_t> black(640 * 480, 0);
  // Only with zlib; the stored blocks of the stand-in carry every byte.
  std::string png = imaging::EncodeIndexedPng(640, 480, black, Palette(16));
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
#ifdef STERNKAT_HAVE_ZLIB
  EXPECT_LT(png.size(), 2000u);
#endif
}

}  // namespace
