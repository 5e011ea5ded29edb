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
  // Fastest uses the processor's SHA instructions where it has them; Portable is the same
  // digest in plain C++ everywhere.
  enum class Engine : uint8_t { Fastest, Portable };
  explicit Sha256(Engine engine = Engine::Fastest);
  void Add(std::string_view bytes);
  // The digest of everything added, as 64 lower-case hex digits; the state is left alone.
  std::string HexDigest() const;
  // Whether Fastest runs on the processor's SHA instructions here.
  static bool UsesShaInstructions();

 private:
  void Blocks(const uint8_t* data, size_t count);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t length_ = 0;
  bool instructions_;
};

}  // namespace history
