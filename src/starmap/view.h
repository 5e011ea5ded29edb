// What a drawing of the map shows: the view's centre and half-widths, the mode, the kinds
// shown and the names, and the picture's name on the panel. The map on the screen fills it
// from its settings and the browser's display flags; a picture made without a screen
// (the command line) sets it from its options.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/object_list.h"

namespace starmap {

// The half-widths every opening starts with, and the fixed one of Y.
inline constexpr int32_t StartHalfWidth = 1500, StartDY = 500000;

struct View {
  int32_t CentreX = 0, CentreY = 0, CentreZ = 0;
  int32_t DX = StartHalfWidth, DY = StartDY, DZ = StartHalfWidth;  // 220 pixels stand for DX, DZ
  bool WithPanel = true;   // square map with the side panel, or the wide map
  bool ShowNames = false;  // planetary systems carry their name and counts
  std::array<bool, store::KindCount> KindVisible = {true, true, true, true, true,
                                                    true, true, true, true};
  std::string PictureName = "noname";  // the panel's file name, without ".pcx"
};

}  // namespace starmap
