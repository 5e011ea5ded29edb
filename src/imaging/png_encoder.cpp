// PNG of an indexed picture: IHDR, PLTE, one IDAT of unfiltered rows, IEND.
#include "imaging/png_encoder.h"

#include "imaging/png_overlay.h"
#include "imaging/zlib_stream.h"

namespace imaging {

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  png += typed;
  AppendBigEndian(png, Crc32(typed));
}

}  // namespace

std::string EncodeIndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<PaletteColor>& palette) {
  return EncodeIndexedPngWithTransparency(width, height, indices, palette, -1);
}

std::string EncodeIndexedPngWithTransparency(int width, int height,
                                             const std::vector<uint8_t>& indices,
                                             const std::vector<PaletteColor>& palette,
                                             int transparentIndex) {
  // Up to 16 colours two pixels share a byte, the left one in the high half; beyond, a byte each.
  const int depth = palette.size() <= 16 ? 4 : 8;
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  AppendBigEndian(header, static_cast<uint32_t>(width));
  AppendBigEndian(header, static_cast<uint32_t>(height));
  header += static_cast<char>(depth);
  header += std::string("\x03\x00\x00\x00", 4);  // palette, deflate, no filter, no interlace
  AppendChunk(png, "IHDR", header);
  std::string colors;
  for (PaletteColor c : palette) {
    colors += static_cast<char>(c.R);
    colors += static_cast<char>(c.G);
    colors += static_cast<char>(c.B);
  }
  AppendChunk(png, "PLTE", colors);
  if (transparentIndex >= 0) {  // alpha by index: every entry opaque up to the transparent one
    std::string alpha(static_cast<size_t>(transparentIndex) + 1, '\xFF');
    alpha.back() = '\0';
    AppendChunk(png, "tRNS", alpha);
  }
  const size_t rowBytes =
      depth == 4 ? (static_cast<size_t>(width) + 1) / 2 : static_cast<size_t>(width);
  std::string raw(static_cast<size_t>(height) * (rowBytes + 1), '\0');
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = indices.data() + static_cast<size_t>(y) * width;
    char* out = raw.data() + static_cast<size_t>(y) * (rowBytes + 1) + 1;  // after filter 0
    if (depth == 8) {
      for (int x = 0; x < width; ++x) out[x] = static_cast<char>(line[x]);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      out[x / 2] = static_cast<char>(out[x / 2] | (x % 2 ? line[x] & 15 : (line[x] & 15) << 4));
    }
  }
  AppendChunk(png, "IDAT", ZlibCompress(raw));
  AppendChunk(png, "IEND", "");
  return png;
}

}  // namespace imaging
