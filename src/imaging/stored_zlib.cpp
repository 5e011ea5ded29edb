// The smallest correct zlib stream, for builds without zlib: stored deflate blocks of at most
// 65535 bytes each, then the Adler-32 of the data.
#include <algorithm>
#include <array>

#include "imaging/zlib_stream.h"

namespace imaging {

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t Adler32(const std::string& data) {
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

}  // namespace

std::string StoredZlibStream(const std::string& data) {
  constexpr size_t MaxBlock = 65535;
  std::string out = "\x78\x01";  // deflate, 32 KB window, no dictionary, fastest
  size_t at = 0;
  do {
    const size_t length = std::min(MaxBlock, data.size() - at);
    const bool final = at + length == data.size();
    out += static_cast<char>(final ? 1 : 0);  // BFINAL, BTYPE 00; the rest of the byte is padding
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(data, at, length);
    at += length;
  } while (at < data.size());
  AppendBigEndian(out, Adler32(data));
  return out;
}

uint32_t TableCrc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace imaging
