// SHA-256 (FIPS 180-4), fed in pieces, so that an import's file is recognised when it comes
// again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace history {

class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // The digest of everything added, as 64 lower-case hex digits; the state is left alone.
  std::string HexDigest() const;

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t length_ = 0;
};

}  // namespace history
