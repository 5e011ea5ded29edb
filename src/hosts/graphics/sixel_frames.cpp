// Sixel frames: the picture's changed strips, each one sixel image.
#include "hosts/graphics/sixel_frames.h"

#include <algorithm>

#include "hosts/graphics/graphics_sequences.h"

namespace hosts {

namespace {

void AppendSixelRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// One sixel image of the pixel rows Top to Bottom and columns Left to Right (both
// exclusive at the end) of a Width-wide picture.
std::string SixelImage(const GraphicsPicture& picture, const std::vector<uint8_t>& all, int width,
                       int top, int bottom, int left, int right) {
  const int height = bottom - top;
  std::vector<uint8_t> pixels(static_cast<size_t>(right - left) * height);
  for (int y = top; y < bottom; ++y) {
    std::copy_n(all.begin() + static_cast<long>(static_cast<size_t>(y) * width + left),
                right - left,
                pixels.begin() + static_cast<long>(static_cast<size_t>(y - top) * (right - left)));
  }
  width = right - left;
  // P2=1: every pixel is painted by the image itself; raster attributes give square pixels.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < 16; ++c) {
    platform::Rgb rgb = picture.Palette[c];
    auto percent = [](uint8_t v) { return std::to_string((v * 100 + 127) / 255); };
    out += "#" + std::to_string(c) + ";2;" + percent(rgb.R) + ";" + percent(rgb.G) + ";" +
           percent(rgb.B);
  }
  std::vector<std::vector<uint8_t>> masks(16, std::vector<uint8_t>(width));
  for (int band = 0; band < height; band += 6) {
    bool used[16] = {};
    for (auto& m : masks) std::fill(m.begin(), m.end(), 0);
    for (int k = 0; k < 6 && band + k < height; ++k) {
      const uint8_t* line = &pixels[static_cast<size_t>(band + k) * width];
      for (int x = 0; x < width; ++x) {
        masks[line[x]][x] = static_cast<uint8_t>(masks[line[x]][x] | (1 << k));
        used[line[x]] = true;
      }
    }
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      out += "#" + std::to_string(c);
      int last = width;
      while (last > 0 && masks[c][last - 1] == 0) --last;  // trailing empty columns add nothing
      for (int x = 0; x < last;) {
        int run = 1;
        while (x + run < last && masks[c][x + run] == masks[c][x]) ++run;
        AppendSixelRun(out, static_cast<char>(63 + masks[c][x]), run);
        x += run;
      }
      out += '$';
    }
    out += '-';
  }
  return out + "\x1b\\";
}

}  // namespace

void UpdateSixel(const TerminalGraphicsCaps& caps, int columns, int rows,
                 const GraphicsPicture& picture, std::vector<uint8_t>& shown, std::string& out) {
  const GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  // The image covers whole cells: a terminal may paint the rest of a cell that an image
  // covers in part in its own background, a light seam beside the map. The picture keeps
  // its size and 4:3, the rest of the last column and row of cells is black.
  const bool cellsKnown = caps.CellWidthPx > 0 && caps.CellHeightPx > 0;
  const int width = cellsKnown ? place.Columns * caps.CellWidthPx : place.Width;
  const int height = cellsKnown ? place.Rows * caps.CellHeightPx : place.Height;
  std::vector<uint8_t> pixels = ReducePicture(picture, place.Width, place.Height);
  if (width != place.Width || height != place.Height) {
    std::vector<uint8_t> padded(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < place.Height; ++y) {
      std::copy_n(pixels.begin() + static_cast<long>(static_cast<size_t>(y) * place.Width),
                  place.Width, padded.begin() + static_cast<long>(static_cast<size_t>(y) * width));
    }
    pixels = std::move(padded);
  }
  const bool known = shown.size() == pixels.size();
  // Strips of whole cells; one strip of the whole picture when the cell height is unknown.
  const int strip = caps.CellHeightPx > 0 ? caps.CellHeightPx : height;
  auto stripChanged = [&](int top) {
    if (!known) return true;
    const size_t from = static_cast<size_t>(top) * width;
    const size_t to = static_cast<size_t>(std::min(top + strip, height)) * width;
    return !std::equal(pixels.begin() + static_cast<long>(from),
                       pixels.begin() + static_cast<long>(to),
                       shown.begin() + static_cast<long>(from));
  };
  // Within changed strips, the columns of cells from the first to the last changed pixel.
  const int cellWidth = caps.CellWidthPx > 0 ? caps.CellWidthPx : width;
  auto changedColumns = [&](int top, int bottom, int& left, int& right) {
    left = width;
    right = 0;
    for (int y = top; y < bottom; ++y) {
      const size_t row = static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        if (!known || pixels[row + x] != shown[row + x]) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
        }
      }
    }
    left = left / cellWidth * cellWidth;
    right = std::min(width, (right + cellWidth - 1) / cellWidth * cellWidth);
  };
  for (int top = 0; top < height;) {
    if (!stripChanged(top)) {
      top += strip;
      continue;
    }
    int bottom = top + strip;  // changed strips that follow each other go as one image
    while (bottom < height && stripChanged(bottom)) bottom += strip;
    bottom = std::min(bottom, height);
    int left = 0, right = width;
    changedColumns(top, bottom, left, right);
    out += AtCell(left / cellWidth, top / strip,
                  SixelImage(picture, pixels, width, top, bottom, left, right), caps.InTmux);
    top = bottom;
  }
  shown = std::move(pixels);
}

}  // namespace hosts
