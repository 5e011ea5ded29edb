// PNG files of indexed pictures, as sent to terminals that show PNG images and written by
// commands that save a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

struct PaletteColor {
  uint8_t R, G, B;
};

// A PNG of an indexed picture (one byte per pixel, each an index into palette; up to 16 colours →
// 4-bit palette PNG).
std::string EncodeIndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<PaletteColor>& palette);

}  // namespace imaging
