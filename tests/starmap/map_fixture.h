// A fixture for the star map's tests: the headless host, the linked driver and font
// registered, a reset mouse driver, the map settings and view flags as at start-up, the
// reference point at 0/0/0, and a scratch folder as the current directory for pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/graphics_view.h"
#include "platform/mouse_driver.h"
#include "starmap/graphics_startup.h"
#include "starmap/map_view.h"
#include "starmap/mouse.h"
#include "support/headless_fixture.h"
#include "support/independent_reader.h"
#include "support/pixel_picture.h"
#include "toolkit/reference_point.h"

namespace starmap_testing {

class MapTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform::CloseGraph();
    platform::ResetGraphRegistrations();
    platform::RegisterGraphDriver(&platform::EgaVgaDriverBlock);
    platform::RegisterGraphFont(&platform::SmallFontBlock);
    platform::ResetMouseDriver();
    starmap::MouseX = starmap::MouseY = starmap::MouseButtons = 0;
    starmap::MouseClicked = false;
    starmap::LinkedDriver = &platform::EgaVgaDriverBlock;
    starmap::LinkedFont = &platform::SmallFontBlock;
    starmap::MapWithPanel = true;
    starmap::FreeMouse = false;
    starmap::PcxBaseName = "noname";
    for (bool& visible : store::KindVisible) visible = true;
    console::RefX = console::RefY = console::RefZ = 0;
    oldDir_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "sternkat-map-XXXXXX").string();
    scratch_ = mkdtemp(pattern.data());
    std::filesystem::current_path(scratch_);
  }
  void TearDown() override {
    platform::CloseGraph();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(scratch_);
    HeadlessTest::TearDown();
  }
  // Opens graphics as the map does, with the small font at magnification 4.
  static void OpenForDrawing() {
    int driver = platform::DetectDriver, mode = 0;
    platform::InitGraph(driver, mode, "");
    platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  }
  static std::string Picture(int x, int y, int w, int h) {
    return testing_support::Picture(x, y, w, h);
  }
  // How Text looks in Color with its top-left corner at (X, Y), on its own.
  static std::string TextPicture(int x, int y, const std::string& text, uint8_t color, int w) {
    platform::ClearViewport();
    platform::SetColor(color);
    platform::OutTextXY(x, y, text);
    return Picture(x, y, w, 14);
  }
  static int LitPixels() { return testing_support::LitPixels(); }

  std::filesystem::path oldDir_, scratch_;
};

// A picture as an independent reader decodes it: size, palette and colour indices.
struct DecodedPicture {
  int Width = 0, Height = 0;
  std::string Mode;
  std::vector<uint8_t> Palette;  // 48 bytes
  std::vector<uint8_t> Pixels;   // one index a pixel, row by row
};

using testing_support::HavePil;
using testing_support::RunForOutput;
inline bool HaveImageMagick() {
  return std::system("convert -version 2>/dev/null | grep -q ImageMagick") == 0;
}

// Decodes a PCX file with Python's imaging library, or else with ImageMagick; false when
// neither is installed.
inline bool DecodeIndependently(const std::string& file, DecodedPicture& picture) {
  std::string out;
  if (HavePil()) {
    out = RunForOutput(
        "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "sys.stdout.write(\"%d %d %s\\n\" % (im.size[0], im.size[1], im.mode))\n"
        "sys.stdout.flush()\n"
        "sys.stdout.buffer.write(bytes(im.getpalette()[:48]))\n"
        "sys.stdout.buffer.write(bytes(im.getdata()))' " + file);
  } else if (HaveImageMagick()) {
    // RGB pixels, turned back into indices through the file's own palette.
    std::string rgb = RunForOutput("convert " + file + " -depth 8 rgb:-");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    uint8_t header[128] = {};
    if (!f || std::fread(header, 1, 128, f) != 128) return false;
    std::fclose(f);
    out = "640 480 P\n" + std::string(header + 16, header + 64);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      uint8_t index = 255;
      for (int c = 0; c < 16; ++c)
        if (std::equal(rgb.begin() + static_cast<long>(i), rgb.begin() + static_cast<long>(i) + 3,
                       reinterpret_cast<const char*>(header + 16 + 3 * c)))
          index = static_cast<uint8_t>(c);
      out += static_cast<char>(index);
    }
    const int w = (header[8] | header[9] << 8) - (header[4] | header[5] << 8) + 1;
    const int h = (header[10] | header[11] << 8) - (header[6] | header[7] << 8) + 1;
    out.replace(0, out.find('\n'), std::to_string(w) + " " + std::to_string(h) + " P");
  } else {
    return false;
  }
  size_t eol = out.find('\n');
  if (eol == std::string::npos) return true;  // unreadable: an empty picture
  char mode[16] = {};
  if (std::sscanf(out.c_str(), "%d %d %15s", &picture.Width, &picture.Height, mode) != 3)
    return true;
  picture.Mode = mode;
  std::string rest = out.substr(eol + 1);
  picture.Palette.assign(rest.begin(), rest.begin() + std::min<size_t>(48, rest.size()));
  if (rest.size() > 48) picture.Pixels.assign(rest.begin() + 48, rest.end());
  return true;
}

// Every pixel of the screen as a colour index, row by row.
inline std::vector<uint8_t> ScreenPixels() {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < platform::GraphicsHeight; ++y)
    for (int x = 0; x < platform::GraphicsWidth; ++x) pixels.push_back(platform::PixelAt(x, y));
  return pixels;
}

}  // namespace starmap_testing
