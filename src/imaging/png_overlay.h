// PNG of an indexed picture with one fully transparent colour, for pictures laid over
// others (the mouse pointer over the star map).
#pragma once

#include <string>
#include <vector>

#include "imaging/png_encoder.h"

namespace imaging {

// As EncodeIndexedPng; pixels of TransparentIndex (negative: none) are fully transparent.
std::string EncodeIndexedPngWithTransparency(int width, int height,
                                             const std::vector<uint8_t>& indices,
                                             const std::vector<PaletteColor>& palette,
                                             int transparentIndex);

}  // namespace imaging
