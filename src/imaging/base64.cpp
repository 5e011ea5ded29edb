/*
 * Packs each group of three bytes into a 24-bit number and writes it as four 6-bit digits, filling
 * a short last group with "=".
 */
#include "imaging/base64.h"

#include <cstdint>

namespace imaging {

std::string Base64(const std::string& bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += Digits[(n >> 18) & 63];
    out += Digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? Digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? Digits[n & 63] : '=';
  }
  return out;
}

}  // namespace imaging
