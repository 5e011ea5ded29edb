// A fixture for the star map's tests: the headless host, the linked driver and font
// registered, a reset mouse driver, the map settings and view flags as at start-up, the
// reference point at 0/0/0, and a scratch folder as the current directory for pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/reference_point.h"
#include "platform/graph.h"
#include "platform/graphics_view.h"
#include "platform/mouse_driver.h"
#include "starmap/graphics_startup.h"
#include "starmap/map_view.h"
#include "starmap/mouse.h"
#include "support/headless_fixture.h"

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
    starmap::ResetMouseState();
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
  // The pixels of a W x H area from (X, Y): "." for colour 0, else the colour in hex.
  static std::string Picture(int x, int y, int w, int h) {
    std::string s;
    for (int row = y; row < y + h; ++row) {
      for (int col = x; col < x + w; ++col) {
        uint8_t c = platform::PixelAt(col, row);
        s += c == 0 ? '.' : "0123456789ABCDEF"[c];
      }
      s += '\n';
    }
    return s;
  }
  // How Text looks in Color with its top-left corner at (X, Y), on its own.
  static std::string TextPicture(int x, int y, const std::string& text, uint8_t color, int w) {
    platform::ClearViewport();
    platform::SetColor(color);
    platform::OutTextXY(x, y, text);
    return Picture(x, y, w, 14);
  }
  static int LitPixels() {
    int n = 0;
    for (int y = 0; y < platform::GraphicsHeight; ++y)
      for (int x = 0; x < platform::GraphicsWidth; ++x) n += platform::PixelAt(x, y) != 0;
    return n;
  }

  std::filesystem::path oldDir_, scratch_;
};

}  // namespace starmap_testing
